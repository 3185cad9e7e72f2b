// Grooms whose meshes move by keys: every frame is reached, forward and back, and the scene saves to the same bytes
// after a load as before it.

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Edit;
using Testing::Evaluate;

constexpr int LastFrame = 30, Fps = 30;

/// The parts of an object's placement that are keyed, as bits.
enum Keys { Position = 1, Rotation = 2, Scale = 4 };

/// The three meshes of the scene, and where they rest.
const char* const roles[] = {"distribution mesh", "ground mesh", "collider"};
const Vector restPositions[] = {{0, 0, 0}, {0, -0.5, 0}, {0, 0.4, 0}};

/// Keys a mesh's placement from rest at frame 0 to a turned, moved and scaled one at the last frame.
void AddKeys(BaseObject& object, int role, int keys) {
    const std::pair<int, int> parts[] = {{Position, ID_BASEOBJECT_REL_POSITION},
                                         {Rotation, ID_BASEOBJECT_REL_ROTATION},
                                         {Scale, ID_BASEOBJECT_REL_SCALE}};
    const Vector start[] = {restPositions[role], Vector(), Vector(1)};
    const Vector end[] = {restPositions[role] + Vector(0.3, 0.7, -0.2), Vector(0.8, 0.3, -0.2), Vector(1.2, 0.9, 1.1)};
    for (int part = 0; part < 3; ++part)
        if (keys & parts[part].first)
            Host::SetAnimation(object, DescID(parts[part].second),
                               {{BaseTime(0, Fps), start[part]}, {BaseTime(LastFrame, Fps), end[part]}});
}

/// A converter, and which mesh moves.
class KeyedMotionTest : public Testing::PluginTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    /// Guides and hair on a small strip, grounded on a second one and kept out of a third, ending in `converter`.
    void AddScene(int converter) {
        meshes_ = {Testing::AddQuadStrip(1), Testing::AddQuadStrip(1), Testing::AddQuadStrip(1)};
        for (int role = 0; role < 3; ++role) {
            meshes_[role]->SetRelPos(restPositions[role]);
            meshes_[role]->SetName(roles[role]);
        }
        const Testing::Groom groom = Testing::AddGroom(
            meshes_[0], {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                         PluginId::GroundStrandsModifier, PluginId::ResolveCollisionsModifier, converter});
        Evaluate();
        Edit(groom[0], GuidesFromMeshModifier::Count, 2);
        Edit(groom[0], GuidesFromMeshModifier::PointCount, 3);
        Edit(groom[1], HairFromGuidesModifier::RenderCount, 6);
        Edit(groom[1], HairFromGuidesModifier::ViewportFraction, 1.0);
        Edit(groom[2], GroundStrandsBase::GroundMesh, BaseLink(meshes_[1]));
        Edit(groom[2], GroundStrandsBase::Ungrounded, false);
        InExcludeData colliders;
        colliders.InsertObject(meshes_[2], IN_EXCLUDE_ENABLED);
        Edit(groom[3], ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, colliders));
    }

    /// Goes to every frame, forward and then back, and stops on one between the keys.
    static void Play() {
        for (int step = 0; step <= 2 * LastFrame; ++step) {
            const int frame = step <= LastFrame ? step : 2 * LastFrame - step;
            GetActiveDocument()->SetTime(BaseTime(frame, Fps));
            EventAdd();
            String why;
            ASSERT_TRUE(Host::PumpEvents(Host::MaximumRounds, &why)) << "frame " << frame << ": " << why;
        }
        GetActiveDocument()->SetTime(BaseTime(7, Fps));
        Evaluate();
    }

    std::vector<PolygonObject*> meshes_;
};

TEST_P(KeyedMotionTest, EveryFrameIsReachedAndASavedSceneSavesAgainToTheSameBytes) {
    const auto [converter, role] = GetParam();
    for (const int keys : {int(Position), int(Rotation), int(Scale), Position | Rotation | Scale}) {
        SCOPED_TRACE(std::string(roles[role]) + " keyed " + std::to_string(keys));
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Host::ResetAnimations();
        AddScene(converter);
        AddKeys(*meshes_[role], role, keys);
        Play();

        // Keys live beside the document: a reopened mesh gets its own, as a script gives them again. The
        // first reopening computes afresh what playing had reached step by step; from then on every save,
        // load and save gives the same bytes.
        std::vector<std::string> saved;
        for (int round = 0; round < 3; ++round) {
            saved.push_back(folder_.File("round" + std::to_string(round) + ".c4d"));
            ASSERT_TRUE(SaveDocument(&Doc(), saved.back()));
            BaseDocument* reopened = Host::OpenDocument(saved.back());
            ASSERT_TRUE(reopened);
            BaseObject* mesh = reopened->SearchObject(roles[role]);
            ASSERT_TRUE(mesh);
            AddKeys(*mesh, role, keys);
            Evaluate();
        }
        EXPECT_TRUE(Testing::ReadFile(saved[1]) == Testing::ReadFile(saved[2]));
    }
}

const std::pair<int, int> cases[] = {
    {PluginId::CurvesFromStrandsModifier, 0}, {PluginId::CurvesFromStrandsModifier, 1},
    {PluginId::CurvesFromStrandsModifier, 2}, {PluginId::MeshFromStrandsModifier, 0},
    {PluginId::MeshFromStrandsModifier, 1},   {PluginId::MeshFromStrandsModifier, 2},
};

std::string NameCase(const testing::TestParamInfo<std::pair<int, int>>& info) {
    const char* const names[] = {"DistributionMesh", "GroundMesh", "Collider"};
    return std::string(info.param.first == PluginId::MeshFromStrandsModifier ? "Mesh" : "Curves") +
           names[info.param.second];
}

INSTANTIATE_TEST_SUITE_P(, KeyedMotionTest, testing::ValuesIn(cases), NameCase);

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
