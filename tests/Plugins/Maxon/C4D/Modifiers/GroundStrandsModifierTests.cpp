// Strands tied to a surface: grounding, following a deformed mesh, and keeping the grounding with the scene.

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using Testing::Edit;
using Testing::Evaluate;
using testing::IsEmpty;
using Testing::StrandPoints;

class GroundStrandsModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::GroundStrandsModifier, strands_);
        Edit(modifier_, GroundStrandsBase::Ungrounded, false);
        HasComputed();
    }

    /// Turns the mesh's points a quarter about z, which leaves its counts as they are.
    static void TurnMesh(PolygonObject& mesh) {
        for (Vector& point : mesh.GetPointW()) point = Vector(-point.y, point.x, point.z);
        mesh.Message(MSG_UPDATE);
    }

    /// The input strands turned as the mesh is.
    StrandPoints TurnedStrands() const {
        StrandPoints turned = Testing::GetAllStrands(strands_);
        for (auto& strand : turned)
            for (Vector3f& point : strand) point = Vector3f(-point.y(), point.x(), point.z());
        return turned;
    }

    /// Expects each strand to have its root on the turned mesh, in the plane x = 0, and to point up y as the strands
    /// that come in do: what grounding them anew on that mesh gives.
    static void ExpectGroundedAnew(const StrandPoints& strands, std::size_t count) {
        ASSERT_EQ(strands.size(), count);
        for (const auto& strand : strands) {
            EXPECT_NEAR(strand.front().x(), 0, 1e-4);
            const Vector3f direction = (strand.back() - strand.front()).normalized();
            EXPECT_GT(direction.y(), 0.99) << direction;
        }
    }

    /// Reports the first point that lies apart.
    static void ExpectNear(const StrandPoints& actual, const StrandPoints& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t strand = 0; strand < actual.size(); ++strand) {
            ASSERT_EQ(actual[strand].size(), expected[strand].size());
            for (std::size_t point = 0; point < actual[strand].size(); ++point)
                ASSERT_THAT(actual[strand][point], Testing::IsNear(expected[strand][point], 1e-3))
                    << "strand " << strand << " point " << point;
        }
    }

    static unsigned StoredCount(const BaseObject* op) {
        return GetNodeIntegerArraySize(op, GroundStrandsBase::StoredFaceIndices);
    }

    const GroundStrandsBase& Modifier(const BaseObject* op) const {
        return *static_cast<const GroundStrandsBase*>(PlModifier::FromObject(op));
    }

    /// Strands with ids, so that a stored grounding can be matched to them.
    Testing::TestHair strands_ = MakeStrands().WithIdsFrom(100);
};

TEST_F(GroundStrandsModifierTest, GroundedStrandsTurnWithTheirMeshWithoutGroundingAgain) {
    ExpectNear(GetOutputStrands(), Testing::GetAllStrands(strands_));
    EXPECT_EQ(StoredCount(modifier_), unsigned(StrandCount));
    // Storing the grounding is no change that asks for another one.
    EXPECT_FALSE(HasComputed());

    TurnMesh(*mesh_);
    EXPECT_TRUE(HasComputed());
    ExpectNear(GetOutputStrands(), TurnedStrands());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(GroundStrandsModifierTest, ANewTopologyOrAClearedLinkGroundsAnew) {
    ExpectDescriptionToFitDefaults();
    // With another point count, the strands are grounded as they come on the mesh as it is.
    TurnMesh(*mesh_);
    mesh_->ResizeObject(mesh_->GetPointCount() + 1, mesh_->GetPolygonCount());
    mesh_->Message(MSG_UPDATE);
    EXPECT_TRUE(HasComputed());
    ExpectGroundedAnew(GetOutputStrands(), StrandCount);

    Edit(modifier_, GroundStrandsBase::GroundMesh, BaseLink());
    EXPECT_TRUE(GetNodeBool(modifier_, GroundStrandsBase::Ungrounded));
    Evaluate();
    EXPECT_EQ(StoredCount(modifier_), 0u);
    EXPECT_EQ(Modifier(modifier_).GetInputObject(), nullptr);
    ExpectNear(GetOutputStrands(), Testing::GetAllStrands(strands_));
}

TEST_F(GroundStrandsModifierTest, EditsMadeWhileUngroundedAreUndoneOnTheHairObjectToo) {
    // Grounded: an edit records only the modifier.
    Edit(modifier_, GroundStrandsBase::SetPositions, false);
    groom_.hair->SetName("Renamed");
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(groom_.hair->GetName(), "Renamed");

    Evaluate();
    Edit(modifier_, GroundStrandsBase::Ungrounded, true);
    Edit(modifier_, GroundStrandsBase::SetPositions, true);
    groom_.hair->SetName("Renamed again");
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(groom_.hair->GetName(), "Renamed");
}

TEST_F(GroundStrandsModifierTest, LoadedCopiedAndRenderedNodesKeepTheStoredGrounding) {
    TurnMesh(*mesh_);
    Evaluate();
    const StrandPoints turned = TurnedStrands();

    // A copy, and the document that a render evaluates, begin with the grounding of the original.
    Testing::TestOperator::Of(groom_[0]).copiesShape = true;
    BaseObject* copy = Doc().InsertObject(groom_.hair->GetClone());
    Evaluate();
    ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(copy->GetDownLast(), PlugId::OutputStrands)), turned);
    copy->Delete();
    EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        const BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
        EXPECT_TRUE(PlModifier::FromObject(hairObject->GetDownLast())->IsUsingRenderCount());
        ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(hairObject->GetDownLast(), PlugId::OutputStrands)),
                   turned);
        return true;
    }));

    const Filename file = folder_.File("grounded.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    BaseObject* hairObject = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
    ASSERT_TRUE(hairObject);
    const Testing::TestHair strands = strands_;
    Testing::TestOperator::Of(hairObject->GetDown()).shape = [strands](Hair& hair) { Testing::Fill(hair, strands); };
    Evaluate();
    ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(hairObject->GetDownLast(), PlugId::OutputStrands)), turned);
    EXPECT_EQ(StoredCount(hairObject->GetDownLast()), unsigned(StrandCount));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(GroundStrandsModifierTest, AStoredGroundingThatNoLongerFitsIsMadeAnew) {
    TurnMesh(*mesh_);
    Evaluate();
    const Filename file = folder_.File("grounded.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));

    struct Case {
        const char* name;
        Testing::TestHair strands;
        bool isMeshHalved;
    };
    const Case cases[] = {
        {"a strand whose id is not stored", MakeStrands(StrandCount + 1).WithIdsFrom(100), false},
        {"strands without ids", MakeStrands(), false},
        {"faces past the mesh's", strands_, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BaseDocument* loaded = Host::OpenDocument(file);
        ASSERT_TRUE(loaded);
        BaseObject* hairObject = FindFirstObjectByType(loaded, PluginId::HairObject);
        const Testing::TestHair strands = test.strands;
        Testing::TestOperator::Of(hairObject->GetDown()).shape = [strands](Hair& hair) {
            Testing::Fill(hair, strands);
        };
        // One triangle of the two that the strands were grounded on.
        auto* mesh = static_cast<PolygonObject*>(FindFirstObjectByType(loaded, Opolygon));
        if (test.isMeshHalved) mesh->GetPolygonW()[0].d = mesh->GetPolygonW()[0].c;
        mesh->Message(MSG_UPDATE);
        Evaluate();

        const BaseObject* modifier = hairObject->GetDownLast();
        if (test.isMeshHalved) {
            GeData holder;
            std::vector<int> faces;
            GetNodeIntegerArray(modifier, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(faces);
            EXPECT_THAT(faces, testing::Each(0));
        } else {
            const auto output = Testing::GetPlugHair(modifier, PlugId::OutputStrands);
            ExpectGroundedAnew(Testing::GetAllStrands(*output), test.strands.GetStrandCount());
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
