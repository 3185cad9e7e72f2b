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

constexpr int LastFrame = 30, StopFrame = 7, Fps = 30;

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
        groom_ = Testing::AddGroom(meshes_[0],
                                   {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                    PluginId::GroundStrandsModifier, PluginId::ResolveCollisionsModifier, converter});
        Evaluate();
        Edit(groom_[0], GuidesFromMeshModifier::Count, 2);
        Edit(groom_[0], GuidesFromMeshModifier::PointCount, 3);
        Edit(groom_[1], HairFromGuidesModifier::RenderCount, 6);
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 1.0);
        Edit(groom_[2], GroundStrandsBase::GroundMesh, BaseLink(meshes_[1]));
        Edit(groom_[2], GroundStrandsBase::Ungrounded, false);
        InExcludeData colliders;
        colliders.InsertObject(meshes_[2], IN_EXCLUDE_ENABLED);
        Edit(groom_[3], ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, colliders));
    }

    /// Goes to every frame, forward and then back, and stops on one between the keys, coming to it from the frame
    /// before or from the one after.
    static void Play(bool fromAfter) {
        for (int step = 0; step <= 2 * LastFrame; ++step) {
            const int frame = step <= LastFrame ? step : 2 * LastFrame - step;
            GetActiveDocument()->SetTime(BaseTime(frame, Fps));
            EventAdd();
            String why;
            ASSERT_TRUE(Host::PumpEvents(Host::MaximumRounds, &why)) << "frame " << frame << ": " << why;
        }
        for (const int frame : {StopFrame - 1, StopFrame + 1})
            if ((frame > StopFrame) == fromAfter) {
                GetActiveDocument()->SetTime(BaseTime(frame, Fps));
                Evaluate();
            }
        GetActiveDocument()->SetTime(BaseTime(StopFrame, Fps));
        Evaluate();
    }

    /// The points of the hair that the groom hands on, in its object's space.
    static std::vector<Geometry::Vector3f> HairPoints(BaseObject* hairObject) {
        std::vector<Geometry::Vector3f> points;
        const std::shared_ptr<Quorvel::Plumara::IHair> hair = Testing::GetPublishedHair(hairObject);
        if (!hair) return points;
        for (int strand = 0; strand < hair->GetStrandCount(); ++strand)
            for (const Geometry::Vector3f& point : hair->GetStrandPoints(strand, Quorvel::Plumara::IHair::Object))
                points.push_back(point);
        return points;
    }

    std::vector<PolygonObject*> meshes_;
    Testing::Groom groom_;
};

// Resolve Collisions carries what it pushed each strand by from one frame to the next, and starts afresh on a step
// back in time; that state lives in the running modifier alone, so a reopened scene computes its frame afresh. Played
// up to its frame with that state kept, the groom is held without it; come to from the frame after, with it.
TEST_P(KeyedMotionTest, EveryFrameIsReachedAndASavedSceneSavesAgainToTheSameBytes) {
    const auto [converter, role] = GetParam();
    for (const bool keepsPushes : {false, true})
        for (const int keys : {int(Position), int(Rotation), int(Scale), Position | Rotation | Scale}) {
            SCOPED_TRACE(std::string(roles[role]) + " keyed " + std::to_string(keys) +
                         (keepsPushes ? ", come to from the frame after" : ", played to"));
            while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
            Host::ResetAnimations();
            AddScene(converter);
            Edit(groom_[3], ResolveCollisionsModifier::PreserveRotations, keepsPushes);
            AddKeys(*meshes_[role], role, keys);
            Play(keepsPushes);

            // Keys live beside the document: a reopened mesh gets its own, as a script gives them again.
            std::vector<std::string> saved;
            std::vector<std::vector<Geometry::Vector3f>> hair;
            for (int round = 0; round < 3; ++round) {
                hair.push_back(HairPoints(Doc().SearchObject("Plumara Hair")));
                saved.push_back(folder_.File("round" + std::to_string(round) + ".c4d"));
                ASSERT_TRUE(SaveDocument(&Doc(), saved.back()));
                BaseDocument* reopened = Host::OpenDocument(saved.back());
                ASSERT_TRUE(reopened);
                BaseObject* mesh = reopened->SearchObject(roles[role]);
                ASSERT_TRUE(mesh);
                AddKeys(*mesh, role, keys);
                Evaluate();
            }
            ASSERT_FALSE(hair[0].empty());
            for (int round = 1; round < 3; ++round) {
                EXPECT_TRUE(Testing::ReadFile(saved[0]) == Testing::ReadFile(saved[round])) << "reopened " << round;
                EXPECT_TRUE(hair[0] == hair[round]) << "reopened " << round;
            }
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
