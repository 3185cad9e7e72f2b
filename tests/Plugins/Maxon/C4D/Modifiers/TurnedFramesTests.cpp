// Hair without roots whose frames are turned by strand rotations: it must come back from a scene as it was saved.

#include <functional>

#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Edit;
using Testing::Evaluate;

class TurnedFramesTest : public Testing::PluginTest {
protected:
    /// Hair across a strip of three squares.
    Testing::Groom AddStripHair() {
        PolygonObject* strip = Testing::AddQuadStrip(3);
        Testing::Groom groom = Testing::AddGroom(nullptr, {PluginId::HairFromMeshStripsModifier});
        Evaluate();
        InExcludeData strips;
        strips.InsertObject(strip, IN_EXCLUDE_ENABLED);
        Edit(groom[0], HairFromMeshStripsModifier::Strips, GeData(InExcludeData::TypeId, strips));
        Edit(groom[0], HairFromMeshStripsModifier::HairsPerStrip, 30);
        Edit(groom[0], HairFromMeshStripsModifier::ViewportFraction, 1.0);
        return groom;
    }

    /// Hair that a baked-hair modifier reads from an archive of straight strands.
    Testing::Groom AddFileHair() {
        Quorvel::Plumara::AlembicExporter exporter;
        exporter.filePath = folder_.WideFile("hair.abc");
        const Testing::TestHair hair = Testing::TestHair::Uniform(40, 4);
        exporter.evaluator = [&](void*, double, float, bool&) {
            return Quorvel::Plumara::AlembicExporter::AlembicNodeState{&hair};
        };
        EXPECT_TRUE(exporter.ExportSingleFile({{nullptr, L"hair"}}, {0.0}));
        Testing::Groom groom = Testing::AddGroom(nullptr, {PluginId::BakedHairModifier});
        Evaluate();
        Edit(groom[0], BakedHairModifier::File, Filename(folder_.File("hair.abc")));
        Edit(groom[0], BakedHairModifier::ViewportFraction, 1.0);
        return groom;
    }

    static std::shared_ptr<Hair> Output(const BaseObject* op) {
        for (const PlugId plug : {PlugId::OutputStrands, PlugId::OutputHair})
            if (PlOperator::FromObject(op)->HasPlug(plug)) return Testing::GetPlugHair(op, plug);
        return nullptr;
    }

    /// What a hair saves once its frames are in use.
    static std::string Saved(const Hair& hair) {
        hair.ReadStrandToObjectTransforms();
        Testing::MemoryStream saved;
        EXPECT_TRUE(hair.Save(*saved.Writer()));
        return saved.bytes;
    }
};

TEST_F(TurnedFramesTest, RotatedHairWithoutRootsSavesLoadsAndSavesAgainToTheSameBytes) {
    struct Case {
        const char* name;
        std::function<Testing::Groom()> add;
    };
    const Case cases[] = {{"hair from mesh strips", [&] { return AddStripHair(); }},
                          {"hair from a file", [&] { return AddFileHair(); }}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Testing::Groom groom = test.add();
        BaseObject* rotate = groom.Add(PluginId::RotateModifier);
        Evaluate();
        Edit(rotate, RotateModifier::Angle, 0.7);
        const std::shared_ptr<Hair> rotated = Output(rotate);
        ASSERT_TRUE(rotated && rotated->GetStrandCount() >= 10);
        ASSERT_TRUE(rotated->HasStrandToObjectTransforms() && rotated->HasStrandRotations());
        ASSERT_FALSE(rotated->HasSurfaceDependency() || rotated->HasSurfaceDependency2());

        // Baked, the rotated hair is kept with the scene; the viewport shows a share of it.
        Testing::Press(rotate, BakeableInterface::BakeButton);
        BaseObject* baked = groom.hair->GetDown();
        ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
        ASSERT_TRUE(GetNodeBool(baked, GroundStrandsBase::Ungrounded));
        const std::string bytes = Saved(*Testing::GetPlugHair(baked, PlugId::BakedHair));
        const Testing::StrandPoints shown = Testing::GetAllStrands(*Output(baked));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            SaveAndReload();
            Evaluate();
            baked = FindFirstObjectByType(&Doc(), PluginId::BakedHairModifier);
            ASSERT_TRUE(baked);
            EXPECT_TRUE(Saved(*Testing::GetPlugHair(baked, PlugId::BakedHair)) == bytes);
            EXPECT_TRUE(Testing::GetAllStrands(*Output(baked)) == shown);
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(TurnedFramesTest, WhatEachOperatorMakesSavesLoadsAndSavesAgainToTheSameBytesTwice) {
    const auto expectStable = [&](const Testing::Groom& groom) {
        for (const BaseObject* op : groom.operators) {
            SCOPED_TRACE(op->GetName().Utf8());
            const std::shared_ptr<Hair> output = Output(op);
            if (!output) continue;
            ASSERT_GT(output->GetStrandCount(), 0);
            const std::string bytes = Saved(*output);
            std::string again = bytes;
            for (int round = 0; round < 2; ++round) {
                Hair loaded;
                Testing::MemoryStream stream(again);
                ASSERT_TRUE(loaded.Load(*stream.Reader()));
                again = Saved(loaded);
                EXPECT_TRUE(again == bytes) << "round " << round;
            }
        }
    };
    BaseObject* sphere = Doc().InsertObject(BaseObject::Alloc(Osphere));
    Testing::Groom rooted = Testing::AddGroom(
        sphere, {PluginId::GuidesFromMeshModifier, PluginId::RotateModifier, PluginId::HairFromGuidesModifier,
                 PluginId::RotateModifier, PluginId::CurlModifier, PluginId::PropagationModifier});
    Evaluate();
    Edit(rooted[1], RotateModifier::Angle, 0.4);
    Edit(rooted[3], RotateModifier::Angle, 0.7);
    expectStable(rooted);
    for (Testing::Groom groom : {AddStripHair(), AddFileHair()}) {
        BaseObject* rotate = groom.Add(PluginId::RotateModifier);
        groom.Add(PluginId::CurlModifier);
        Evaluate();
        Edit(rotate, RotateModifier::Angle, 0.7);
        expectStable(groom);
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
