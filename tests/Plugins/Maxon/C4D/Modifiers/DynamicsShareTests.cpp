// Simulated hair in a viewport that shows a share of the strands: each strand shown moves as the render's strand of its
// id, played from a cache, stroked above the simulation and undone.

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Geometry::Vector3f>>;

constexpr double Scale = 7.3;
constexpr int Fps = 24;

/// How far the points of strands lie at most from those of the strands of their ids in `among`; the largest float
/// where `among` lacks an id or has another number of points there.
float LargestGap(const Strands& strands, const Strands& among) {
    float largest = 0;
    for (const auto& [id, points] : strands) {
        const auto found = among.find(id);
        if (found == among.end() || found->second.size() != points.size()) return std::numeric_limits<float>::max();
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return largest;
}

/// 30 guides of 10 points and 300 render strands, 73 long, on a strip 292 wide that stands on its edge, so that the
/// default script swings the strands down; frames 0 to 4.
class DynamicsShareTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        Doc().SetFps(Fps);
        Doc().SetMinTime(BaseTime(0, Fps));
        Doc().SetMaxTime(BaseTime(4, Fps));
        Doc().SetTime(BaseTime(0, Fps));
    }

    /// The groom, named `name`: `before` and then Hair from Guides and Ruvo Physics, in the other order `onGuides`, and
    /// `after`.
    Groom AddSimulated(const char* name, const std::vector<int>& before, const std::vector<int>& after, double share,
                       bool onGuides = false) {
        PolygonObject* strip = AddQuadStrip(4);
        for (Vector& point : strip->GetPointW()) point = Vector(point.x, point.z, point.y) * 10 * Scale;
        strip->Message(MSG_UPDATE);
        std::vector<int> stack = {PluginId::GuidesFromMeshModifier};
        stack.insert(stack.end(), before.begin(), before.end());
        stack.push_back(PluginId::HairFromGuidesModifier);
        stack.insert(stack.end() - (onGuides ? 1 : 0), PluginId::RuvoPhysicsModifier);
        stack.insert(stack.end(), after.begin(), after.end());
        strip_ = strip;
        Groom groom = AddGroom(strip, stack);
        groom.hair->SetName(name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        groom[0]->SetParameter(GuidesFromMeshModifier::PointCount, 10);
        groom[0]->SetParameter(GuidesFromMeshModifier::Length, 10 * Scale);
        BaseObject* grower = groom[int(before.size()) + (onGuides ? 2 : 1)];
        grower->SetParameter(HairFromGuidesModifier::RenderCount, 300);
        grower->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        Evaluate();
        return groom;
    }

    static void PlayFrame(int frame) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
    }

    /// Every strand that the viewport shows of the hair object `name` is the render's strand of its id.
    static void ExpectTheRendersStrands(const char* name, const std::string& step) {
        SCOPED_TRACE(step);
        const Strands viewport = GetStrandsById(GetPublishedHair(Doc().SearchObject(name)));
        ASSERT_FALSE(viewport.empty());
        EXPECT_LT(LargestGap(viewport, Render(name)), 1e-5f * Scale);
    }

    static void Record(BaseObject* cache) {
        String error;
        ASSERT_TRUE(Host::PressButton(*cache, DescID(AnimationModifier::RecordButton), &error)) << error;
        const AnimationModifier& recorder = *cache->GetNodeData<AnimationModifier>();
        for (int round = 0; recorder.IsRecording() && round < 1000; ++round) {
            EventAdd();
            Host::PumpEventsOnce();
        }
        ASSERT_FALSE(recorder.IsRecording());
    }

    static void RemoveAll() {
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Evaluate();
    }

    PolygonObject* strip_ = nullptr;
};

// The simulation runs each strand alone: a share steps the strands that it shows as the whole steps them, the guides
// simulated or the hair, with Curl after it.
TEST_F(DynamicsShareTest, EachStrandSwingsAtAShareAsItDoesAmongAllTheStrands) {
    for (const bool onGuides : {false, true}) {
        SCOPED_TRACE(onGuides ? "the guides simulated" : "the hair simulated");
        std::vector<Strands> whole;
        for (const double share : {1.0, 0.1}) {
            Groom groom = AddSimulated("Swinging", {}, {PluginId::CurlModifier}, share, onGuides);
            Edit(groom[3], CurlModifier::Magnitude, 2 * Scale);
            for (int frame = 0; frame <= 4; ++frame) {
                PlayFrame(frame);
                const Strands shown = GetStrandsById(GetPublishedHair(groom.hair));
                if (share == 1) {
                    whole.push_back(shown);
                    continue;
                }
                ASSERT_GT(shown.size(), 10u);
                ASSERT_LT(shown.size(), 60u);
                EXPECT_EQ(LargestGap(shown, whole[frame]), 0) << "frame " << frame;
            }
            if (share == 1) {
                EXPECT_GT(LargestGap(whole[4], whole[0]), 1.5 * Scale) << "The strands swing down";
            }
            RemoveAll();
        }
    }
}

// Roots keyed to move, over a floor that the script collides the strands with: a share steps the strands that it shows
// as the whole steps them, the guides simulated or the hair, and so it does where the share is edited midway, which
// starts the simulation again from the strands as they come.
TEST_F(DynamicsShareTest, EachStrandCarriedByItsRootsOntoAFloorMovesAtAShareAsAmongAllTheStrands) {
    constexpr int LastFrame = 8, EditFrame = 5;
    Doc().SetMaxTime(BaseTime(LastFrame, Fps));
    for (const bool onGuides : {false, true}) {
        SCOPED_TRACE(onGuides ? "the guides simulated" : "the hair simulated");
        std::vector<Strands> whole, unhindered;
        for (const double share : {1.0, -1.0, 0.1}) {
            Groom groom = AddSimulated("Carried", {}, {PluginId::CurlModifier}, std::abs(share), onGuides);
            Edit(groom[3], CurlModifier::Magnitude, Scale);
            ASSERT_TRUE(Host::SetAnimation(
                *strip_, DescID(ID_BASEOBJECT_REL_POSITION),
                {{BaseTime(0, Fps), Vector()}, {BaseTime(LastFrame, Fps), Vector(20, 0, -8) * Scale}}));
            if (share > 0) {
                // A floor just below the lowest roots, under every strand wherever they are carried.
                PolygonObject* floor = AddQuadStrip(1);
                for (Vector& point : floor->GetPointW()) point = (point * 2 - Vector(0.5, 0, 1)) * 300 * Scale;
                floor->SetRelPos(Vector(0, -0.5, 0) * Scale);
                floor->Message(MSG_UPDATE);
                InExcludeData colliders;
                colliders.InsertObject(floor, IN_EXCLUDE_ENABLED);
                Edit(groom[onGuides ? 1 : 2], RuvoPhysicsModifier::CollisionObjects,
                     GeData(InExcludeData::TypeId, colliders));
            }
            BaseObject* grower = groom[onGuides ? 2 : 1];
            Evaluate();
            for (int frame = 0; frame <= LastFrame; ++frame) {
                PlayFrame(frame);
                if (frame == EditFrame) {
                    // Simulated hair starts again here from strands that no step has moved: the share by its new
                    // count, the whole by its script read again. Simulated guides keep their count, and go on.
                    if (share == 0.1)
                        Edit(grower, HairFromGuidesModifier::ViewportFraction, 0.3);
                    else if (!onGuides)
                        Press(groom[2], RuvoPhysicsModifier::ReloadScript);
                    Evaluate();
                }
                const Strands shown = GetStrandsById(GetPublishedHair(groom.hair));
                if (share == 1) whole.push_back(shown);
                if (share == -1) unhindered.push_back(shown);
                if (share != 0.1) continue;
                ASSERT_LT(shown.size(), 200u);
                EXPECT_EQ(LargestGap(shown, whole[frame]), 0) << "frame " << frame;
            }
            RemoveAll();
        }
        float held = 0;
        for (int frame = 0; frame <= LastFrame; ++frame)
            held = std::max(held, LargestGap(whole[frame], unhindered[frame]));
        EXPECT_GT(held, 0.5 * Scale) << "The floor holds them up";
    }
}

// A cache behind the simulation records the strands that the viewport shows, and plays them: each strand shown, moved
// by the cache or played in place of its input, is the render's strand of its id at every frame, scrubbed, at another
// share than the one recorded and in the reopened scene.
TEST_F(DynamicsShareTest, ACacheBehindTheSimulationPlaysEachStrandShownAsARenderDoes) {
    for (const bool overwrites : {false, true}) {
        SCOPED_TRACE(overwrites ? "in place of the input" : "moving the input");
        const std::string scene = std::string("cached") + (overwrites ? "1" : "0");
        Groom groom = AddSimulated("Cached", {}, {PluginId::AnimationModifier, PluginId::CurlModifier}, 0.1);
        groom[4]->SetParameter(CurlModifier::Magnitude, 2 * Scale);
        Edit(groom[3], AnimationModifier::FilePath, Filename(folder_.File(scene + ".abc")));
        ASSERT_NO_FATAL_FAILURE(Record(groom[3]));
        Edit(groom[3], AnimationModifier::OverwriteInput, overwrites);
        PlayFrame(0);
        const Strands first = GetStrandsById(GetPublishedHair(groom.hair));
        for (const int frame : {3, 1, 4, 0, 2}) {
            PlayFrame(frame);
            ExpectTheRendersStrands("Cached", "frame " + std::to_string(frame));
        }
        PlayFrame(4);
        EXPECT_GT(LargestGap(GetStrandsById(GetPublishedHair(groom.hair)), first), 1.5 * Scale) << "Played, they swing";
        for (const double share : {1.0, 0.3}) {
            Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
            for (const int frame : {2, 4}) {
                PlayFrame(frame);
                ExpectTheRendersStrands("Cached",
                                        "at a share of " + std::to_string(share) + ", frame " + std::to_string(frame));
            }
        }
        SaveAndReload(scene + ".c4d");
        for (const int frame : {3, 0}) {
            PlayFrame(frame);
            ExpectTheRendersStrands("Cached", "reopened, frame " + std::to_string(frame));
        }
        RemoveAll();
    }
    // The solver names its device once in a process, at its first start.
    EXPECT_THAT(TakeConsole(), testing::Each(testing::HasSubstr("OpenCL: ")));
}

// A stroke of the guides above the simulation, at the frame where it starts, shows as a render of the frame shows it;
// undone after a render, the viewport shows the render's strands again, and so it does after the stroke is drawn
// again and the frames are stepped and gone back.
TEST_F(DynamicsShareTest, AStrokeAboveTheSimulationUndoneAfterARenderShowsAsTheRenderDoes) {
    Groom groom = AddSimulated("Stroked", {PluginId::EditGuidesModifier}, {PluginId::CurlModifier}, 0.1);
    groom[4]->SetParameter(CurlModifier::Magnitude, 2 * Scale);
    groom[1]->SetParameter(EditGuidesModifier::BrushSize, 80);
    Evaluate();
    const Strands before = GetStrandsById(GetPublishedHair(groom.hair));
    ExpectTheRendersStrands("Stroked", "before the stroke");

    // Across the guides, seen from above.
    Vector middle;
    int count = 0;
    for (const auto& [id, points] : before)
        for (const Geometry::Vector3f& point : points) middle += GetHostValue(point), ++count;
    middle = groom.hair->GetMg() * (middle / count);
    BaseDraw& view = Host::GetViewport();
    view.SetSize(400, 300);
    view.LookAt(middle + Vector(0, 60, 3) * Scale, middle);
    const Vector start = view.WS(middle);
    Host::MouseGesture gesture;
    for (int i = 0; i <= 10; ++i) gesture.path.push_back({start.x + 6 * i, start.y});
    const auto stroke = [&] {
        BaseObject* editor = groom.hair->GetDown()->GetNext();
        Doc().SetActiveObject(editor);
        Press(editor, EditGuidesModifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        ASSERT_TRUE(Host::DragMouse(gesture));
        Doc().SetAction(0);
        Evaluate();
    };

    ASSERT_NO_FATAL_FAILURE(stroke());
    const Strands stroked = GetStrandsById(GetPublishedHair(groom.hair));
    ASSERT_GT(LargestGap(stroked, before), 0.1 * Scale) << "The stroke combs the strands";
    ExpectTheRendersStrands("Stroked", "stroked");
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    ExpectTheRendersStrands("Stroked", "undone after a render");
    EXPECT_LT(LargestGap(GetStrandsById(GetPublishedHair(groom.hair)), before), 1e-5f * Scale) << "undone";
    ExpectTheRendersStrands("Stroked", "rendered again");

    ASSERT_NO_FATAL_FAILURE(stroke());
    EXPECT_LT(LargestGap(GetStrandsById(GetPublishedHair(groom.hair)), stroked), 1e-5f * Scale) << "stroked again";
    ExpectTheRendersStrands("Stroked", "stroked again");
    for (int frame = 1; frame <= 3; ++frame) PlayFrame(frame);
    PlayFrame(0);
    ExpectTheRendersStrands("Stroked", "stepped and gone back");
    // The solver names its device once in a process, at its first start.
    EXPECT_THAT(TakeConsole(), testing::Each(testing::HasSubstr("OpenCL: ")));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
