// Hair grown on a mesh while a later operator has the hair object follow another object.

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/ranges.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/OscillatorModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::AnyOf;
using testing::Each;
using Testing::Evaluate;
using testing::HasSubstr;
using testing::IsEmpty;

using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;

/// The strands of a hair by id, carried into the world by `toWorld`.
StrandsById GetInWorld(const std::shared_ptr<Quorvel::Plumara::IHair>& hair, const Matrix& toWorld) {
    StrandsById world;
    if (!hair) return world;
    const Testing::StrandPoints points = Testing::GetAllStrands(*hair);
    for (std::size_t strand = 0; strand < points.size(); ++strand) {
        std::vector<Geometry::Vector3f>& placed = world[hair->GetStrandIds()[strand]];
        for (const Geometry::Vector3f& point : points[strand])
            placed.push_back(GetCommonValue(toWorld * GetHostValue(point)));
    }
    return world;
}

/// How far the farthest point of `some` lies from that of the strand of the same id in `all`; 1e30 where `some` is
/// empty or holds a strand that `all` lacks or that has another number of points.
float GetLargestMove(const StrandsById& some, const StrandsById& all) {
    float largest = some.empty() ? 1e30f : 0;
    for (const auto& [id, points] : some) {
        const auto found = all.find(id);
        if (found == all.end() || found->second.size() != points.size()) return 1e30f;
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return largest;
}

/// Where the mesh that the hair grows on stands, turned and far from the origin.
const Matrix Turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);

class GrownHairFollowTest : public Testing::PluginTest {
protected:
    static constexpr int RenderCount = 300;

    /// Where the hair stands in the world: the render's hair, the viewport's hair and the viewport's guides.
    struct Placed {
        StrandsById rendered, shown, guides;
    };

    void SetUp() override {
        PluginTest::SetUp();
        placed_ = Testing::AddQuadStrip(2);
        placed_->SetName("placed");
        other_ = Testing::AddQuadStrip(2);
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
        other_->SetName("other");
    }

    /// Empties the document and sets `placed_` and `other_` up again at `scale`: the mesh turned far from the origin,
    /// and the other object beside it.
    void StartAtScale(double scale) {
        while (BaseObject* first = Doc().GetFirstObject()) std::ignore = first->Remove();
        placed_ = Testing::AddQuadStrip(2);
        placed_->SetName("placed");
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        other_ = Testing::AddQuadStrip(2);
        other_->SetName("other");
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(scale)));
    }

    /// Guides from Mesh and Hair from Guides on `placed_`, with a share of `share` in the viewport; with
    /// `remembersRoots`, both keep their roots in their nodes.
    Testing::Groom Grow(double share, bool remembersRoots = false) const {
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        groom[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        if (shape_) shape_(groom);
        Evaluate();
        if (remembersRoots) {
            Testing::Edit(groom[0], GuidesFromMeshModifier::RememberRoots, true);
            Testing::Edit(groom[1], HairFromGuidesModifier::CacheRootsSwitch, true);
        }
        return groom;
    }

    /// Links the mesh that the groom's Guides from Mesh grows on.
    static void LinkMesh(const Testing::Groom& groom, const BaseObject* mesh) {
        ASSERT_TRUE(PlOperator::FromObject(groom[0])->SetInputMesh(mesh));
        Evaluate();
    }

    /// A Ground Strands on `other_` that moves no strand: it only has the hair object follow `other_`.
    BaseObject* AddFollower(Testing::Groom& groom) const { return groom.AddFollower(other_); }

    /// "inner", a strip below the hair object of `groom`, turned and scaled with it at `scale`, after its operators.
    static PolygonObject* AddInnerStrip(const Testing::Groom& groom, double scale) {
        PolygonObject* inner = Testing::AddQuadStrip(2);
        inner->SetName("inner");
        Doc().InsertObject(inner->Remove(), groom.hair, groom.hair->GetDownLast());
        inner->SetMg(groom.hair->GetMg() * MatrixMove(Vector(3, 1, -2) * scale) * MatrixRotX(0.7) *
                     MatrixScale(Vector(0.5, 1, 1) * scale));
        Evaluate();
        return inner;
    }

    /// The groom, at `scale`, named "follower", with "placed" put below it and moved there, and the hair object then at
    /// the identity or turned away from it.
    Testing::Groom GrowWithPlacedBelow(double scale, bool atIdentity) {
        StartAtScale(scale);
        Testing::Groom groom = Grow(0.5);
        groom.hair->SetName("follower");
        const Matrix mg = placed_->GetMg();
        Doc().InsertObject(placed_->Remove(), groom.hair, groom.hair->GetDownLast());
        placed_->SetMg(mg * MatrixMove(Vector(3, 1, -2) * scale) * MatrixRotX(0.7));
        Evaluate();
        groom.hair->SetMg(atIdentity ? Matrix() : MatrixMove(Vector(1, 2, 3) * scale) * MatrixRotY(0.2));
        Evaluate();
        return groom;
    }

    /// "added", a Guides from Mesh of 20 guides, not yet in a hair object.
    static std::unique_ptr<BaseObject> MakeAddedGuides() {
        std::unique_ptr<BaseObject> made = BaseObject::Alloc(PluginId::GuidesFromMeshModifier);
        made->SetName(String("added"));
        made->SetParameter(GuidesFromMeshModifier::Count, 20);
        return made;
    }

    /// Grows "follower" on the strip at `scale` as `Grow` does, with "grounding", a Ground Strands that has it follow
    /// the other object, after Hair from Guides, and "added", a Guides from Mesh of 20 guides on "inner", a strip below
    /// the hair object, after the guides of the strip; with `isBelowLast`, the Ground Strands comes before "added".
    Testing::Groom GrowBesideAMeshBelow(double scale, bool isBelowLast) {
        StartAtScale(scale);
        Testing::Groom groom = Grow(0.5);
        groom.hair->SetName("follower");
        groom[0]->SetName("grown");
        BaseObject* grounding = AddFollower(groom);
        grounding->SetName("grounding");
        PolygonObject* inner = AddInnerStrip(groom, scale);
        std::unique_ptr<BaseObject> made = MakeAddedGuides();
        BaseObject* added = made.get();
        groom.hair->InsertChild(std::move(made), groom[0]);
        EXPECT_TRUE(PlOperator::FromObject(added)->SetInputMesh(inner));
        Evaluate();
        if (isBelowLast) {
            // Guides from Mesh, Ground Strands, the guides below, Hair from Guides.
            Doc().InsertObject(grounding->Remove(), groom.hair, groom[0]);
            Evaluate();
        }
        return groom;
    }

    /// Where the hair of the hair object of that name stands; the first hair object's without a name.
    static Placed GetPlaced(const char* name = nullptr) {
        const auto find = [&](BaseDocument& doc) {
            return name ? doc.SearchObject(String(name)) : FindFirstObjectByType(&doc, PluginId::HairObject);
        };
        BaseObject* hairObject = find(Doc());
        Placed placed;
        placed.shown = GetInWorld(Testing::GetPublishedHair(hairObject), hairObject->GetMg());
        placed.guides =
            GetInWorld(Testing::GetPlugHair(hairObject->GetDown(), PlugId::OutputGuides), hairObject->GetMg());
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* rendered = find(clone);
            placed.rendered = GetInWorld(Testing::GetPublishedHair(rendered), rendered->GetMg());
            return true;
        }));
        return placed;
    }

    /// Fails unless the hair stands as `expected` in the render and the viewport, and every strand of the viewport
    /// is the render's strand of the same id.
    static void ExpectPlacedAs(const Placed& expected, const std::string& when, const char* name = nullptr) {
        const Placed placed = GetPlaced(name);
        EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), Tolerance()) << when << ": the render";
        EXPECT_LT(GetLargestMove(expected.guides, placed.guides), Tolerance()) << when << ": the guides";
        EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), Tolerance()) << when << ": the viewport";
        EXPECT_EQ(placed.shown.size(), expected.shown.size()) << when;
    }

    /// The strip is some 15 across at most, 100 out, and its strands up to 365 long: they move by rounding only, some
    /// 1.5e-4.
    static float Tolerance() { return 1e-3f; }

    /// Saves the scene as `scene` and opens it again, and fails unless the guides of the Edit Guides before the
    /// follower of the hair object named "followed" stand there as `stroked`, on the strip at scale 7.3.
    static void ExpectReopenedAs(const StrandsById& stroked, const Filename& scene) {
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        BaseObject* hairObject = Doc().SearchObject(String("followed"));
        ASSERT_TRUE(hairObject);
        const StrandsById reopened = GetInWorld(
            Testing::GetPlugHair(hairObject->GetDownLast()->GetPred(), PlugId::OutputStrands), hairObject->GetMg());
        EXPECT_LT(GetLargestMove(stroked, reopened), Tolerance() * 7.3) << "reopened";
    }

    /// Adds operators after Hair from Guides in what `Grow` grows.
    std::function<void(Testing::Groom&)> shape_;
    PolygonObject* placed_ = nullptr;
    PolygonObject* other_ = nullptr;
};

/// A hair object of a few strands on a square of its own, for a Scatter to place: it is named "references".
void AddScatteredHair() {
    PolygonObject* source = Testing::AddQuadStrip(1);
    source->SetMg(MatrixMove(Vector(40, 60, -20)) * MatrixRotY(0.4));
    Testing::Groom references =
        Testing::AddGroom(source, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    references.hair->SetName("references");
    references[0]->SetParameter(GuidesFromMeshModifier::Count, 3);
    references[1]->SetParameter(HairFromGuidesModifier::RenderCount, 4);
    Evaluate();
}

/// Adds a Scatter of the hair object named "references", which fits it to the frames of the strands' roots.
void AddScatter(Testing::Groom& groom) {
    InExcludeData list;
    list.InsertObject(GetActiveDocument()->SearchObject(String("references")));
    BaseObject* scatter = groom.Add(PluginId::ScatterModifier);
    scatter->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
    scatter->SetParameter(ScatterModifier::OutputShape, 0);
}

const std::pair<const char*, Matrix> Placements[] = {
    {"scale 1", Turned},
    {"scale 7.3", Turned* MatrixScale(Vector(7.3))},
    {"scaled unevenly", Turned* MatrixScale(Vector(7.3, 3, 5))},
};

// Grown guides and the hair grown from them stand on their mesh, in the render and the viewport, whichever object the
// hair object follows: a later operator that has it follow another object moves no strand, at every scale of the
// mesh, for every share of the viewport, with the roots planted or remembered.
TEST_F(GrownHairFollowTest, GrownHairStaysOnItsMeshWhenALaterOperatorHasTheHairObjectFollowAnother) {
    for (const auto& [scaling, placement] : Placements) {
        for (const double share : {1.0, 0.5}) {
            for (const bool remembersRoots : {false, true}) {
                const std::string name = std::string(scaling) + ", share " + std::to_string(share) +
                                         (remembersRoots ? ", remembered roots" : "");
                SCOPED_TRACE(name);
                placed_->SetMg(placement);
                Testing::Groom groom = Grow(share, remembersRoots);
                const Placed grown = GetPlaced();
                ASSERT_GT(grown.rendered.size(), std::size_t(RenderCount / 2));
                ASSERT_GT(grown.guides.size(), 10u);

                AddFollower(groom);
                ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
                ExpectPlacedAs(grown, "following the other");
                std::ignore = groom.hair->Remove();
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Whatever the artist does in whichever order, grown hair whose hair object follows another object stands where the
// same groom stands whose hair object follows its mesh: the lock set before the mesh is linked or after the hair grew,
// the mesh scaled by its matrix or by its points, moved by hand and back by undo, keyed across frames, the scene saved
// and opened again, and the lock switched off.
TEST_F(GrownHairFollowTest, GrownHairStandsAsWhenTheHairObjectFollowsItsMeshInEveryOrderOfWork) {
    AddScatteredHair();
    for (const auto& [scaling, placement] : Placements) {
        for (const bool byPoints : {false, true}) {
            for (const double share : {1.0, 0.5}) {
                for (const bool scatters : {false, true}) {
                    shape_ = scatters ? AddScatter : std::function<void(Testing::Groom&)>();
                    const std::string name = std::string(scaling) + (byPoints ? " by points" : " by matrix") +
                                             ", share " + std::to_string(share) + (scatters ? ", scattered" : "");
                    SCOPED_TRACE(name);
                    if (byPoints) {
                        for (Vector& point : placed_->GetPointW()) point = placement * point;
                        placed_->Message(MSG_UPDATE);
                    } else {
                        placed_->SetMg(placement);
                    }
                    // The one follows its mesh, the other follows another object; the lock is set before the mesh is
                    // linked.
                    Testing::Groom reference = Grow(share);
                    reference.hair->SetName("reference");
                    Testing::Groom groom = Grow(share);
                    groom.hair->SetName("followed");
                    LinkMesh(groom, nullptr);
                    BaseObject* follower = AddFollower(groom);
                    // A Scatter without strands to replace says so.
                    EXPECT_THAT(TakeConsole(), Each(AnyOf(HasSubstr("no mesh is linked to Guides from Mesh"),
                                                          HasSubstr("Empty reference object"))));
                    LinkMesh(groom, placed_);
                    ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
                    const auto expectAsReference = [&](const std::string& when) {
                        ExpectPlacedAs(GetPlaced("reference"), when, "followed");
                    };
                    expectAsReference("the lock set first");

                    // By hand, as the artist drags it, and back by undo.
                    const Matrix rest = placed_->GetMg();
                    Doc().StartUndo();
                    Doc().AddUndo(UNDOTYPE::CHANGE, placed_);
                    placed_->SetMg(MatrixMove(Vector(-20, 5, 40)) * MatrixRotZ(0.7) * rest);
                    Doc().EndUndo();
                    Evaluate();
                    expectAsReference("the mesh moved");
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    ASSERT_EQ(placed_->GetMg(), rest);
                    expectAsReference("the move undone");

                    // The followed object moved, and the mesh keyed frame by frame.
                    other_->SetRelPos(other_->GetRelPos() + Vector(3, -7, 2));
                    Evaluate();
                    expectAsReference("the followed object moved");
                    const Vector position = placed_->GetRelPos();
                    ASSERT_TRUE(Host::SetAnimation(
                        *placed_, DescID(ID_BASEOBJECT_REL_POSITION),
                        {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(12.1, -3, 4)}}));
                    for (const int frame : {0, 3, 10, 4}) {
                        Doc().SetTime(BaseTime(frame, 30));
                        Evaluate();
                        expectAsReference("frame " + std::to_string(frame));
                    }

                    const Filename scene = folder_.File(name + ".c4d");
                    ASSERT_TRUE(SaveDocument(&Doc(), scene));
                    ASSERT_TRUE(Host::OpenDocument(scene));
                    Evaluate();
                    expectAsReference("reopened");

                    // Switched off, the follower leaves the hair object to follow the mesh again.
                    placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                    other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                    ASSERT_TRUE(placed_ && other_);
                    BaseObject* hairObject = Doc().SearchObject(String("followed"));
                    follower = hairObject->GetDownLast();
                    Testing::Edit(follower, GroundStrandsBase::Ungrounded, true);
                    ASSERT_EQ(hairObject->GetMg(), placed_->GetMg());
                    expectAsReference("the lock switched off");

                    for (const char* groomName : {"reference", "followed"})
                        std::ignore = Doc().SearchObject(String(groomName))->Remove();
                    ASSERT_TRUE(Host::SetAnimation(*placed_, DescID(ID_BASEOBJECT_REL_POSITION), {}));
                    Doc().SetTime(BaseTime(0, 30));
                    if (byPoints) {
                        for (Vector& point : placed_->GetPointW()) point = placement.GetInverse() * point;
                        placed_->Message(MSG_UPDATE);
                    }
                    placed_->SetMg({});
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// A brush stroke stays where the artist saw it during the drag, while the hair object follows another object of
// another scale than the mesh, and an edit stays on the mesh when the lock is set after it or switched off after it.
TEST_F(GrownHairFollowTest, ABrushStrokeStaysWhereItWasDrawnWhicheverObjectTheHairObjectFollows) {
    placed_->SetMg(Turned * MatrixScale(Vector(7.3)));
    for (const bool strokeUnderTheLock : {true, false}) {
        SCOPED_TRACE(strokeUnderTheLock ? "the stroke under the lock" : "the lock after the stroke");
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        Evaluate();
        BaseObject* follower = strokeUnderTheLock ? AddFollower(groom) : nullptr;
        const auto edited = [&] {
            return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
        };
        const StrandsById before = edited();

        // From the front of the strip, a drag across the middle of its guides.
        Doc().SetActiveObject(groom[1]);
        Testing::Press(groom[1], EditGuidesModifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        BaseDraw& view = Host::GetViewport();
        view.SetSize(400, 300);
        const float tip =
            Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
        const Vector middle = placed_->GetMg() * Vector(1, 0.5 * tip, 0.5);
        view.LookAt(middle + placed_->GetMg().TransformVector(Vector(0, 0, -3 * tip)), middle);
        const Vector start = view.WS(middle);
        Host::MouseGesture gesture;
        for (int step = 0; step <= 10; ++step) gesture.path.push_back({start.x + 6 * step, start.y});
        StrandsById shown;
        gesture.afterMove = [&](int point) {
            if (point != 10) return;
            Evaluate();
            GeData holder;
            ASSERT_TRUE(groom[1]->GetParameter(DescID(EditGuidesModifier::CachedGuides), holder));
            auto cached = std::make_shared<Hair>();
            cached->CopyFrom__deprecated(holder.GetCustom<HairData>()->GetHair(), true, true, true, true);
            shown = GetInWorld(cached, groom.hair->GetMg());
        };
        ASSERT_TRUE(Host::DragMouse(gesture));
        Evaluate();
        const StrandsById stroked = edited();
        ASSERT_GT(GetLargestMove(before, stroked), 1.0f);
        EXPECT_LT(GetLargestMove(shown, stroked), Tolerance()) << "the drag";

        if (follower) {
            Testing::Edit(follower, GroundStrandsBase::Ungrounded, true);
            ASSERT_EQ(groom.hair->GetMg(), placed_->GetMg());
        } else {
            AddFollower(groom);
            ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
        }
        EXPECT_LT(GetLargestMove(stroked, edited()), Tolerance()) << "the lock changed";
        std::ignore = groom.hair->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Strands that a strong gravity folds back into their mesh are kept out of it where it stands, whichever object the
// hair object follows: the operators that collide with the mesh place it in the hair object's space.
TEST_F(GrownHairFollowTest, StrandsFoldedIntoTheirMeshCollideWithItWhereItStands) {
    BaseObject* ball = AddObject(Osphere);
    ball->SetName("ball");
    ball->SetParameter(PRIM_SPHERE_RAD, 10.0);
    ball->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixScale(Vector(7.3)));
    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(7.3)));
    for (const int type : {PluginId::ResolveCollisionsModifier, PluginId::PushAwayFromSurfaceModifier}) {
        SCOPED_TRACE(GetObjectName(type).Utf8());
        const auto grow = [&](const char* name) {
            Testing::Groom groom =
                Testing::AddGroom(ball, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
            groom.hair->SetName(name);
            groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
            groom[0]->SetParameter(GuidesFromMeshModifier::Length, 15.0);
            groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
            groom.Add(PluginId::GravityModifier)->SetParameter(GravityModifier::Force, 20.0);
            groom.Add(type, ball);
            Evaluate();
            return groom;
        };
        const Testing::Groom reference = grow("reference");
        if (type == PluginId::PushAwayFromSurfaceModifier) {
            const StrandsById kept = GetPlaced("reference").rendered;
            reference[3]->SetDeformMode(false);
            Evaluate();
            ASSERT_GT(GetLargestMove(kept, GetPlaced("reference").rendered), 1.0f) << "nothing was pushed";
            reference[3]->SetDeformMode(true);
            Evaluate();
        }
        Testing::Groom groom = grow("followed");
        AddFollower(groom);
        ExpectPlacedAs(GetPlaced("reference"), "following the other", "followed");
        std::ignore = reference.hair->Remove();
        std::ignore = groom.hair->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Guides grounded on a third object by a Ground Strands before Hair from Guides bind the hair to that object's mesh:
// the hair grows there in that mesh's space, and stands where it stands while the hair object follows that object, in
// the render as in the viewport.
TEST_F(GrownHairFollowTest, HairGrownOnTheMeshThatGuidesAreGroundedOnStandsAsWhileTheHairObjectFollowsIt) {
    placed_->SetMg(Turned * MatrixScale(Vector(7.3)));
    PolygonObject* third = Testing::AddQuadStrip(2);
    third->SetMg(MatrixMove(Vector(100, -20, 25)) * MatrixRotX(0.4) * MatrixRotY(0.3) * MatrixScale(Vector(7.3)));
    const auto grow = [&](const char* name) {
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::GroundStrandsModifier});
        groom.hair->SetName(name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        PlOperator::FromObject(groom[1])->SetInputMesh(third);
        Evaluate();
        Testing::Edit(groom[1], GroundStrandsBase::Ungrounded, false);
        BaseObject* hair = groom.Add(PluginId::HairFromGuidesModifier);
        hair->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        hair->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.5);
        Evaluate();
        return groom;
    };
    grow("reference");
    Testing::Groom groom = grow("followed");
    AddFollower(groom);
    ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
    const Placed expected = GetPlaced("reference");
    ASSERT_GT(expected.rendered.size(), std::size_t(RenderCount / 2));
    ExpectPlacedAs(expected, "following the other", "followed");
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The operators after the hair shape it as they do while the hair object follows its mesh: those that work against the
// mesh (pushing strands off it, combing along it, mirroring and grounding the images on it, replaying edits on it, a
// field that moves with it) take the strands into its space for it. The other object stands turned and moved, at the
// mesh's scale, so that operators that work in the hair object's space give the same shapes too.
TEST_F(GrownHairFollowTest, LaterOperatorsShapeGrownHairAsWhileTheHairObjectFollowsItsMesh) {
    // The noise field magnifies the rounding of the carry there and back some thousandfold.
    const std::pair<int, float> cases[] = {
        {PluginId::CurlModifier, 1e-3f},
        {PluginId::FrizzModifier, 1e-3f},
        {PluginId::LengthModifier, 1e-3f},
        {PluginId::DetailModifier, 1e-3f},
        {PluginId::ClumpModifier, 1e-3f},
        {PluginId::GravityModifier, 1e-3f},
        {PluginId::SymmetryModifier, 1e-3f},
        {PluginId::NormalizeModifier, 1e-3f},
        {PluginId::RotateModifier, 1e-3f},
        {PluginId::SurfaceCombModifier, 1e-3f},
        {PluginId::PushAwayFromSurfaceModifier, 1e-3f},
        {PluginId::PropagationModifier, 1e-3f},
        {PluginId::MultiplierModifier, 1e-3f},
        {PluginId::ChangeWidthModifier, 1e-3f},
        {PluginId::NoiseModifier, 0.5f},
        {PluginId::EditGuidesModifier, 1e-3f},
        {PluginId::ResolveCollisionsModifier, 1e-3f},
        {PluginId::OscillatorModifier, 1e-3f},
    };
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(scale)));
        for (const auto& [type, tolerance] : cases) {
            SCOPED_TRACE(GetObjectName(type).Utf8() + " at scale " + std::to_string(scale));
            Testing::Groom reference = Grow(0.5);
            reference.hair->SetName("reference");
            reference.Add(type, placed_);
            Testing::Groom groom = Grow(0.5);
            groom.hair->SetName("followed");
            groom.Add(type, placed_);
            Evaluate();
            AddFollower(groom);
            const Placed expected = GetPlaced("reference"), placed = GetPlaced("followed");
            EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), tolerance) << "the render";
            EXPECT_LT(GetLargestMove(expected.shown, placed.shown), tolerance) << "the viewport";
            EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), 1e-3f) << "the viewport against the render";
            std::ignore = reference.hair->Remove();
            std::ignore = groom.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The points of the curves of the Curves from Strands that ends a hair object's stack, in the world.
std::vector<Geometry::Vector3f> GetCurvesInWorld(BaseObject* hairObject) {
    std::vector<Geometry::Vector3f> world;
    const SplineObject* curves = hairObject ? CurvesFromStrandsModifier::GetInternalSplineObject(
                                                  hairObject->GetDownLast(), hairObject->GetDocument(), false)
                                            : nullptr;
    if (!curves) return world;
    for (const Vector& point : curves->GetPointR()) world.push_back(GetCommonValue(curves->GetMg() * point));
    return world;
}

/// How far the farthest of `some` lies from the point of the same index in `all`; 1e30 where the counts differ or
/// there is none.
float GetLargestMove(const std::vector<Geometry::Vector3f>& some, const std::vector<Geometry::Vector3f>& all) {
    if (some.empty() || some.size() != all.size()) return 1e30f;
    float largest = 0;
    for (std::size_t point = 0; point < some.size(); ++point)
        largest = std::max(largest, Distance(some[point], all[point]));
    return largest;
}

// Scatter fits its references to the frames that the mesh gives the strands' roots, and bends them along the strands,
// as while the hair object follows its mesh, whichever object it follows; the curves of a Curves from Strands after
// the lock stand where the strands do. The other object stands turned, moved and unevenly scaled, the mesh at each
// scale.
TEST_F(GrownHairFollowTest, ScatteredAndConvertedGrownHairStandsAsWhileTheHairObjectFollowsItsMesh) {
    AddScatteredHair();
    using Setting = std::pair<int, GeData>;
    struct Case {
        const char* name;
        int type;
        std::vector<Setting> settings;
        bool converts;
    };
    InExcludeData referenceList;
    referenceList.InsertObject(Doc().SearchObject(String("references")));
    const GeData scattered(InExcludeData::TypeId, referenceList);
    const Case cases[] = {
        {"Scatter, Reference",
         PluginId::ScatterModifier,
         {{ScatterModifier::References, scattered}, {ScatterModifier::OutputShape, 0}},
         false},
        {"Scatter, Input",
         PluginId::ScatterModifier,
         {{ScatterModifier::References, scattered}, {ScatterModifier::OutputShape, 1}},
         false},
        {"Scatter, Adopt Input Shape",
         PluginId::ScatterModifier,
         {{ScatterModifier::References, scattered}, {ScatterModifier::OutputShape, 2}},
         false},
        {"Curves from Strands", PluginId::CurvesFromStrandsModifier, {}, true},
    };
    for (const auto& [scaling, placement] : Placements) {
        placed_->SetMg(placement);
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + ", " + scaling);
            // A converter ends the stack's strands: the follower goes before it.
            const auto grow = [&](const char* name, bool follows) {
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName(name);
                if (follows && test.converts) groom.AddFollower(other_);
                BaseObject* op = groom.Add(test.type, placed_);
                for (const auto& [id, value] : test.settings) op->SetParameter(DescID(id), value);
                Evaluate();
                if (follows && !test.converts) groom.AddFollower(other_);
                return groom;
            };
            Testing::Groom reference = grow("reference", false);
            Testing::Groom groom = grow("followed", true);
            ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
            if (test.converts) {
                const std::vector<Geometry::Vector3f> expected = GetCurvesInWorld(reference.hair);
                ASSERT_GT(expected.size(), 100u);
                EXPECT_LT(GetLargestMove(expected, GetCurvesInWorld(groom.hair)), Tolerance()) << "the viewport";
                EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                    EXPECT_LT(GetLargestMove(GetCurvesInWorld(clone.SearchObject(String("reference"))),
                                             GetCurvesInWorld(clone.SearchObject(String("followed")))),
                              Tolerance())
                        << "the render";
                    return true;
                }));
            } else {
                const Placed expected = GetPlaced("reference"), placed = GetPlaced("followed");
                ASSERT_GT(expected.rendered.size(), std::size_t(RenderCount / 2));
                EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), Tolerance()) << "the render";
                EXPECT_LT(GetLargestMove(expected.shown, placed.shown), Tolerance()) << "the viewport";
                EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), Tolerance()) << "the viewport, rendered";
            }
            std::ignore = reference.hair->Remove();
            std::ignore = groom.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// A click of the Plant Guide tool plants the guide that it plants while the hair object follows its mesh, on the
// point of the mesh under the cursor, whichever object the hair object follows: a straight guide along the mesh's
// normal, or one shaped as the closest guide, with the lock set before the click or after it, at every scale.
TEST_F(GrownHairFollowTest, AGuidePlantedOnTheMeshStandsAsWhileTheHairObjectFollowsItsMesh) {
    for (const auto& [scaling, placement] : Placements) {
        placed_->SetMg(placement);
        for (const bool closest : {false, true}) {
            for (const bool lockFirst : {true, false}) {
                SCOPED_TRACE(std::string(scaling) + (closest ? ", shaped as the closest" : ", straight") +
                             (lockFirst ? ", the lock first" : ", the lock after"));
                // From above the strip, a click on its second square.
                BaseDraw& view = Host::GetViewport();
                view.SetSize(400, 300);
                const Vector target = placement * Vector(1.37, 0, 0.61);
                view.LookAt(target + placement.TransformVector(Vector(0, 1, 0)).GetNormalized() * 40, target);
                const Vector pixel = view.WS(target);
                const auto plant = [&](const char* name, bool follows) {
                    Testing::Groom groom =
                        Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
                    groom.hair->SetName(name);
                    groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
                    groom[1]->SetParameter(EditGuidesModifier::PlantUseClosestGuide, closest);
                    Evaluate();
                    if (follows && lockFirst) AddFollower(groom);
                    const auto edited = [&] {
                        return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
                    };
                    const StrandsById before = edited();
                    Doc().SetActiveObject(groom[1]);
                    Testing::Edit(groom[1], EditGuidesModifier::EditingMode, 1);
                    Doc().SetAction(PluginId::EditGuidesPlantGuideTool);
                    EXPECT_TRUE(Host::MoveCursor(pixel.x, pixel.y));
                    EXPECT_TRUE(Host::DragMouse({.path = {{pixel.x, pixel.y}}}));
                    Evaluate();
                    if (follows && !lockFirst) AddFollower(groom);
                    const StrandsById planted = edited();
                    StrandsById added = planted;
                    std::erase_if(added, [&](const auto& strand) { return before.contains(strand.first); });
                    EXPECT_EQ(added.size(), 1u);
                    Doc().SetAction(0);
                    return std::pair(planted, added);
                };
                const auto [expected, added] = plant("reference", false);
                // The cursor stands on whole pixels, some 0.05 across there.
                ASSERT_EQ(added.size(), 1u);
                ASSERT_LT(Distance(added.begin()->second.front(), GetCommonValue(target)), 0.1f);
                const StrandsById planted = plant("followed", true).first;
                EXPECT_LT(GetLargestMove(planted, expected), Tolerance());
                for (const char* name : {"reference", "followed"})
                    std::ignore = Doc().SearchObject(String(name))->Remove();
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// Moves every point but the roots by a step in the world that grows frame by frame, as a wind would.
constexpr char WorldStepScript[] = R"(
RuvoDefaultParameters = (("step", "float", 0.5, 0.0, 10.0),)

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    step = parameters["step"] * (1 + 30 * time)
    for strand in range(simulator.GetStrandCount()):
        count = simulator.GetStrandPointCount(strand)
        points = simulator.GetStrandPointsInWorldCoordinates(strand)
        moved = [(p[0] + step, p[1] - 0.5 * step, p[2]) for p in points[1:]]
        simulator.SetStrandPointsInWorldCoordinates(strand, 1, count, moved)
    return True
)";

// The dynamics move grown hair in the world as they do while the hair object follows its mesh, whichever object it
// follows: the simulator places the strands in the world by their mesh, frame by frame, at every scale.
TEST_F(GrownHairFollowTest, TheDynamicsMoveGrownHairInTheWorldAsWhileTheHairObjectFollowsItsMesh) {
    const std::string script = folder_.File("step.py");
    std::ofstream(script) << WorldStepScript;
    for (const auto& [scaling, placement] : Placements) {
        placed_->SetMg(placement);
        SCOPED_TRACE(scaling);
        shape_ = [&](Testing::Groom& groom) {
            groom.Add(PluginId::RuvoPhysicsModifier)->SetParameter(RuvoPhysicsModifier::ScriptFile, Filename(script));
        };
        Testing::Groom reference = Grow(0.5);
        reference.hair->SetName("reference");
        Testing::Groom groom = Grow(0.5);
        groom.hair->SetName("followed");
        AddFollower(groom);
        ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
        for (const int frame : {0, 1, 2, 3}) {
            Doc().SetTime(BaseTime(frame, 30));
            Evaluate();
            const Placed expected = GetPlaced("reference"), placed = GetPlaced("followed");
            ASSERT_GT(expected.shown.size(), std::size_t(RenderCount / 4));
            EXPECT_LT(GetLargestMove(expected.shown, placed.shown), Tolerance()) << "frame " << frame;
            EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), Tolerance()) << "frame " << frame;
        }
        std::ignore = reference.hair->Remove();
        std::ignore = groom.hair->Remove();
        Doc().SetTime(BaseTime());
    }
    // The solver says which device it runs on.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("OpenCL: ")));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// Every per-strand channel value of each strand of a hair by id, in channel order.
std::map<unsigned, std::vector<float>> GetStrandChannelsById(const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    std::map<unsigned, std::vector<float>> values;
    if (!hair) return values;
    const int channels = hair->GetStrandChannelCount(IHair::PerStrand);
    for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
        std::vector<float>& own = values[hair->GetStrandIds()[strand]];
        for (int channel = 0; channel < channels; ++channel) {
            float value = 0;
            hair->GetStrandChannelData(IHair::PerStrand, channel, strand, 1, &value);
            own.push_back(value);
        }
    }
    return values;
}

// Generate Strand Data measures grown hair as it does while the hair object follows its mesh, whichever object it
// follows: lengths and curviness along the strands, distances to and insides of other objects, positions in the
// object's space and the world's alike, an expression of the points and a map read at the roots.
TEST_F(GrownHairFollowTest, GeneratedStrandDataMeasuresGrownHairAsWhileTheHairObjectFollowsItsMesh) {
    using G = GenerateStrandDataModifier;
    using Method = Quorvel::Plumara::GuideDataGenerator::GenerationMethod;
    BaseObject* ball = AddObject(Osphere);
    ball->SetParameter(PRIM_SPHERE_RAD, 40.0);
    ball->SetMg(Turned * MatrixMove(Vector(1, 20, 0)));
    InExcludeData objects;
    objects.InsertObject(ball);
    const std::pair<const char*, Method> methods[] = {
        {"length", Method::StrandLength},
        {"curviness", Method::StrandCurviness},
        {"distance", Method::StrandDistanceToObject},
        {"inside", Method::IsInsideObject},
        {"world position", Method::WorldSpacePosition},
        {"object position", Method::ObjectSpacePosition},
        {"expression", Method::SeExpr},
        {"texture map", Method::TextureMap},
    };
    for (const auto& [scaling, placement] : Placements) {
        placed_->SetMg(placement);
        for (const auto& [name, method] : methods) {
            SCOPED_TRACE(std::string(name) + ", " + scaling);
            const Method measure = method;
            shape_ = [&](Testing::Groom& groom) {
                BaseObject* generator = groom.Add(PluginId::GenerateStrandDataModifier);
                generator->SetParameter(
                    G::Target,
                    static_cast<int>(Quorvel::Plumara::GuideDataGenerator::TargetData::NewStrandDataChannel));
                generator->SetParameter(G::SampleValueCount, 3);
                generator->SetParameter(G::Method, static_cast<int>(measure));
                generator->SetParameter(G::Objects, GeData(InExcludeData::TypeId, objects));
                // Each point's place on the mesh, and a gradient across the strip's coordinates.
                generator->SetParameter(G::Expression, String("P[0] + 2 * P[1] - 3 * P[2] + 5 * u"));
                SetNodeLinkShader(generator, G::Map, generator->InsertShader(BaseShader::Alloc(Xgradient)));
                // The values as measured: a range that the roots' rounding alone spans would magnify it.
                generator->SetParameter(G::UseTargetRange, false);
            };
            Testing::Groom reference = Grow(1.0);
            reference.hair->SetName("reference");
            Testing::Groom groom = Grow(1.0);
            groom.hair->SetName("followed");
            AddFollower(groom);
            const auto expected = GetStrandChannelsById(Testing::GetPublishedHair(reference.hair));
            const auto measured = GetStrandChannelsById(Testing::GetPublishedHair(groom.hair));
            ASSERT_EQ(measured.size(), expected.size());
            float largest = 0, magnitude = 0;
            std::set<float> lastValues;
            for (const auto& [id, values] : expected) {
                ASSERT_EQ(measured.at(id).size(), values.size());
                for (std::size_t k = 0; k < values.size(); ++k) {
                    largest = std::max(largest, std::abs(measured.at(id)[k] - values[k]));
                    magnitude = std::max(magnitude, std::abs(values[k]));
                }
                if (!values.empty()) lastValues.insert(values.back());
            }
            EXPECT_LE(largest, 1e-4f * std::max(magnitude, 1.0f));
            // The strands stand apart, and so do their values, but that the straight strands are all as curved and
            // all on one side of the ball.
            if (measure != Method::StrandCurviness && measure != Method::IsInsideObject) {
                EXPECT_GT(lastValues.size(), 1u);
            }
            std::ignore = reference.hair->Remove();
            std::ignore = groom.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// How far apart the values of the strands of the same ids lie, against the largest of `expected` or 1; 1e30 where
/// the strands or their counts of values differ.
float GetRelativeChannelGap(const std::map<unsigned, std::vector<float>>& expected,
                            const std::map<unsigned, std::vector<float>>& measured) {
    if (expected.empty() || measured.size() != expected.size()) return 1e30f;
    float largest = 0, magnitude = 1;
    for (const auto& [id, values] : expected) {
        const auto found = measured.find(id);
        if (found == measured.end() || found->second.size() != values.size()) return 1e30f;
        for (std::size_t k = 0; k < values.size(); ++k) {
            largest = std::max(largest, std::abs(found->second[k] - values[k]));
            magnitude = std::max(magnitude, std::abs(values[k]));
        }
    }
    return largest / magnitude;
}

// Values that Generate Strand Data stores while the hair object follows another object are those that it stores while
// the hair object follows the mesh: they stay so as both objects move over keyed frames, in the viewport's share and
// the render, after the scene is saved and opened again, and once the lock is switched off.
TEST_F(GrownHairFollowTest, StoredStrandDataIsAsWhileTheHairObjectFollowsItsMesh) {
    using G = GenerateStrandDataModifier;
    using Method = Quorvel::Plumara::GuideDataGenerator::GenerationMethod;
    placed_->SetMg(Placements[2].second);
    // Where the strands stand in the world, which the keys move, and on their mesh, which they do not.
    shape_ = [](Testing::Groom& groom) {
        for (const Method method : {Method::WorldSpacePosition, Method::ObjectSpacePosition}) {
            BaseObject* generator = groom.Add(PluginId::GenerateStrandDataModifier);
            generator->SetParameter(
                G::Target, static_cast<int>(Quorvel::Plumara::GuideDataGenerator::TargetData::NewStrandDataChannel));
            generator->SetParameter(G::NewChannelName, String(method == Method::WorldSpacePosition ? "world" : "own"));
            generator->SetParameter(G::SampleValueCount, 3);
            generator->SetParameter(G::Method, static_cast<int>(method));
            generator->SetParameter(G::UseTargetRange, false);
        }
    };
    Testing::Groom reference = Grow(0.5);
    reference.hair->SetName("reference");
    Testing::Groom groom = Grow(0.5);
    groom.hair->SetName("followed");
    AddFollower(groom);
    // The lock is set before the values are stored.
    for (const Testing::Groom* stored : {&reference, &groom})
        for (const int generator : {2, 3}) Testing::Edit((*stored)[generator], G::StoreValues, true);
    const auto expectAsReference = [&](const std::string& when) {
        const auto published = [](const char* name) {
            return GetStrandChannelsById(Testing::GetPublishedHair(Doc().SearchObject(String(name))));
        };
        EXPECT_LE(GetRelativeChannelGap(published("reference"), published("followed")), 1e-5f) << when;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const auto rendered = [&](const char* name) {
                return GetStrandChannelsById(Testing::GetPublishedHair(clone.SearchObject(String(name))));
            };
            EXPECT_LE(GetRelativeChannelGap(rendered("reference"), rendered("followed")), 1e-5f) << when;
            return true;
        }));
    };
    expectAsReference("stored");

    for (BaseObject* moved : {static_cast<BaseObject*>(placed_), static_cast<BaseObject*>(other_)}) {
        const Vector position = moved->GetMg().off;
        ASSERT_TRUE(Host::SetAnimation(*moved, DescID(ID_BASEOBJECT_REL_POSITION),
                                       {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(9, -4, 6)}}));
    }
    for (const int frame : {0, 6, 10}) {
        Doc().SetTime(BaseTime(frame, 30));
        Evaluate();
        expectAsReference("frame " + std::to_string(frame));
    }

    const Filename scene = folder_.File("stored values.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    ASSERT_TRUE(Host::OpenDocument(scene));
    Evaluate();
    expectAsReference("reopened");
    Testing::Edit(Doc().SearchObject(String("followed"))->GetDownLast(), GroundStrandsBase::Ungrounded, true);
    expectAsReference("the lock switched off");
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Edit Guides' Push Away pushes guides that a strong gravity folds into their mesh off it where it stands, as while the
// hair object follows the mesh, whichever object the hair object follows: the push is made where the edit is replayed,
// by a Distance in the mesh's units. The other object stands turned and moved, evenly scaled, at the mesh's scale and
// at another, so that the gravity folds the guides alike.
TEST_F(GrownHairFollowTest, EditGuidesPushesGuidesOffTheirMeshAsWhileTheHairObjectFollowsIt) {
    BaseObject* ball = AddObject(Osphere);
    ball->SetParameter(PRIM_SPHERE_RAD, 10.0);
    for (const auto& [scale, followedScale] : {std::pair(1.0, 1.0), {7.3, 7.3}, {1.0, 2.0}, {7.3, 0.5}}) {
        ball->SetMg(Turned * MatrixScale(Vector(scale)));
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(followedScale)));
        SCOPED_TRACE("the mesh at scale " + std::to_string(scale) + ", the followed object at " +
                     std::to_string(followedScale));
        const auto push = [&](const char* name, bool follows) {
            Testing::Groom groom = Testing::AddGroom(ball, {PluginId::GuidesFromMeshModifier});
            groom.hair->SetName(name);
            groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
            groom[0]->SetParameter(GuidesFromMeshModifier::Length, 15.0);
            groom.Add(PluginId::GravityModifier)->SetParameter(GravityModifier::Force, 20.0);
            BaseObject* editor = groom.Add(PluginId::EditGuidesModifier);
            editor->SetParameter(EditGuidesModifier::PushAwayDistance, 1.0);
            Evaluate();
            if (follows) AddFollower(groom);
            const auto edited = [&] {
                return GetInWorld(Testing::GetPlugHair(editor, PlugId::OutputStrands), groom.hair->GetMg());
            };
            const StrandsById before = edited();
            Testing::Press(editor, EditGuidesModifier::PushAwayButton);
            Evaluate();
            const StrandsById pushed = edited();
            EXPECT_GT(GetLargestMove(before, pushed), 1.0f) << name << ": nothing was pushed";
            return pushed;
        };
        const StrandsById expected = push("reference", false);
        EXPECT_LT(GetLargestMove(push("followed", true), expected), Tolerance());
        for (const char* name : {"reference", "followed"}) std::ignore = Doc().SearchObject(String(name))->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The guides that a drag across the middle of the strip leaves, in the world, seen from its front whichever object
/// the hair object follows, or with `onSurface` from above it onto the strip; `tip` is how far the guides reach along
/// the strip's normal, and `step` how far the cursor goes on each of the drag's ten steps, in pixels.
StrandsById Stroke(const Testing::Groom& groom, const BaseObject* mesh, float tip, bool onSurface = false,
                   const Vector& step = Vector(6, 0, 0)) {
    BaseDocument& doc = *GetActiveDocument();
    doc.SetActiveObject(groom[1]);
    Testing::Press(groom[1], EditGuidesModifier::BrushModeButton);
    doc.SetAction(PluginId::EditGuidesBrushTool);
    BaseDraw& view = Host::GetViewport();
    view.SetSize(400, 300);
    const Vector middle = mesh->GetMg() * (onSurface ? Vector(10, 0, 3) : Vector(10, 0.5 * tip, 0));
    view.LookAt(
        middle + mesh->GetMg().TransformVector(onSurface ? Vector(0, 2 * tip, -2 * tip) : Vector(0, 0, -3 * tip)),
        middle);
    const Vector start = view.WS(middle);
    Host::MouseGesture gesture;
    for (int i = 0; i <= 10; ++i) gesture.path.push_back({start.x + step.x * i, start.y + step.y * i});
    // Control puts the brush on the surface.
    if (onSurface) gesture.qualifiers = QCTRL;
    EXPECT_TRUE(Host::DragMouse(gesture));
    doc.SetAction(0);
    Evaluate();
    return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
}

/// The guides of the groom's Edit Guides, in the world, before and after the host's `tool` drags the first `count` of
/// them by their roots through the matrices that `path` makes of the modifier's matrix for steps 1 to 5.
std::pair<StrandsById, StrandsById> DragSelectedRoots(const Testing::Groom& groom, int count, int tool,
                                                      const std::function<Matrix(const Matrix&, int)>& path) {
    BaseDocument& doc = *GetActiveDocument();
    const auto edited = [&] {
        return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
    };
    doc.SetActiveObject(groom[1]);
    auto& edit = dynamic_cast<EditGuidesModifier&>(*PlModifier::FromObject(groom[1]));
    std::vector<bool> selection(Testing::GetPlugHair(groom[1], PlugId::OutputStrands)->GetStrandCount(), false);
    for (int i = 0; i < count; ++i) selection[i] = true;
    edit.SetStrandSelection(selection);
    Evaluate();
    Testing::Edit(groom[1], EditGuidesModifier::EditingMode, 1);
    doc.SetAction(tool);
    Evaluate();
    const StrandsById before = edited();
    const Matrix start = groom[1]->GetMg();
    std::vector<Matrix> matrices;
    for (int i = 1; i <= 5; ++i) matrices.push_back(path(start, i));
    EXPECT_TRUE(Host::DragObject(*groom[1], matrices));
    Evaluate();
    doc.SetAction(0);
    Evaluate();
    return {before, edited()};
}

// The same drag combs the guides as far and mirrors them through the same plane whichever object the hair object
// follows: the drag is measured in the world, and a mirror in the hair object's space is one through the origin of
// the mesh that the edits are replayed on, along its axes, as Symmetry's is. The followed object stands moved and
// turned at the mesh's scale and at another; the strip is centred on its origin, so that the mirror meets guides. The
// stroke is undone and drawn again, and the last one is saved and opened again.
TEST_F(GrownHairFollowTest, ABrushStrokeCombsAndMirrorsAsWhileTheHairObjectFollowsItsMesh) {
    using Brush = Quorvel::Plumara::Brushes::Parameters;
    for (Vector& point : placed_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
    placed_->Message(MSG_UPDATE);
    const auto grow = [&](const char* name, int brush) {
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom.hair->SetName(name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[1]->SetParameter(EditGuidesModifier::BrushType, brush);
        groom[1]->SetParameter(EditGuidesModifier::BrushSize, 20);
        Evaluate();
        return groom;
    };
    const auto edited = [](const Testing::Groom& groom) {
        return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
    };
    const std::pair<const char*, Vector> followedScales[] = {{"the mesh's scale", Vector(0)}, {"scale 2", Vector(2)}};
    const std::pair<const char*, std::pair<int, bool>> mirrors[] = {
        {"no mirror", {3, false}}, {"mirrored in the world", {0, true}}, {"mirrored in the object", {0, false}}};
    StrandsById lastStroke;
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        for (const int brush : {Brush::Move, Brush::Grab}) {
            for (const auto& [mirrorName, mirror] : mirrors) {
                Testing::Groom reference = grow("reference", brush);
                const float tip = Testing::GetPlugHair(reference[0], PlugId::OutputGuides)
                                      ->GetStrandPoints(0, IHair::Object)
                                      .back()
                                      .y();
                const auto setMirror = [axis = mirror.first, inWorld = mirror.second](const Testing::Groom& groom) {
                    Testing::Edit(groom[1], EditGuidesModifier::MirrorAxis, axis);
                    Testing::Edit(groom[1], EditGuidesModifier::MirrorPlane, inWorld);
                };
                setMirror(reference);
                const StrandsById before = edited(reference);
                const StrandsById expected = Stroke(reference, placed_, tip);
                ASSERT_GT(GetLargestMove(before, expected), 0.5 * scale);
                std::ignore = reference.hair->Remove();
                for (const auto& [scaleName, followedScale] : followedScales) {
                    const std::string name = std::string(mirrorName) + ", brush " + std::to_string(brush) +
                                             ", the mesh at scale " + std::to_string(scale) +
                                             ", the followed object at " + scaleName;
                    SCOPED_TRACE(name);
                    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                                  MatrixScale(followedScale == Vector(0) ? Vector(scale) : followedScale));
                    Testing::Groom groom = grow("followed", brush);
                    setMirror(groom);
                    AddFollower(groom);
                    ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
                    const StrandsById stroked = Stroke(groom, placed_, tip);
                    EXPECT_LT(GetLargestMove(expected, stroked), Tolerance() * scale) << "the stroke";
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    EXPECT_LT(GetLargestMove(before, edited(groom)), Tolerance() * scale) << "undone";
                    lastStroke = Stroke(groom, placed_, tip);
                    EXPECT_LT(GetLargestMove(expected, lastStroke), Tolerance() * scale) << "drawn again";
                    // The last groom stays for the scene to be saved.
                    const bool isLast = scale == 7.3 && brush == Brush::Grab && mirror == std::pair(0, false) &&
                                        followedScale == Vector(2);
                    if (!isLast) std::ignore = groom.hair->Remove();
                }
            }
        }
    }

    ExpectReopenedAs(lastStroke, folder_.File("mirrored stroke.c4d"));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Operators that take lengths take them in the hair object's units, which are those of the object that it follows:
// one of another scale than the mesh shapes the hair by its scale. Where that object stands and how it turns change
// nothing: two grooms that follow it at two places, keyed across frames and saved and opened again, are one groom, and
// each shows in the viewport the strands of its render. Gravity weighs its force against each segment's direction, so
// it droops the hair as the groom that follows its mesh at any scale of the followed object. Unevenly scaled, the
// followed object stretches the shapes along its own axes; the viewport still shows the render's strands.
TEST_F(GrownHairFollowTest, OperatorsShapeTheHairInTheUnitsOfTheFollowedObjectWhereverItStands) {
    const int types[] = {PluginId::CurlModifier, PluginId::FrizzModifier, PluginId::GravityModifier,
                         PluginId::PropagationModifier, PluginId::MultiplierModifier};
    const Matrix firstPlace = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9);
    const Matrix secondPlace = MatrixMove(Vector(40, -25, 13)) * MatrixRotX(-0.7) * MatrixRotY(2.1);
    placed_->SetMg(Turned);
    BaseObject* second = Testing::AddQuadStrip(2);
    second->SetName("another");
    for (const Vector scale : {Vector(7.3), Vector(7.3, 3, 5)}) {
        const bool isEven = scale.x == scale.z;
        other_->SetMg(firstPlace * MatrixScale(scale));
        second->SetMg(secondPlace * MatrixScale(scale));
        for (const int type : types) {
            SCOPED_TRACE(GetObjectName(type).Utf8() + (isEven ? " at scale 7.3" : " scaled unevenly"));
            const auto grow = [&](const char* name, const BaseObject* followed) {
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName(name);
                groom.Add(type, placed_);
                Evaluate();
                groom.AddFollower(followed);
                return groom;
            };
            Testing::Groom reference = Grow(0.5);
            reference.hair->SetName("reference");
            reference.Add(type, placed_);
            grow("first", other_);
            grow("second", second);
            const auto expectOneGroom = [&](const std::string& when) {
                const Placed first = GetPlaced("first"), atSecond = GetPlaced("second");
                ASSERT_GT(first.rendered.size(), std::size_t(RenderCount / 2)) << when;
                EXPECT_LT(GetLargestMove(first.shown, first.rendered), Tolerance()) << when << ": the first viewport";
                EXPECT_LT(GetLargestMove(atSecond.shown, atSecond.rendered), Tolerance())
                    << when << ": the second viewport";
                if (!isEven) return;
                EXPECT_LT(GetLargestMove(first.rendered, atSecond.rendered), Tolerance()) << when;
                if (type == PluginId::GravityModifier) {
                    EXPECT_LT(GetLargestMove(GetPlaced("reference").rendered, first.rendered), Tolerance()) << when;
                }
            };
            expectOneGroom("placed");

            // Both followed objects move on keys by the same offsets.
            for (BaseObject* followed : {static_cast<BaseObject*>(other_), second}) {
                const Vector position = followed->GetRelPos();
                ASSERT_TRUE(Host::SetAnimation(
                    *followed, DescID(ID_BASEOBJECT_REL_POSITION),
                    {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(12.1, -3, 4)}}));
            }
            for (const int frame : {0, 4, 10}) {
                Doc().SetTime(BaseTime(frame, 30));
                Evaluate();
                expectOneGroom("frame " + std::to_string(frame));
            }
            const Filename scene = folder_.File(GetObjectName(type).Utf8() + std::to_string(scale.z) + ".c4d");
            ASSERT_TRUE(SaveDocument(&Doc(), scene));
            ASSERT_TRUE(Host::OpenDocument(scene));
            Doc().SetTime(BaseTime(4, 30));
            Evaluate();
            expectOneGroom("reopened at frame 4");

            placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
            other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
            second = Doc().SearchObject(String("another"));
            ASSERT_TRUE(placed_ && other_ && second);
            while (BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject))
                std::ignore = hairObject->Remove();
            for (BaseObject* followed : {static_cast<BaseObject*>(other_), second})
                ASSERT_TRUE(Host::SetAnimation(*followed, DescID(ID_BASEOBJECT_REL_POSITION), {}));
            Doc().SetTime(BaseTime(0, 30));
            other_->SetMg(firstPlace * MatrixScale(scale));
            second->SetMg(secondPlace * MatrixScale(scale));
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Edit Guides pushes the guides off their mesh where it stands, by its button and after a stroke, whichever object the
// hair object follows: the followed object stands moved and turned at the mesh's scale.
TEST_F(GrownHairFollowTest, EditGuidesPushesTheGuidesOffTheirMeshWhereItStands) {
    const auto edited = [](const Testing::Groom& groom) {
        return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
    };
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) * MatrixScale(Vector(scale)));
        for (const bool byStroke : {false, true}) {
            SCOPED_TRACE(std::string(byStroke ? "after a stroke" : "by the button") + " at scale " +
                         std::to_string(scale));
            const auto push = [&](const char* name, bool follows) {
                Testing::Groom groom =
                    Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
                groom.hair->SetName(name);
                groom[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
                groom[1]->SetParameter(EditGuidesModifier::PushAwayDistance, 20.0);
                Evaluate();
                const float tip =
                    Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
                if (follows) AddFollower(groom);
                // The stroke bends the guides towards the mesh, where a push has work to do.
                Testing::Edit(groom[1], EditGuidesModifier::AutoPushAway, byStroke);
                const StrandsById stroked = Stroke(groom, placed_, tip);
                if (!byStroke) {
                    Doc().SetActiveObject(groom[1]);
                    Testing::Press(groom[1], EditGuidesModifier::PushAwayButton);
                }
                const StrandsById pushed = edited(groom);
                if (!byStroke) {
                    EXPECT_GT(GetLargestMove(stroked, pushed), 0.1 * scale) << name << " was not pushed";
                }
                std::ignore = groom.hair->Remove();
                return pushed;
            };
            const StrandsById expected = push("reference", false);
            EXPECT_LT(GetLargestMove(expected, push("followed", true)), Tolerance() * scale);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// The host's move tool slides the selected roots over their mesh where it stands, whichever object the hair object
// follows: the followed object stands moved and turned at the mesh's scale and at another.
TEST_F(GrownHairFollowTest, SelectedRootsSlideOverTheirMeshWhereItStands) {
    constexpr int MoveTool = 200000088;
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto slide = [&](const char* name, bool follows) {
            Testing::Groom groom =
                Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
            groom.hair->SetName(name);
            groom[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
            Evaluate();
            if (follows) AddFollower(groom);
            const Vector along = placed_->GetMg().TransformVector(Vector(0.04, 0.5, 0));
            const auto [before, slid] = DragSelectedRoots(
                groom, 4, MoveTool, [&](const Matrix& start, int i) { return MatrixMove(along * i) * start; });
            EXPECT_GT(GetLargestMove(before, slid), 0.05 * scale) << name << " did not slide";
            std::ignore = groom.hair->Remove();
            return slid;
        };
        const StrandsById expected = slide("reference", false);
        for (const double followedScale : {scale, 2.0}) {
            SCOPED_TRACE("the followed object at scale " + std::to_string(followedScale));
            other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                          MatrixScale(Vector(followedScale)));
            EXPECT_LT(GetLargestMove(expected, slide("followed", true)), Tolerance() * scale);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// A brush on the surface lies on the mesh where it stands under the cursor, whichever object the hair object follows,
// and combs the guides there as it does while the hair object follows the mesh.
TEST_F(GrownHairFollowTest, ABrushOnTheSurfaceLiesOnTheMeshWhereItStands) {
    for (Vector& point : placed_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
    placed_->Message(MSG_UPDATE);
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        const auto stroke = [&](const char* name, std::optional<double> followedScale) {
            Testing::Groom groom =
                Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
            groom.hair->SetName(name);
            groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
            groom[1]->SetParameter(EditGuidesModifier::BrushSize, 40);
            Evaluate();
            const float tip =
                Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
            if (followedScale) {
                other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                              MatrixScale(Vector(*followedScale)));
                AddFollower(groom);
            }
            const StrandsById before =
                GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
            const StrandsById stroked = Stroke(groom, placed_, tip, true);
            EXPECT_GT(GetLargestMove(before, stroked), 0.1 * scale) << name << " was not combed";
            std::ignore = groom.hair->Remove();
            return stroked;
        };
        const StrandsById expected = stroke("reference", std::nullopt);
        for (const double followedScale : {scale, 2.0}) {
            SCOPED_TRACE("the mesh at scale " + std::to_string(scale) + ", the followed object at " +
                         std::to_string(followedScale));
            EXPECT_LT(GetLargestMove(expected, stroke("followed", followedScale)), Tolerance() * scale);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Rotate, Grow and Shrink under a Max Length, and Cut, mirrored in the object, and the host's tools that turn and scale
// the selected roots over their mesh, edit the guides as while the hair object follows the mesh: the followed object
// stands moved and turned at the mesh's scale, so that the box of the selected roots lies along other axes in the hair
// object's space.
TEST_F(GrownHairFollowTest, OtherBrushesAndTheRootToolsEditAsWhileTheHairObjectFollowsItsMesh) {
    using Brush = Quorvel::Plumara::Brushes::Parameters;
    for (Vector& point : placed_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
    placed_->Message(MSG_UPDATE);
    constexpr double Scale = 7.3;
    placed_->SetMg(Turned * MatrixScale(Vector(Scale)));
    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) * MatrixScale(Vector(Scale)));
    const auto grow = [&](const char* name, bool follows, int brush = Brush::Move) {
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom.hair->SetName(name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[1]->SetParameter(EditGuidesModifier::BrushType, brush);
        groom[1]->SetParameter(EditGuidesModifier::BrushSize, 20);
        Evaluate();
        if (follows) AddFollower(groom);
        return groom;
    };
    const auto edited = [](const Testing::Groom& groom) {
        return GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
    };

    // Grow and Shrink takes a drag up the screen, the others one across it.
    const std::pair<int, Vector> brushes[] = {
        {Brush::Rotate, Vector(6, 0, 0)}, {Brush::GrowShrink, Vector(0, -6, 0)}, {Brush::Cut, Vector(6, 0, 0)}};
    for (const auto& entry : brushes) {
        // Named apart from the pair, for the lambda to take them.
        const int brush = entry.first;
        const Vector step = entry.second;
        SCOPED_TRACE("brush " + std::to_string(brush));
        const auto stroke = [&](const char* name, bool follows) {
            Testing::Groom groom = grow(name, false, brush);
            // The guides' length along the strip's normal, read before the hair object follows another object.
            const float tip =
                Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
            if (follows) AddFollower(groom);
            if (brush == Brush::GrowShrink) Testing::Edit(groom[1], EditGuidesModifier::LengthUpperLimit, 1.05 * tip);
            Testing::Edit(groom[1], EditGuidesModifier::MirrorAxis, 0);
            Testing::Edit(groom[1], EditGuidesModifier::MirrorPlane, false);
            const StrandsById before = edited(groom);
            const StrandsById stroked = Stroke(groom, placed_, tip, false, step);
            EXPECT_GT(GetLargestMove(before, stroked), 0.1 * Scale) << name << " was not edited";
            std::ignore = groom.hair->Remove();
            return stroked;
        };
        const StrandsById expected = stroke("reference", false);
        EXPECT_LT(GetLargestMove(expected, stroke("followed", true)), Tolerance() * Scale);
    }

    const auto turn = [](const Matrix& start, int i) {
        return MatrixMove(start.off) * MatrixRotY(0.1 * i) * MatrixRotX(0.05 * i) * MatrixMove(-start.off) * start;
    };
    const auto scale = [](const Matrix& start, int i) {
        return MatrixMove(start.off) * MatrixScale(Vector(1 + 0.2 * i)) * MatrixMove(-start.off) * start;
    };
    const std::tuple<const char*, int, std::function<Matrix(const Matrix&, int)>> tools[] = {
        {"the rotate tool", ID_MODELING_ROTATE, turn}, {"the scale tool", ID_MODELING_SCALE, scale}};
    for (const auto& entry : tools) {
        const int tool = std::get<1>(entry);
        const std::function<Matrix(const Matrix&, int)>& path = std::get<2>(entry);
        SCOPED_TRACE(std::get<0>(entry));
        const auto transform = [&](const char* name, bool follows) {
            Testing::Groom groom = grow(name, follows);
            const auto [before, moved] = DragSelectedRoots(groom, 6, tool, path);
            EXPECT_GT(GetLargestMove(before, moved), 0.05 * Scale) << name << " did not move";
            std::ignore = groom.hair->Remove();
            return moved;
        };
        const StrandsById expected = transform("reference", false);
        EXPECT_LT(GetLargestMove(expected, transform("followed", true)), Tolerance() * Scale);
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Create Clumps makes the clumps that it makes while the hair object follows the mesh whichever object the hair object
// follows: random clumps, clumps from guides and clumps of the strands selected in the clump-hairs mode, some of which
// are deleted again, with the lock set before the clumps are made and after, the followed object moved and turned at
// the mesh's scale, and again after a save and a reopen.
TEST_F(GrownHairFollowTest, ClumpsMadeWhileTheHairObjectFollowsAnotherStandAsWhileItFollowsItsMesh) {
    enum class Made { AtRandom, FromGuides, FromExternal, OfSelected, OfSelectedMultiplied };
    const std::pair<Made, const char*> ways[] = {{Made::AtRandom, "random clumps"},
                                                 {Made::FromGuides, "clumps from guides"},
                                                 {Made::FromExternal, "clumps from the strands of another hair object"},
                                                 {Made::OfSelected, "selected"},
                                                 {Made::OfSelectedMultiplied, "selected of multiplied strands"}};
    for (const double scale : {1.0, 7.3}) {
        for (const auto& way : ways) {
            // Named apart from the pair, for clang to capture them.
            const Made made = way.first;
            const char* const label = way.second;
            for (const bool isLockedFirst : {true, false}) {
                placed_->SetMg(Turned * MatrixScale(Vector(scale)));
                other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(scale)));
                const std::string when = std::string(label) + (isLockedFirst ? ", locked first" : ", locked after") +
                                         " at scale " + std::to_string(scale);
                SCOPED_TRACE(when);
                // Strands of a hair object of their own that follows the mesh, for clumps made from them.
                Testing::Groom leaders = Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier});
                leaders.hair->SetName("leaders");
                leaders[0]->SetParameter(GuidesFromMeshModifier::Count, 6);
                leaders[0]->SetParameter(GuidesFromMeshModifier::Seed, 7);
                Evaluate();
                const auto clump = [&](const char* name, bool follows) {
                    Testing::Groom groom = Grow(0.5);
                    groom.hair->SetName(name);
                    // Strands grown from other strands are recorded by their points rather than on the mesh.
                    if (made == Made::OfSelectedMultiplied) groom.Add(PluginId::MultiplierModifier);
                    BaseObject* clumps = groom.Add(PluginId::ClumpModifier, placed_);
                    clumps->SetParameter(ClumpModifier::CreateMethod,
                                         made == Made::FromGuides     ? Quorvel::Plumara::Clumper::FromGuides
                                         : made == Made::FromExternal ? Quorvel::Plumara::Clumper::FromExternalStrands
                                                                      : Quorvel::Plumara::Clumper::AtRandom);
                    if (made == Made::FromExternal)
                        clumps->SetParameter(ClumpModifier::ExternalStrands, BaseLink(leaders.hair));
                    clumps->SetParameter(ClumpModifier::RandomClumpCount, 4);
                    Evaluate();
                    // Selects the first of the strands, by their share, in the clump-hairs mode.
                    const auto select = [&](std::size_t share) {
                        Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::ClumpHairs));
                        std::vector<Quorvel::Plumara::StrandId> ids =
                            Testing::GetPlugHair(clumps, PlugId::InputStrands)->GetStrandIds();
                        ids.resize(ids.size() / share);
                        static_cast<ClumpModifier*>(PlModifier::FromObject(clumps))->SetSelectorStrandIds(ids, true);
                    };
                    if (follows && isLockedFirst) AddFollower(groom);
                    if (made >= Made::OfSelected) select(2);
                    Testing::Press(clumps, ClumpModifier::CreateClumpsButton);
                    if (follows && !isLockedFirst) AddFollower(groom);
                    // The tools then take the clumps off a quarter of the strands again.
                    if (made >= Made::OfSelected) {
                        select(4);
                        ASSERT_TRUE(
                            static_cast<ClumpModifier*>(PlModifier::FromObject(clumps))->DeleteClumpsCommand(&Doc()));
                        Evaluate();
                    }
                };
                clump("reference", false);
                clump("followed", true);
                const auto expectAsReference = [&](const std::string& at) {
                    const Placed expected = GetPlaced("reference"), placed = GetPlaced("followed");
                    ASSERT_GT(placed.rendered.size(), std::size_t(RenderCount / 2)) << at;
                    EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), Tolerance()) << at << ": the render";
                    EXPECT_LT(GetLargestMove(expected.shown, placed.shown), Tolerance()) << at << ": the viewport";
                };
                expectAsReference("made");
                EXPECT_THAT(TakeConsole(), IsEmpty()) << "made";

                const Filename scene = folder_.File("clumps.c4d");
                ASSERT_TRUE(SaveDocument(&Doc(), scene));
                ASSERT_TRUE(Host::OpenDocument(scene));
                Evaluate();
                // The reopened clumps may be evaluated before the hair object that they are made from, which warns.
                if (made == Made::FromExternal) TakeConsole();
                expectAsReference("reopened");

                placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                ASSERT_TRUE(placed_ && other_);
                while (BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject))
                    std::ignore = hairObject->Remove();
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The lengths along their points of the strands of `after` that stand elsewhere than in `before`.
std::vector<float> GetLengthsOfMoved(const StrandsById& before, const StrandsById& after) {
    std::vector<float> lengths;
    for (const auto& [id, points] : after) {
        if (GetLargestMove({{id, points}}, before) < 1e-3f) continue;
        float length = 0;
        for (std::size_t point = 1; point < points.size(); ++point)
            length += Distance(points[point - 1], points[point]);
        lengths.push_back(length);
    }
    return lengths;
}

// Grow and Shrink stops at the Maximum Length as it grows the guides and at the Minimum Length as it shrinks them, in
// the hair object's units, whichever object the hair object follows: one at the mesh's scale takes the limits as they
// are, one at another scale takes them in its own units, and a save and a reopen keep the edit. The mesh stands at
// scale 1 and 7.3, turned and moved, and the followed object turned and moved elsewhere.
TEST_F(GrownHairFollowTest, GrowAndShrinkStopsAtTheLengthLimitsInTheHairObjectsUnits) {
    using Brush = Quorvel::Plumara::Brushes::Parameters;
    for (Vector& point : placed_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
    placed_->Message(MSG_UPDATE);
    // Drags down the screen, from the strip's front, grow the guides; drags up shrink them.
    const std::tuple<const char*, int, double, Vector> limits[] = {
        {"Maximum Length", EditGuidesModifier::LengthUpperLimit, 1.05, Vector(0, 6, 0)},
        {"Minimum Length", EditGuidesModifier::LengthLowerLimit, 0.9, Vector(0, -6, 0)}};
    StrandsById lastStroke, before;
    float tip = 0;
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        for (const auto& entry : limits) {
            const int limit = std::get<1>(entry);
            const double share = std::get<2>(entry);
            const Vector step = std::get<3>(entry);
            // `followedScale` 0 for the groom that follows its mesh.
            const auto stroke = [&](const char* name, double followedScale) {
                Testing::Groom groom =
                    Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
                groom.hair->SetName(name);
                groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
                groom[1]->SetParameter(EditGuidesModifier::BrushType, Brush::GrowShrink);
                groom[1]->SetParameter(EditGuidesModifier::BrushSize, 20);
                Evaluate();
                tip =
                    Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
                // The limit in the hair object's units: the mesh's, or the followed object's.
                double units = 1;
                if (followedScale > 0) {
                    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                                  MatrixScale(Vector(followedScale)));
                    AddFollower(groom);
                    units = scale / followedScale;
                }
                Testing::Edit(groom[1], limit, share * tip * units);
                before = GetInWorld(Testing::GetPlugHair(groom[1], PlugId::OutputStrands), groom.hair->GetMg());
                const StrandsById stroked = Stroke(groom, placed_, tip, false, step);
                EXPECT_GT(GetLargestMove(before, stroked), 0.05 * scale * tip) << name << " was not edited";
                return stroked;
            };
            const StrandsById expected = stroke("reference", 0);
            // The limit holds every guide that the stroke reached, and the stroke stops some within a step of it.
            const std::vector<float> lengths = GetLengthsOfMoved(before, expected);
            ASSERT_FALSE(lengths.empty());
            const auto [shortest, longest] = std::ranges::minmax(lengths);
            const float limited = static_cast<float>(share * scale) * tip;
            if (share > 1) {
                EXPECT_LT(longest, limited * 1.001f);
                EXPECT_GT(longest, limited * 0.95f);
            } else {
                EXPECT_GT(shortest, limited * 0.999f);
                EXPECT_LT(shortest, limited * 1.05f);
            }
            std::ignore = Doc().SearchObject(String("reference"))->Remove();
            for (const double followedScale : {scale, 2.0}) {
                SCOPED_TRACE(std::string(std::get<0>(entry)) + ", the mesh at scale " + std::to_string(scale) +
                             ", the followed object at " + std::to_string(followedScale));
                lastStroke = stroke("followed", followedScale);
                EXPECT_LT(GetLargestMove(expected, lastStroke), Tolerance() * scale);
                const bool isLast =
                    scale == 7.3 && limit == EditGuidesModifier::LengthLowerLimit && followedScale == 2.0;
                if (!isLast) std::ignore = Doc().SearchObject(String("followed"))->Remove();
            }
        }
    }

    ExpectReopenedAs(lastStroke, folder_.File("limited stroke.c4d"));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// The Select Strands brush of Create Clumps picks the strands and the clumps under the cursor where they stand, in the
// clump-hairs mode and the clumps mode, whichever object the hair object follows; clumps made of the picked strands
// stand as while the hair object follows the mesh. The mesh stands turned and moved at scale 1 and 7.3, the followed
// object elsewhere at the mesh's scale and at another; the selection stays after a save and a reopen.
TEST_F(GrownHairFollowTest, TheClumpBrushesPickTheStrandsWhereTheyStandWhicheverObjectTheHairObjectFollows) {
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        for (const auto mode : {ClumpModifier::ClumpHairs, ClumpModifier::Clumps}) {
            // What is selected: the ids of the strands in the clump-hairs mode, of whose input a share shows until
            // there are clumps, and the clumps in the clumps mode.
            const auto getPicked = [&](BaseObject* clumps) {
                const std::vector<bool> bits =
                    static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps)).GetSubSelection();
                const std::vector<Quorvel::Plumara::StrandId> ids =
                    Testing::GetPlugHair(clumps, PlugId::InputStrands)->GetStrandIds();
                std::vector<unsigned> picked;
                for (std::size_t i = 0; i < bits.size(); ++i)
                    if (bits[i]) picked.push_back(mode == ClumpModifier::ClumpHairs ? ids.at(i) : unsigned(i));
                return picked;
            };
            // `followedScale` 0 for the groom that follows its mesh.
            const auto pick = [&](const char* name, double followedScale) {
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName(name);
                BaseObject* clumps = groom.Add(PluginId::ClumpModifier, placed_);
                clumps->SetParameter(ClumpModifier::RandomClumpCount, 12);
                Evaluate();
                // The guides' length along the strip's normal, read before the hair object follows another object.
                const float tip =
                    Testing::GetPlugHair(groom[0], PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).back().y();
                if (followedScale > 0) {
                    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                                  MatrixScale(Vector(followedScale)));
                    AddFollower(groom);
                }
                if (mode == ClumpModifier::Clumps) Testing::Press(clumps, ClumpModifier::CreateClumpsButton);
                Doc().SetActiveObject(clumps);
                Testing::Edit(clumps, ClumpModifier::Mode, int(mode));
                Doc().SetAction(PluginId::EditGuidesSelectStrandsTool);
                // From the front of the strip, a drag across the middle of its strands.
                BaseDraw& view = Host::GetViewport();
                view.SetSize(400, 300);
                const Vector middle = placed_->GetMg() * Vector(1, 0.5 * tip, 0.5);
                view.LookAt(middle + placed_->GetMg().TransformVector(Vector(0, 0, -3 * tip)), middle);
                const Vector start = view.WS(middle);
                Host::MouseGesture gesture;
                for (int step = 0; step <= 10; ++step) gesture.path.push_back({start.x - 30 + 6 * step, start.y});
                EXPECT_TRUE(Host::DragMouse(gesture));
                Doc().SetAction(0);
                Evaluate();
                const std::vector<unsigned> picked = getPicked(clumps);
                // Clumps of the picked strands.
                if (mode == ClumpModifier::ClumpHairs) Testing::Press(clumps, ClumpModifier::CreateClumpsButton);
                return picked;
            };
            const std::vector<unsigned> expected = pick("reference", 0);
            ASSERT_GT(expected.size(), 0u);
            ASSERT_LT(expected.size(), mode == ClumpModifier::ClumpHairs ? std::size_t(RenderCount / 2) : 12u);
            for (const double followedScale : {scale, 2.0}) {
                const std::string when = std::string(mode == ClumpModifier::Clumps ? "clumps" : "clump hairs") +
                                         ", the mesh at scale " + std::to_string(scale) + ", the followed object at " +
                                         std::to_string(followedScale);
                SCOPED_TRACE(when);
                EXPECT_EQ(pick("followed", followedScale), expected);
                const Placed expectedPlace = GetPlaced("reference"), placed = GetPlaced("followed");
                EXPECT_LT(GetLargestMove(expectedPlace.rendered, placed.rendered), Tolerance()) << "the render";
                EXPECT_LT(GetLargestMove(expectedPlace.shown, placed.shown), Tolerance()) << "the viewport";

                const Filename scene = folder_.File("picked.c4d");
                ASSERT_TRUE(SaveDocument(&Doc(), scene));
                ASSERT_TRUE(Host::OpenDocument(scene));
                Evaluate();
                placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                ASSERT_TRUE(placed_ && other_);
                // The follower ends the stack, after the clumps.
                BaseObject* reopened = Doc().SearchObject(String("followed"))->GetDownLast()->GetPred();
                ASSERT_EQ(reopened->GetType(), PluginId::ClumpModifier);
                EXPECT_EQ(getPicked(reopened), expected) << "reopened";
                std::ignore = Doc().SearchObject(String("followed"))->Remove();
            }
            std::ignore = Doc().SearchObject(String("reference"))->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Generate Strand Data measures distances to another hair object's mesh where that mesh stands, whichever object the
// measuring hair object follows, and whether the hair object that makes the mesh of its strands follows its own mesh
// or another object. The meshes stand turned and moved at scale 1 and 7.3, and the followed object elsewhere at theirs.
TEST_F(GrownHairFollowTest, GeneratedStrandDataMeasuresAnotherHairObjectsMeshWhereItStands) {
    using G = GenerateStrandDataModifier;
    using Method = Quorvel::Plumara::GuideDataGenerator::GenerationMethod;
    BaseObject* ball = AddObject(Osphere);
    ball->SetName("ball");
    ball->SetParameter(PRIM_SPHERE_RAD, 20.0);
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        ball->SetMg(Turned * MatrixScale(Vector(scale)) * MatrixMove(Vector(1, 15, 0.5)));
        // At the meshes' scale, so that the ribbons are as wide in the hair object's units.
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) * MatrixScale(Vector(scale)));
        // `sourceFollows` has the hair object of the mesh follow another object, `follows` the measuring one.
        const auto measure = [&](bool sourceFollows, bool follows) {
            Testing::Groom source =
                Testing::AddGroom(ball, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
            source.hair->SetName("source");
            source[0]->SetParameter(GuidesFromMeshModifier::Count, 12);
            source[0]->SetParameter(GuidesFromMeshModifier::Length, 12.0);
            source[1]->SetParameter(HairFromGuidesModifier::RenderCount, 40);
            Evaluate();
            if (sourceFollows) source.AddFollower(other_);
            source.Add(PluginId::MeshFromStrandsModifier);
            Evaluate();
            InExcludeData objects;
            objects.InsertObject(source.hair);
            shape_ = [&](Testing::Groom& groom) {
                BaseObject* generator = groom.Add(PluginId::GenerateStrandDataModifier);
                generator->SetParameter(
                    G::Target,
                    static_cast<int>(Quorvel::Plumara::GuideDataGenerator::TargetData::NewStrandDataChannel));
                generator->SetParameter(G::SampleValueCount, 1);
                generator->SetParameter(G::Method, static_cast<int>(Method::StrandDistanceToObject));
                generator->SetParameter(G::Objects, GeData(InExcludeData::TypeId, objects));
                generator->SetParameter(G::UseTargetRange, false);
            };
            Testing::Groom groom = Grow(1.0);
            groom.hair->SetName("measuring");
            if (follows) AddFollower(groom);
            const auto values = GetStrandChannelsById(Testing::GetPublishedHair(groom.hair));
            std::ignore = groom.hair->Remove();
            std::ignore = source.hair->Remove();
            return values;
        };
        for (const bool sourceFollows : {false, true}) {
            SCOPED_TRACE("scale " + std::to_string(scale) +
                         (sourceFollows ? ", the mesh's hair object follows another" : ""));
            const auto expected = measure(sourceFollows, false);
            std::set<float> spread;
            for (const auto& [id, values] : expected) spread.insert(values.back());
            ASSERT_GT(spread.size(), 1u) << "the values tell nothing apart";
            EXPECT_LE(GetRelativeChannelGap(expected, measure(sourceFollows, true)), 1e-4f);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The points of the dynamics' collision meshes in the world, one list a mesh.
std::vector<std::vector<Geometry::Vector3f>> GetCollisionMeshesInWorld(BaseObject* dynamics) {
    std::vector<std::vector<Geometry::Vector3f>> meshes;
    auto* modifier = dynamic_cast<RuvoPhysicsModifier*>(PlModifier::FromObject(dynamics));
    const Quorvel::Plumara::RuvoHairSimulator* simulator = modifier ? modifier->GetSimulator() : nullptr;
    if (!simulator) return meshes;
    for (const auto& mesh : simulator->collisionMeshes) {
        std::vector<Geometry::Vector3f>& world = meshes.emplace_back();
        for (unsigned vertex = 0; vertex < mesh->GetVertexCount(); ++vertex)
            world.push_back(mesh->transform * mesh->GetVertex(vertex));
    }
    return meshes;
}

// The dynamics collide with another hair object's mesh where it stands, whichever object the simulated hair object
// follows: the simulator is handed the mesh in the world as while the hair object follows its own mesh, frame by
// frame, at scale 1 and 7.3.
TEST_F(GrownHairFollowTest, TheDynamicsCollideWithAnotherHairObjectsMeshWhereItStands) {
    const std::string script = folder_.File("step.py");
    std::ofstream(script) << WorldStepScript;
    BaseObject* ball = AddObject(Osphere);
    ball->SetName("ball");
    ball->SetParameter(PRIM_SPHERE_RAD, 20.0);
    for (const double scale : {1.0, 7.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        ball->SetMg(Turned * MatrixScale(Vector(scale)) * MatrixMove(Vector(1, 15, 0.5)));
        Testing::Groom source =
            Testing::AddGroom(ball, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        source.hair->SetName("source");
        source[0]->SetParameter(GuidesFromMeshModifier::Count, 12);
        source[0]->SetParameter(GuidesFromMeshModifier::Length, 12.0);
        source[1]->SetParameter(HairFromGuidesModifier::RenderCount, 40);
        source.Add(PluginId::MeshFromStrandsModifier);
        Evaluate();
        InExcludeData objects;
        objects.InsertObject(source.hair);
        shape_ = [&](Testing::Groom& groom) {
            BaseObject* dynamics = groom.Add(PluginId::RuvoPhysicsModifier);
            dynamics->SetParameter(RuvoPhysicsModifier::ScriptFile, Filename(script));
            dynamics->SetParameter(RuvoPhysicsModifier::CollisionObjects, GeData(InExcludeData::TypeId, objects));
        };
        Testing::Groom reference = Grow(0.5);
        reference.hair->SetName("reference");
        Testing::Groom groom = Grow(0.5);
        groom.hair->SetName("followed");
        AddFollower(groom);
        ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
        for (const int frame : {0, 1, 2}) {
            Doc().SetTime(BaseTime(frame, 30));
            Evaluate();
            const auto expected = GetCollisionMeshesInWorld(reference[2]), met = GetCollisionMeshesInWorld(groom[2]);
            ASSERT_EQ(expected.size(), 1u) << "frame " << frame;
            ASSERT_EQ(met.size(), 1u) << "frame " << frame;
            EXPECT_GT(expected[0].size(), 10u);
            EXPECT_LT(GetLargestMove(expected[0], met[0]), Tolerance() * scale) << "frame " << frame;
            const Placed reached = GetPlaced("reference"), placed = GetPlaced("followed");
            EXPECT_LT(GetLargestMove(reached.rendered, placed.rendered), Tolerance() * scale) << "frame " << frame;
        }
        for (const Testing::Groom* removed : {&reference, &groom, &source}) std::ignore = removed->hair->Remove();
        Doc().SetTime(BaseTime());
    }
    // The solver says which device it runs on.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("OpenCL: ")));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Roots slid over their mesh while the hair object follows another object stay where the same slide leaves them while
// it follows the mesh: with the mesh scaled by its points or by its matrix, as the mesh moves on keys, and after a save
// and a reopen.
TEST_F(GrownHairFollowTest, RootsSlidOverTheirMeshStayAsWhileTheHairObjectFollowsItOverKeysAndAReopen) {
    constexpr int MoveTool = 200000088;
    constexpr double Scale = 7.3;
    other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) * MatrixScale(Vector(2)));
    for (const bool byPoints : {false, true}) {
        SCOPED_TRACE(byPoints ? "scaled by points" : "scaled by matrix");
        if (byPoints) {
            for (Vector& point : placed_->GetPointW()) point *= Scale;
            placed_->Message(MSG_UPDATE);
            placed_->SetMg(Turned);
        } else {
            placed_->SetMg(Turned * MatrixScale(Vector(Scale)));
        }
        const Vector along = Turned.TransformVector(Vector(0.04, 0.5, 0)) * Scale;
        const auto slide = [&](const char* name, bool follows) {
            Testing::Groom groom =
                Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
            groom.hair->SetName(name);
            groom[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
            Evaluate();
            if (follows) AddFollower(groom);
            const auto [before, slid] = DragSelectedRoots(
                groom, 4, MoveTool, [&](const Matrix& start, int i) { return MatrixMove(along * i) * start; });
            EXPECT_GT(GetLargestMove(before, slid), 0.05 * Scale) << name << " did not slide";
        };
        slide("reference", false);
        slide("followed", true);
        const auto expectAsReference = [&](const std::string& when) {
            const auto edited = [](const char* name) {
                BaseObject* hairObject = Doc().SearchObject(String(name));
                BaseObject* editor = hairObject->GetDown()->GetNext();
                return GetInWorld(Testing::GetPlugHair(editor, PlugId::OutputStrands), hairObject->GetMg());
            };
            EXPECT_LT(GetLargestMove(edited("reference"), edited("followed")), Tolerance() * Scale) << when;
        };
        expectAsReference("slid");

        const Vector position = placed_->GetRelPos();
        ASSERT_TRUE(
            Host::SetAnimation(*placed_, DescID(ID_BASEOBJECT_REL_POSITION),
                               {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(12, -3, 4)}}));
        for (const int frame : {0, 4, 10}) {
            Doc().SetTime(BaseTime(frame, 30));
            Evaluate();
            expectAsReference("frame " + std::to_string(frame));
        }
        const Filename scene = folder_.File(std::string("slid roots ") + (byPoints ? "points" : "matrix") + ".c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Doc().SetTime(BaseTime(4, 30));
        Evaluate();
        expectAsReference("reopened at frame 4");

        placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
        other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
        ASSERT_TRUE(placed_ && other_);
        for (const char* name : {"reference", "followed"}) std::ignore = Doc().SearchObject(String(name))->Remove();
        ASSERT_TRUE(Host::SetAnimation(*placed_, DescID(ID_BASEOBJECT_REL_POSITION), {}));
        Doc().SetTime(BaseTime());
        placed_->SetMg(Matrix());
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The vertices of the mesh that the hair object of that name shows, or that its render makes, in the world.
std::vector<Geometry::Vector3f> GetMeshInWorld(const char* name, bool isRendered) {
    std::vector<Geometry::Vector3f> world;
    const auto read = [&](BaseDocument& doc) {
        const BaseObject* hairObject = doc.SearchObject(String(name));
        const BaseObject* cache = hairObject ? hairObject->GetCache() : nullptr;
        const auto* mesh = cache ? dynamic_cast<const PolygonObject*>(cache->GetDeformCache()) : nullptr;
        if (!mesh) return false;
        for (const Vector& point : mesh->GetPointR()) world.push_back(GetCommonValue(hairObject->GetMg() * point));
        return true;
    };
    if (!isRendered) {
        read(*GetActiveDocument());
    } else {
        EXPECT_TRUE(Host::WithRenderClone(*GetActiveDocument(), read));
    }
    return world;
}

/// How far the farthest vertex of `actual` lies from its place in `expected`; 1e30 where the counts differ.
float GetLargestVertexMove(const std::vector<Geometry::Vector3f>& actual,
                           const std::vector<Geometry::Vector3f>& expected) {
    if (actual.empty() || actual.size() != expected.size()) return 1e30f;
    float largest = 0;
    for (std::size_t vertex = 0; vertex < actual.size(); ++vertex)
        largest = std::max(largest, Distance(actual[vertex], expected[vertex]));
    return largest;
}

/// How far the viewport's vertex farthest from every vertex of the render's mesh lies from it: 0 where the viewport
/// shows tubes of the render; 1e30 where either is empty.
float GetLargestStray(const std::vector<Geometry::Vector3f>& shown, const std::vector<Geometry::Vector3f>& rendered) {
    if (shown.empty() || rendered.empty()) return 1e30f;
    // The render's vertices in order along x: a vertex's nearest lies no farther along x than the nearest found yet.
    std::vector<Geometry::Vector3f> sorted = rendered;
    const auto alongX = [](const Geometry::Vector3f& vertex) { return vertex.x(); };
    std::ranges::sort(sorted, {}, alongX);
    float largest = 0;
    for (const Geometry::Vector3f& vertex : shown) {
        const auto start = std::ranges::lower_bound(sorted, vertex.x(), {}, alongX);
        float nearest = 1e30f;
        for (auto other = start; other != sorted.end() && other->x() - vertex.x() < nearest; ++other)
            nearest = std::min(nearest, Distance(vertex, *other));
        for (auto other = start; other != sorted.begin() && vertex.x() - std::prev(other)->x() < nearest;) {
            --other;
            nearest = std::min(nearest, Distance(vertex, *other));
        }
        largest = std::max(largest, nearest);
    }
    return largest;
}

/// The vertices carried by a host matrix.
std::vector<Geometry::Vector3f> Carried(std::vector<Geometry::Vector3f> vertices, const Matrix& carry) {
    for (Geometry::Vector3f& vertex : vertices) vertex = GetCommonValue(carry * GetHostValue(vertex));
    return vertices;
}

/// Tubes of five sides after the operators that the groom has.
void AddTubes(Testing::Groom& groom) {
    BaseObject* tubes = groom.Add(PluginId::MeshFromStrandsModifier);
    tubes->SetParameter(MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::Cylindrical);
    tubes->SetParameter(MeshFromStrandsModifier::CrossSectionSize, 5);
    Evaluate();
}

/// The tubes' rings: the centre and the radius of every ring of `ringSize` vertices, which stand evenly about it.
std::vector<std::pair<Geometry::Vector3f, float>> GetRings(const std::vector<Geometry::Vector3f>& vertices,
                                                           int ringSize) {
    std::vector<std::pair<Geometry::Vector3f, float>> rings;
    for (std::size_t first = 0; first + ringSize <= vertices.size(); first += ringSize) {
        Geometry::Vector3f centre;
        for (int k = 0; k < ringSize; ++k) centre += vertices[first + k];
        centre *= 1.0f / static_cast<float>(ringSize);
        rings.emplace_back(centre, Distance(vertices[first], centre));
    }
    return rings;
}

// Tubes behind a hair object that follows another object stand on the strands, which the object that it follows leaves
// where they are, but are made in that object's space: a strand without widths is one of its units wide, and its rings
// turn with the frames that the strands take from the faces of its mesh. Where it stands with the strands' mesh, the
// tubes are those of a hair object that follows that mesh, at the mesh's scale 1 and 7.3, in the viewport and the
// render, at a share of 1 and 0.1.
TEST_F(GrownHairFollowTest, TubesBehindAHairObjectThatFollowsAnotherAreMadeInThatObjectsUnits) {
    // The five vertices of a ring stand evenly about the strand.
    constexpr int RingSize = 5;
    for (const double scale : {1.0, 7.3}) {
        placed_->SetMg(Turned * MatrixScale(Vector(scale)));
        for (const double share : {1.0, 0.1}) {
            Testing::Groom reference = Grow(share);
            reference.hair->SetName("reference");
            AddTubes(reference);
            const auto expectedShown = GetMeshInWorld("reference", false);
            const auto expectedRendered = GetMeshInWorld("reference", true);
            ASSERT_FALSE(expectedShown.empty());
            for (const double followedScale : {1.0, 7.3}) {
                SCOPED_TRACE(testing::Message() << "the mesh at scale " << scale << ", share " << share
                                                << ", the followed object at its place at scale " << followedScale);
                other_->SetMg(placed_->GetMg() * MatrixScale(Vector(followedScale)));
                Testing::Groom groom = Grow(share);
                groom.hair->SetName("follower");
                AddFollower(groom);
                AddTubes(groom);
                const float size = 15 * static_cast<float>(scale);
                const auto shown = GetMeshInWorld("follower", false), rendered = GetMeshInWorld("follower", true);
                if (followedScale == 1) {
                    EXPECT_LT(GetLargestVertexMove(shown, expectedShown) / size, 1e-5f) << "the viewport";
                    EXPECT_LT(GetLargestVertexMove(rendered, expectedRendered) / size, 1e-5f) << "the render";
                } else {
                    const auto rings = GetRings(rendered, RingSize),
                               expectedRings = GetRings(expectedRendered, RingSize);
                    ASSERT_EQ(rings.size(), expectedRings.size());
                    const auto radius = static_cast<float>(0.5 * scale * followedScale);
                    float largestMove = 0, largestRadiusGap = 0;
                    for (std::size_t ring = 0; ring < rings.size(); ++ring) {
                        largestMove = std::max(largestMove, Distance(rings[ring].first, expectedRings[ring].first));
                        largestRadiusGap = std::max(largestRadiusGap, std::abs(rings[ring].second - radius));
                    }
                    EXPECT_LT(largestMove / size, 1e-5f) << "the strands";
                    EXPECT_LT(largestRadiusGap / radius, 1e-5f) << "the width";
                    EXPECT_LT(GetLargestStray(shown, rendered) / size, 1e-5f) << "the viewport's tubes";
                }
                std::ignore = groom.hair->Remove();
            }
            std::ignore = reference.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Tubes built behind a hair object that follows another object are those of its strands in the space of that object:
// carried with the mesh and the followed object, moved, turned or scaled 7.3 by their matrices, they are the tubes
// carried so, as wide in that object's units, in the viewport and the render, and the viewport shows tubes of the
// render at a share of 0.1.
TEST_F(GrownHairFollowTest, TubesBehindAHairObjectThatFollowsAnotherAreCarriedWithTheScene) {
    const std::pair<const char*, Matrix> followedPlaces[] = {
        {"moved and turned", MatrixMove(Vector(30, -12, 8)) * MatrixRotX(0.8) * MatrixRotZ(1.1)},
        {"at scale 7.3", MatrixScale(Vector(7.3))},
    };
    const std::pair<const char*, Matrix> carries[] = {
        {"moved and turned", Turned},
        {"moved, turned and scaled 7.3", Turned * MatrixScale(Vector(7.3))},
    };
    const auto build = [&](const Matrix& carry, const Matrix& place, double share) {
        placed_->SetMg(carry);
        other_->SetMg(carry * place);
        Testing::Groom groom = Grow(share);
        groom.hair->SetName("follower");
        AddFollower(groom);
        AddTubes(groom);
        std::pair meshes(GetMeshInWorld("follower", false), GetMeshInWorld("follower", true));
        std::ignore = groom.hair->Remove();
        return meshes;
    };
    for (const double share : {1.0, 0.1}) {
        for (const auto& [label, place] : followedPlaces) {
            const auto [shown, rendered] = build(Matrix(), place, share);
            ASSERT_FALSE(shown.empty());
            for (const auto& [carryLabel, carry] : carries) {
                SCOPED_TRACE(testing::Message()
                             << "share " << share << ", the followed object " << label << ", the scene " << carryLabel);
                const auto [carriedShown, carriedRendered] = build(carry, place, share);
                const float size = 15 * static_cast<float>(carry.v1.GetLength());
                EXPECT_LT(GetLargestVertexMove(carriedShown, Carried(shown, carry)) / size, 1e-5f) << "the viewport";
                EXPECT_LT(GetLargestVertexMove(carriedRendered, Carried(rendered, carry)) / size, 1e-5f)
                    << "the render";
                EXPECT_LT(GetLargestStray(carriedShown, carriedRendered) / size, 1e-5f) << "the viewport's tubes";
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The followed object moved on keys after the hair object began to follow it leaves the tubes where they are, in the
// viewport, which shows tubes of the render at a share of 0.1, and after a reopen, at its scale 1 and 7.3.
TEST_F(GrownHairFollowTest, TubesStayThroughKeyedMovesOfTheFollowedObjectAndAReopen) {
    for (const double followedScale : {1.0, 7.3}) {
        SCOPED_TRACE(testing::Message() << "the followed object at scale " << followedScale);
        // The scene may have been opened again.
        placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
        other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
        ASSERT_TRUE(placed_ && other_);
        placed_->SetMg(Turned);
        other_->SetMg(Turned * MatrixMove(Vector(30, -12, 8)) * MatrixRotX(0.8) * MatrixScale(Vector(followedScale)));
        Testing::Groom groom = Grow(0.1);
        groom.hair->SetName("follower");
        AddFollower(groom);
        AddTubes(groom);
        const auto shown = GetMeshInWorld("follower", false), rendered = GetMeshInWorld("follower", true);
        const float size = 15;
        const auto expectStay = [&](const std::string& when) {
            const auto nowShown = GetMeshInWorld("follower", false), nowRendered = GetMeshInWorld("follower", true);
            EXPECT_LT(GetLargestVertexMove(nowShown, shown) / size, 1e-5f) << when << ": the viewport";
            EXPECT_LT(GetLargestVertexMove(nowRendered, rendered) / size, 1e-5f) << when << ": the render";
            EXPECT_LT(GetLargestStray(nowShown, nowRendered) / size, 1e-5f) << when << ": the viewport's tubes";
        };
        const Vector position = other_->GetRelPos();
        ASSERT_TRUE(
            Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION),
                               {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(12.1, -3, 4)}}));
        for (const int frame : {4, 10}) {
            Doc().SetTime(BaseTime(frame, 30));
            Evaluate();
            expectStay("frame " + std::to_string(frame));
        }
        const Filename scene = folder_.File("keyed" + std::to_string(followedScale) + ".c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Doc().SetTime(BaseTime(4, 30));
        Evaluate();
        expectStay("reopened at frame 4");
        std::ignore = Doc().SearchObject(String("follower"))->Remove();
        Doc().SetTime(BaseTime(0, 30));
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A followed object turned or scaled after the hair object began to follow it, at a share of 0.1: the render keeps
// the grounding that the viewport's strands were given and grounds only the others, so that the viewport's tubes and
// the curls of a later Curl are the render's. When a render grounded every strand afresh where it stood, on other faces
// of the followed mesh, its curled strands lay 1.9, 24 and 14 units from the viewport's (the strip is 15 across), and
// the viewport's tubes up to 1.7, 15 and 12 from any of the render's.
TEST_F(GrownHairFollowTest, AFollowedObjectTurnedAfterwardsKeepsTheRenderTheViewportAtAShare) {
    const std::pair<const char*, Matrix> changes[] = {
        {"moved and turned", MatrixMove(Vector(30, -12, 8)) * MatrixRotX(0.8)},
        {"scaled 7.3", MatrixScale(Vector(7.3))},
        {"moved, turned and scaled 7.3", MatrixMove(Vector(30, -12, 8)) * MatrixRotX(0.8) * MatrixScale(Vector(7.3))},
    };
    placed_->SetMg(Turned);
    for (const auto& [label, change] : changes) {
        SCOPED_TRACE(label);
        other_->SetMg(Turned);
        Testing::Groom groom = Grow(0.1);
        groom.hair->SetName("follower");
        AddFollower(groom);
        groom.Add(PluginId::CurlModifier);
        AddTubes(groom);
        const Matrix path[] = {Turned * change};
        ASSERT_TRUE(Host::DragObject(*other_, path));
        Evaluate();
        const Placed placed = GetPlaced("follower");
        EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), Tolerance()) << "the strands";
        EXPECT_LT(GetLargestStray(GetMeshInWorld("follower", false), GetMeshInWorld("follower", true)) / 15, 1e-5f)
            << "the viewport's tubes";
        std::ignore = groom.hair->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A hair object under a parent that is moved, turned and scaled 7.3 stands where the object that it follows does, as
// a hair object without a parent: the operators that take its strands, a wind or an obstacle into the world shape them
// as they do there, in the viewport as in the render, through the follow, a move of the parent, keyed frames of the
// followed object, the follow undone and the mesh scaled 7.3 by its points.
TEST_F(GrownHairFollowTest, AHairObjectUnderAMovedParentShapesItsStrandsAsWithoutOne) {
    placed_->SetMg(Turned);
    PolygonObject* obstacle = Testing::AddQuadStrip(2);
    obstacle->SetMg(Turned * MatrixMove(Vector(-0.5, 0.4, 0.2)) * MatrixRotX(std::numbers::pi / 2) *
                    MatrixScale(Vector(2)));
    shape_ = [&](Testing::Groom& groom) {
        groom.Add(PluginId::NoiseModifier)->SetParameter(NoiseModifier::WorldSpace, true);
        groom.Add(PluginId::GravityModifier)->SetParameter(GravityModifier::Force, 20.0);
        BaseObject* push = groom.Add(PluginId::PushAwayFromSurfaceModifier);
        InExcludeData objects;
        objects.InsertObject(obstacle, 1);
        push->SetParameter(PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, objects));
        push->SetParameter(PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
        groom.Add(PluginId::OscillatorModifier);
    };
    BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
    parent->SetMg(MatrixMove(Vector(-4, 7, 2)) * MatrixRotZ(0.6) * MatrixScale(Vector(7.3)));
    Testing::Groom twin = Grow(0.5);
    twin.hair->SetName("twin");
    Testing::Groom groom = Grow(0.5);
    groom.hair->SetName("follower");
    Doc().InsertObject(groom.hair->Remove(), parent, nullptr);
    Evaluate();

    const auto expectAsTheTwin = [&](const char* when) {
        SCOPED_TRACE(when);
        const Placed alone = GetPlaced("twin");
        const Placed placed = GetPlaced("follower");
        ASSERT_FALSE(placed.shown.empty());
        EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), 1e-5f) << "the viewport is the render";
        EXPECT_LT(GetLargestMove(alone.rendered, placed.rendered), 1e-4f) << "the render is the twin's";
        EXPECT_LT(GetLargestMove(alone.guides, placed.guides), 1e-4f) << "the guides are the twin's";
    };
    expectAsTheTwin("following its mesh");
    BaseObject* const followers[] = {AddFollower(twin), AddFollower(groom)};
    expectAsTheTwin("following another object");
    const Matrix path[] = {MatrixMove(Vector(6, -3, 1)) * MatrixRotY(1.1) * MatrixScale(Vector(0.4)) * parent->GetMg()};
    ASSERT_TRUE(Host::DragObject(*parent, path));
    Evaluate();
    expectAsTheTwin("the parent moved");

    constexpr int Fps = 30;
    const Vector position = other_->GetMg().off;
    ASSERT_TRUE(Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION),
                                   {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(4, 1, -2)}}));
    for (const int frame : {3, 5, 8}) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        expectAsTheTwin(frame == 3 ? "at keyed frame 3" : frame == 5 ? "at keyed frame 5" : "at keyed frame 8");
    }
    for (BaseObject* follower : followers) Testing::Edit(follower, GroundStrandsBase::Ungrounded, true);
    expectAsTheTwin("following its mesh again");
    ASSERT_TRUE(Doc().DoUndo());
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    expectAsTheTwin("the switch undone");

    for (int point = 0; point < placed_->GetPointCount(); ++point)
        placed_->GetPointW()[point] = placed_->GetPointW()[point] * 7.3;
    placed_->Message(MSG_UPDATE);
    Evaluate();
    expectAsTheTwin("the mesh scaled 7.3 by its points");
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The object that the hair object follows deleted and brought back by an undo: the hair follows its mesh meanwhile,
// and stands where it stood once it follows that object again. The Ground Strands that had it follow kept a transform
// into its vanished surface, taken from the hair object's space of that moment, beside the grounding that it had
// cleared, and carried the strands by it once the surface came back: 527 off their mesh, at its scale of 7.3.
TEST_F(GrownHairFollowTest, AFollowedObjectDeletedAndBroughtBackByUndoLeavesTheHairWhereItStood) {
    placed_->SetMg(Turned * MatrixScale(Vector(7.3)));
    Testing::Groom groom = Grow(0.5);
    groom.hair->SetName("follower");
    const Placed alone = GetPlaced("follower");
    BaseObject* follower = AddFollower(groom);
    ExpectPlacedAs(alone, "following another object", "follower");

    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::DELETEOBJ, other_);
    std::ignore = other_->Remove();
    Doc().EndUndo();
    Evaluate();
    ExpectPlacedAs(alone, "the followed object deleted", "follower");
    EXPECT_EQ(PlOperator::GetHairObjectData(groom.hair)->GetLockTarget(), placed_);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
    ASSERT_TRUE(other_);
    ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
    ExpectPlacedAs(alone, "the deletion undone", "follower");

    Testing::Edit(follower, ID_BASEOBJECT_GENERATOR_FLAG, false);
    ExpectPlacedAs(alone, "the follower switched off", "follower");
    Testing::Edit(follower, ID_BASEOBJECT_GENERATOR_FLAG, true);
    ExpectPlacedAs(alone, "the follower switched on", "follower");
    SaveAndReload();
    Evaluate();
    ExpectPlacedAs(alone, "reopened", "follower");
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// `strands` carried by `carry`, a matrix in the world.
StrandsById CarriedBy(StrandsById strands, const Matrix& carry) {
    for (auto& [id, points] : strands)
        for (Geometry::Vector3f& point : points) point = GetCommonValue(carry * GetHostValue(point));
    return strands;
}

// The mesh that a hair object follows put below it, in each way that an artist or a script can: the hair object cannot
// follow an object that moves with it, so it stands where it is, and the mesh where it was put; the strands stay on the
// mesh, in the viewport as in the render, through the move undone and done again, keyed moves of the mesh, a drag of
// the hair object, a reopen and the mesh taken out again, at scales 1 and 7.3. The hair object went back to where it
// stood before it followed, and took the mesh along, 224 units at scale 1; a mesh that then moved under it left the
// viewport's strands behind the render's, 3.7 units at a keyed frame, and 117 and 312 where the mesh was put under it
// by its local matrix.
TEST_F(GrownHairFollowTest, TheFollowedMeshPutBelowTheHairObjectKeepsItsStrands) {
    enum class Way { MeshMovedUnder, MeshInsertedUnder, ParentOfMeshMovedUnder, HairObjectMovedAboveTheMesh };
    const std::pair<const char*, Way> ways[] = {
        {"the mesh moved under it", Way::MeshMovedUnder},
        {"the mesh inserted under it by its local matrix", Way::MeshInsertedUnder},
        {"a parent of the mesh moved under it", Way::ParentOfMeshMovedUnder},
        {"it put between the mesh and its parent", Way::HairObjectMovedAboveTheMesh},
    };
    const auto moveUnder = [](BaseObject* object, BaseObject* parent, bool keepsPlace) {
        const Matrix mg = object->GetMg();
        Doc().InsertObject(object->Remove(), parent, parent ? parent->GetDownLast() : nullptr);
        if (keepsPlace) object->SetMg(mg);
    };
    for (const double scale : {1.0, 7.3}) {
        for (const auto& [label, way] : ways) {
            SCOPED_TRACE(fmt::format("{} at scale {}", label, scale));
            while (BaseObject* first = Doc().GetFirstObject()) std::ignore = first->Remove();
            Doc().SetTime(BaseTime(0, 30));
            placed_ = Testing::AddQuadStrip(2);
            placed_->SetName("placed");
            placed_->SetMg(Turned * MatrixScale(Vector(scale)));
            BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
            parent->SetName("parent");
            parent->SetMg(MatrixMove(Vector(5, 6, 7)) * MatrixRotZ(0.3));
            if (way != Way::MeshMovedUnder && way != Way::MeshInsertedUnder) moveUnder(placed_, parent, true);
            Testing::Groom groom = Grow(0.5);
            groom.hair->SetName("follower");
            const Placed alone = GetPlaced("follower");
            const Matrix before = placed_->GetMg();
            const auto expectOnTheMesh = [&](const std::string& when) {
                placed_ = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                const Placed placed = GetPlaced("follower");
                const Matrix carry = placed_->GetMg() * before.GetInverse();
                // Carried points differ from those grown in place by rounding only: at most 2.3e-5 at scale 1 and
                // 8.4e-4 at 7.3, where the strands run some 2,700 units out. The viewport's are the render's.
                const float tolerance = 3e-4f * static_cast<float>(scale);
                EXPECT_LT(GetLargestMove(CarriedBy(alone.rendered, carry), placed.rendered), tolerance)
                    << when << ": the render";
                EXPECT_LT(GetLargestMove(CarriedBy(alone.guides, carry), placed.guides), tolerance)
                    << when << ": the guides";
                EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), 1e-6f * static_cast<float>(scale))
                    << when << ": the viewport";
            };
            if (way == Way::HairObjectMovedAboveTheMesh) {
                moveUnder(groom.hair, parent, true);
                Evaluate();
                expectOnTheMesh("beside the mesh");
            }
            const Matrix hairPlace = groom.hair->GetMg();
            const Matrix unlocked = groom.hair->GetNodeData<HairObject>()->GetUngroundedMatrix();
            const auto putBelow = [&, way = way] {
                BaseObject* moved = way == Way::ParentOfMeshMovedUnder ? parent : placed_;
                Doc().StartUndo();
                Doc().AddUndo(UNDOTYPE::CHANGE, moved);
                moveUnder(moved, groom.hair, way != Way::MeshInsertedUnder);
                Doc().EndUndo();
                Evaluate();
                EXPECT_EQ(groom.hair->GetMg(), hairPlace) << "the hair object stands where it stood";
                EXPECT_EQ(groom.hair->GetNodeData<HairObject>()->GetUngroundedMatrix(), unlocked)
                    << "where the hair object stands without its lock";
                expectOnTheMesh("below the hair object");
            };
            putBelow();
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ASSERT_FALSE(PlOperator::GetHairObject(placed_));
            expectOnTheMesh("the move undone");
            putBelow();

            constexpr int Fps = 30;
            const Vector position = placed_->GetMl().off;
            ASSERT_TRUE(
                Host::SetAnimation(*placed_, DescID(ID_BASEOBJECT_REL_POSITION),
                                   {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(4, 1, -2)}}));
            for (const int frame : {3, 8}) {
                Doc().SetTime(BaseTime(frame, Fps));
                Evaluate();
                expectOnTheMesh(fmt::format("at keyed frame {}", frame));
            }
            Testing::Press(groom.hair, HairObject::Relock);
            Evaluate();
            EXPECT_EQ(groom.hair->GetMg(), hairPlace) << "relocked";
            expectOnTheMesh("relocked");
            const Matrix path[] = {MatrixMove(Vector(3, 4, 5)) * MatrixRotX(0.4) * groom.hair->GetMg()};
            ASSERT_TRUE(Host::DragObject(*groom.hair, path));
            Evaluate();
            expectOnTheMesh("the hair object dragged");
            SaveAndReload();
            Evaluate();
            expectOnTheMesh("reopened");
            moveUnder(placed_, nullptr, true);
            Evaluate();
            expectOnTheMesh("the mesh taken out again");
            // Under a parent, the lock's matrix differs from the mesh's by rounding.
            const Matrix gap = Doc().SearchObject(String("follower"))->GetMg().GetInverse() * placed_->GetMg();
            EXPECT_LT(std::max({gap.off.GetLength(), (gap.v1 - Vector(1, 0, 0)).GetLength(),
                                (gap.v2 - Vector(0, 1, 0)).GetLength(), (gap.v3 - Vector(0, 0, 1)).GetLength()}),
                      1e-12)
                << "following the mesh again";
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The object that a later operator has the hair object follow, put below the hair object: the hair object stands
// where it is, the object where it was put, and the strands on their mesh; taken out again, the object is followed.
TEST_F(GrownHairFollowTest, AnotherFollowedObjectPutBelowTheHairObjectMovesNothing) {
    for (const double scale : {1.0, 7.3}) {
        SCOPED_TRACE(fmt::format("at scale {}", scale));
        StartAtScale(scale);
        Testing::Groom groom = Grow(0.5);
        groom.hair->SetName("follower");
        AddFollower(groom);
        Evaluate();
        const Placed alone = GetPlaced("follower");
        const Matrix hairPlace = groom.hair->GetMg(), otherPlace = other_->GetMg();
        ASSERT_EQ(hairPlace, otherPlace);
        const Matrix unlocked = groom.hair->GetNodeData<HairObject>()->GetUngroundedMatrix();
        const auto expectUnlockedInPlace = [&](const std::string& when) {
            const Matrix gap = unlocked.GetInverse() *
                               Doc().SearchObject(String("follower"))->GetNodeData<HairObject>()->GetUngroundedMatrix();
            EXPECT_LT(std::max({gap.off.GetLength() / scale, (gap.v1 - Vector(1, 0, 0)).GetLength(),
                                (gap.v2 - Vector(0, 1, 0)).GetLength(), (gap.v3 - Vector(0, 0, 1)).GetLength()}),
                      1e-12)
                << when << ": where the hair object stands without its lock";
        };
        const auto expectInPlace = [&](const std::string& when) {
            const Placed placed = GetPlaced("follower");
            const float tolerance = 3e-4f * static_cast<float>(scale);
            EXPECT_LT(GetLargestMove(alone.rendered, placed.rendered), tolerance) << when << ": the render";
            EXPECT_LT(GetLargestMove(alone.guides, placed.guides), tolerance) << when << ": the guides";
            EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), 1e-6f * static_cast<float>(scale))
                << when << ": the viewport";
        };
        Doc().InsertObject(other_->Remove(), groom.hair, groom.hair->GetDownLast());
        other_->SetMg(otherPlace);
        Evaluate();
        EXPECT_LT((groom.hair->GetMg().off - hairPlace.off).GetLength(), 1e-9 * scale) << "the hair object";
        EXPECT_LT((other_->GetMg().off - otherPlace.off).GetLength(), 1e-9 * scale) << "the object put below it";
        expectInPlace("below the hair object");
        expectUnlockedInPlace("below the hair object");
        Testing::Press(groom.hair, HairObject::Relock);
        Evaluate();
        EXPECT_LT((groom.hair->GetMg().off - hairPlace.off).GetLength(), 1e-9 * scale) << "relocked";
        expectInPlace("relocked");
        expectUnlockedInPlace("relocked");
        constexpr int Fps = 30;
        const Vector position = other_->GetMl().off;
        ASSERT_TRUE(
            Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION),
                               {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(4, 1, -2)}}));
        Doc().SetTime(BaseTime(5, Fps));
        Evaluate();
        EXPECT_LT((groom.hair->GetMg().off - hairPlace.off).GetLength(), 1e-9 * scale) << "keyed below it";
        expectInPlace("keyed below the hair object");
        SaveAndReload();
        Evaluate();
        BaseObject* hair = Doc().SearchObject(String("follower"));
        other_ = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
        ASSERT_TRUE(hair && other_);
        EXPECT_LT((hair->GetMg().off - hairPlace.off).GetLength(), 1e-9 * scale) << "reopened";
        expectInPlace("reopened");
        expectUnlockedInPlace("reopened");
        ASSERT_TRUE(Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION), {}));
        Doc().InsertObject(other_->Remove(), nullptr, nullptr);
        other_->SetMg(otherPlace);
        Evaluate();
        EXPECT_LT((hair->GetMg().off - otherPlace.off).GetLength(), 1e-9 * scale) << "following it again";
        expectInPlace("taken out again");
        expectUnlockedInPlace("taken out again");
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// What an undo must bring back: where the hair object, the object below it and the hair object without its lock
/// stand, what that object lies under, and the strands of the render and the viewport in the world.
struct LockState {
    Matrix hair, below, unlocked;
    std::string belowParent;
    StrandsById rendered, shown;
};

/// The state of the hair object named "follower" and of the object named `below`, with a render of the scene.
LockState GetLockState(const char* below) {
    BaseDocument* doc = GetActiveDocument();
    BaseObject* hair = doc->SearchObject(String("follower"));
    const BaseObject* object = doc->SearchObject(String(below));
    LockState state;
    state.hair = hair->GetMg();
    state.below = object->GetMg();
    state.unlocked = hair->GetNodeData<HairObject>()->GetUngroundedMatrix();
    state.belowParent = object->GetUp() ? object->GetUp()->GetName().Utf8() : "";
    state.shown = GetInWorld(Testing::GetPublishedHair(hair), hair->GetMg());
    EXPECT_TRUE(Host::WithRenderClone(*doc, [&](BaseDocument& clone) {
        BaseObject* rendered = clone.SearchObject(String("follower"));
        state.rendered = GetInWorld(Testing::GetPublishedHair(rendered), rendered->GetMg());
        return true;
    }));
    return state;
}

double GetMatrixGap(const Matrix& a, const Matrix& b) {
    return std::max(
        {(a.off - b.off).GetLength(), (a.v1 - b.v1).GetLength(), (a.v2 - b.v2).GetLength(), (a.v3 - b.v3).GetLength()});
}

/// How far the strands of `some` lie from those of the same id in `all`, which may hold more; 0 for no strands.
float GetStrandGap(const StrandsById& some, const StrandsById& all) {
    return some.empty() ? 0 : GetLargestMove(some, all);
}

/// Fails unless the scene is in `expected`, and the viewport's strands are the render's.
void ExpectLockStateAs(const LockState& expected, const char* below, double scale, const std::string& when) {
    const LockState state = GetLockState(below);
    EXPECT_LT(GetMatrixGap(state.hair, expected.hair), 1e-9 * scale) << when << ": the hair object";
    EXPECT_LT(GetMatrixGap(state.below, expected.below), 1e-9 * scale) << when << ": the object below it";
    EXPECT_LT(GetMatrixGap(state.unlocked, expected.unlocked), 1e-9 * scale) << when << ": without the lock";
    EXPECT_EQ(state.belowParent, expected.belowParent) << when;
    // Points lie some 2,700 units out at scale 7.3, where a float differs from one computed otherwise by 2.4e-4: a
    // hair object and an object carried there and back differ by 2.1e-6 of the scale at most.
    const float tolerance = 3e-6f * static_cast<float>(scale);
    EXPECT_EQ(state.rendered.size(), expected.rendered.size()) << when;
    EXPECT_EQ(state.shown.size(), expected.shown.size()) << when;
    EXPECT_LT(GetStrandGap(expected.rendered, state.rendered), tolerance) << when << ": the render";
    EXPECT_LT(GetStrandGap(expected.shown, state.shown), tolerance) << when << ": the viewport";
    EXPECT_LT(GetStrandGap(state.shown, state.rendered), tolerance) << when << ": the viewport off the render";
}

// An object that the hair object followed lies below it while the artist removes, switches off or relinks the
// operator that takes it, adds or removes another Guides from Mesh, moves the hair object or that object, takes it out,
// keys either, reopens the scene and renders between the steps: each step undone leaves the scene as it was before it,
// and done again as it was after it, at scales 1 and 7.3, at Viewport Shares 1 and 0.3, for the mesh of Guides from
// Mesh and for the object that a later operator has it follow. The lock changes as the scene is evaluated, which an
// undo of the operator does not take back: the hair object forgot where it stood before it followed, 106 units off,
// once an operator removed or switched off was brought back; an operator linked to an outside object and then undone,
// or linked back, left the hair object on that object and the one below it carried along, up to 118 and 173 units at
// scale 1, the strands 158 units off (2,274 at 7.3 after a few steps), and 117 units for an object that a later
// operator has it follow.
TEST_F(GrownHairFollowTest, EditsOfTheOperatorsOfAnObjectBelowTheHairObjectUndoAndRedoStepByStep) {
    /// The operator that takes the object below, named `taker`, the object's name, another object's outside the hair
    /// object, and the operator's link.
    struct Roles {
        const char* taker;
        const char* below;
        const char* outside;
        int link;
    };
    Roles roles{};
    const auto find = [](const char* name) {
        BaseObject* found = Doc().SearchObject(String(name));
        if (!found) throw std::runtime_error(std::string("No object is named ") + name);
        return found;
    };
    const auto undoable = [](BaseList2D* node, UNDOTYPE type, const std::function<void()>& change) {
        Doc().StartUndo();
        if (type != UNDOTYPE::NEWOBJ) Doc().AddUndo(type, node);
        change();
        if (type == UNDOTYPE::NEWOBJ) Doc().AddUndo(type, node);
        Doc().EndUndo();
        Evaluate();
    };
    const auto moveUnder = [&](BaseObject* object, BaseObject* parent, bool keepsPlace) {
        undoable(object, UNDOTYPE::CHANGE, [&] {
            const Matrix mg = object->GetMg();
            Doc().InsertObject(object->Remove(), parent, parent ? parent->GetDownLast() : nullptr);
            if (keepsPlace) object->SetMg(mg);
        });
    };
    const auto addGuides = [&](const char* mesh) {
        std::unique_ptr<BaseObject> made = BaseObject::Alloc(PluginId::GuidesFromMeshModifier);
        BaseObject* op = made.get();
        op->SetName(String("added"));
        op->SetParameter(GuidesFromMeshModifier::Count, 20);
        undoable(op, UNDOTYPE::NEWOBJ, [&] {
            find("follower")->InsertChild(std::move(made), find("grown"));
            PlOperator::FromObject(op)->SetInputMesh(find(mesh));
        });
    };
    const auto remove = [&](const char* name) {
        BaseObject* op = find(name);
        undoable(op, UNDOTYPE::DELETEOBJ, [&] { std::ignore = op->Remove(); });
    };
    const auto moveBy = [&](const char* name, const Matrix& move) {
        BaseObject* object = find(name);
        undoable(object, UNDOTYPE::CHANGE, [&] { object->SetMg(move * object->GetMg()); });
    };
    const std::map<std::string, std::function<void()>> steps = {
        {"put below", [&] { moveUnder(find(roles.below), find("follower"), true); }},
        {"put below by its local matrix", [&] { moveUnder(find(roles.below), find("follower"), false); }},
        {"taken out", [&] { moveUnder(find(roles.below), nullptr, true); }},
        {"removed", [&] { remove(roles.taker); }},
        {"switched off", [&] { Testing::Edit(find(roles.taker), ID_BASEOBJECT_GENERATOR_FLAG, false); }},
        {"switched on", [&] { Testing::Edit(find(roles.taker), ID_BASEOBJECT_GENERATOR_FLAG, true); }},
        {"linked outside",
         [&] { Testing::Edit(find(roles.taker), DescID(roles.link), GeData(BaseLink(find(roles.outside)))); }},
        {"linked back",
         [&] { Testing::Edit(find(roles.taker), DescID(roles.link), GeData(BaseLink(find(roles.below)))); }},
        {"guides added outside", [&] { addGuides(roles.outside); }},
        {"guides added below", [&] { addGuides(roles.below); }},
        {"added guides removed", [&] { remove("added"); }},
        {"hair object moved", [&] { moveBy("follower", MatrixMove(Vector(1, 2, 3)) * MatrixRotY(0.2)); }},
        {"hair object dragged",
         [&] {
             BaseObject* hair = find("follower");
             const Matrix path[] = {MatrixMove(Vector(3, 4, 5)) * MatrixRotX(0.4) * hair->GetMg()};
             ASSERT_TRUE(Host::DragObject(*hair, path));
             Evaluate();
         }},
        {"object below moved", [&] { moveBy(roles.below, MatrixMove(Vector(-2, 1, 4)) * MatrixRotZ(0.3)); }},
    };
    const Roles grown{"grown", "placed", "other", GuidesFromMeshModifier::DistributionMesh};
    const Roles followed{"grounding", "other", "placed", GroundStrandsBase::GroundMesh};
    // Reopening and keys are not undone: the steps before them are not undone either.
    const std::pair<Roles, std::vector<std::string>> orders[] = {
        {grown,
         {"put below", "linked outside", "linked back", "switched off", "switched on", "hair object moved", "removed",
          "taken out"}},
        {grown,
         {"put below by its local matrix", "guides added outside", "added guides removed", "linked outside",
          "object below moved", "taken out", "linked back"}},
        {grown, {"put below", "removed", "hair object dragged", "taken out"}},
        {grown,
         {"put below", "guides added below", "linked outside", "hair object moved", "added guides removed",
          "taken out"}},
        {grown,
         {"put below", "switched off", "linked outside", "switched on", "taken out", "linked back",
          "put below by its local matrix"}},
        {grown,
         {"put below", "reopened", "linked outside", "reopened", "linked back", "removed", "reopened", "taken out"}},
        {grown, {"put below", "keyed", "linked outside", "linked back", "removed", "taken out"}},
        {grown, {"put below", "hair object keyed", "linked outside", "removed", "taken out"}},
        {followed,
         {"put below", "linked outside", "linked back", "switched off", "switched on", "hair object moved", "removed",
          "taken out"}},
        {followed,
         {"put below by its local matrix", "reopened", "linked outside", "keyed", "linked back", "removed",
          "taken out"}},
        {followed,
         {"put below", "hair object keyed", "switched off", "hair object dragged", "switched on", "taken out"}},
    };
    for (const double scale : {1.0, 7.3}) {
        for (const double share : {1.0, 0.3}) {
            for (const auto& [orderRoles, order] : orders) {
                roles = orderRoles;
                SCOPED_TRACE(
                    fmt::format("{} at scale {}, share {}: {}", roles.below, scale, share, fmt::join(order, ", ")));
                StartAtScale(scale);
                Doc().SetTime(BaseTime(0, 30));
                Testing::Groom groom = Grow(share);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                if (std::string_view(roles.taker) == "grounding") AddFollower(groom)->SetName("grounding");
                // The undoable steps since the last reopen or keys, each with the state before it.
                std::vector<std::pair<std::string, LockState>> done;
                std::optional<LockState> beforeLinkedOutside;
                for (const std::string& step : order) {
                    SCOPED_TRACE(step);
                    const LockState before = GetLockState(roles.below);
                    if (step == "reopened") {
                        SaveAndReload();
                        Evaluate();
                        ExpectLockStateAs(before, roles.below, scale, "reopened");
                        done.clear();
                        continue;
                    }
                    if (step == "keyed" || step == "hair object keyed") {
                        BaseObject* keyed = find(step == "keyed" ? roles.below : "follower");
                        const Vector position = keyed->GetMl().off;
                        ASSERT_TRUE(Host::SetAnimation(
                            *keyed, DescID(ID_BASEOBJECT_REL_POSITION),
                            {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(4, 1, -2)}}));
                        Doc().SetTime(BaseTime(5, 30));
                        Evaluate();
                        done.clear();
                        beforeLinkedOutside.reset();
                        continue;
                    }
                    steps.at(step)();
                    done.emplace_back(step, before);
                    // Linked outside and back is undone by hand.
                    if (step == "linked back" && beforeLinkedOutside)
                        ExpectLockStateAs(*beforeLinkedOutside, roles.below, scale, "linked back");
                    beforeLinkedOutside = step == "linked outside" ? std::optional(before) : std::nullopt;
                }
                const LockState last = GetLockState(roles.below);
                for (auto step = done.rbegin(); step != done.rend(); ++step) {
                    SCOPED_TRACE("undone: " + step->first);
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    ExpectLockStateAs(step->second, roles.below, scale, "undone");
                }
                for (std::size_t index = 0; index < done.size(); ++index) {
                    SCOPED_TRACE("done again: " + done[index].first);
                    steps.at(done[index].first)();
                    ExpectLockStateAs(index + 1 < done.size() ? done[index + 1].second : last, roles.below, scale,
                                      "done again");
                }
            }
        }
    }
    // Hair from Guides says so while no guides reach it.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Input guides is null")));
}

// A lock that gave up the object below the hair object is taken up as it was only while the hair object stands where
// the lock left it, as after an undo. Once the artist has moved the hair object by hand since, an operator that takes
// the object below again, switched on again or added afresh, leaves the hair object where the artist put it, and where
// it stands without the lock with it: the lock took back the grounding from before the move, which put the hair object
// without its lock 106 units off.
TEST_F(GrownHairFollowTest, AnObjectBelowTakenUpAgainAfterTheArtistMovedTheHairObjectKeepsTheMove) {
    enum class Edit { SwitchedOffAndOn, RemovedAndAddedAgain };
    for (const double scale : {1.0, 7.3}) {
        for (const Edit edit : {Edit::SwitchedOffAndOn, Edit::RemovedAndAddedAgain}) {
            SCOPED_TRACE(fmt::format("scale {}, edit {}", scale, static_cast<int>(edit)));
            StartAtScale(scale);
            Testing::Groom groom = Grow(1);
            BaseObject* hair = groom.hair;
            const Matrix placedMg = placed_->GetMg();
            Doc().InsertObject(placed_->Remove(), hair, hair->GetDownLast());
            placed_->SetMg(placedMg);
            Evaluate();
            const Matrix move = MatrixMove(Vector(1, 2, 3) * scale) * MatrixRotY(0.2);
            BaseObject* taker = groom[0];
            if (edit == Edit::SwitchedOffAndOn)
                Testing::Edit(taker, ID_BASEOBJECT_GENERATOR_FLAG, false);
            else {
                std::ignore = taker->Remove();
                Evaluate();
            }
            hair->SetMg(move * hair->GetMg());
            Evaluate();
            const Matrix moved = hair->GetMg();
            const Matrix below = placed_->GetMg();
            const Matrix unlocked = hair->GetNodeData<HairObject>()->GetUngroundedMatrix();
            if (edit == Edit::SwitchedOffAndOn)
                Testing::Edit(taker, ID_BASEOBJECT_GENERATOR_FLAG, true);
            else {
                std::unique_ptr<BaseObject> made = BaseObject::Alloc(PluginId::GuidesFromMeshModifier);
                made->SetParameter(GuidesFromMeshModifier::Count, 20);
                PlOperator::FromObject(hair->InsertChild(std::move(made)))->SetInputMesh(placed_);
                Evaluate();
            }
            EXPECT_EQ(placed_->GetUp(), hair);
            EXPECT_LT(GetMatrixGap(hair->GetMg(), moved), 1e-9 * scale) << "the hair object";
            EXPECT_LT(GetMatrixGap(placed_->GetMg(), below), 1e-9 * scale) << "the object below it";
            EXPECT_LT(GetMatrixGap(hair->GetNodeData<HairObject>()->GetUngroundedMatrix(), unlocked), 1e-9 * scale)
                << "without the lock";
        }
    }
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Input guides is null")));
}

// The operator that takes the object below the hair object, linked to an object outside it, which the hair object then
// follows with the one below, and linked back once that outside object has moved, in each way that it can: moved,
// keyed, moved by its parent, the link undone after the move, and for the object that a later operator has the hair
// object follow; with and without a reopen between, at scales 1 and 7.3. Where the lock left the hair object no longer
// holds, so the lock is not taken up as it was: the hair object stays where it stands, with the object below it and
// where it would stand without its lock, the strands stay on their mesh where it was carried, and no object outside
// moves it, as before the link outside. The hair object went back to where it would stand without its lock, 11.6
// units, and took the object below along, strands and all; under a later operator it followed the mesh of Guides
// from Mesh instead, 4.6 units off at scale 1 and 33 at 7.3 once that moved.
TEST_F(GrownHairFollowTest, AnOperatorLinkedBackToTheObjectBelowAfterTheFollowedObjectMovedMovesNothing) {
    enum class Way { Moved, Keyed, MovedByItsParent, LinkUndone };
    struct Case {
        const char* label;
        Way way;
        bool isFollowed;
    };
    const Case cases[] = {
        {"moved", Way::Moved, false},
        {"keyed", Way::Keyed, false},
        {"moved by its parent", Way::MovedByItsParent, false},
        {"the link undone after the move", Way::LinkUndone, false},
        {"moved, followed by a later operator", Way::Moved, true},
        {"keyed, followed by a later operator", Way::Keyed, true},
        {"the link undone, followed by a later operator", Way::LinkUndone, true},
    };
    for (const double scale : {1.0, 7.3}) {
        for (const bool reopens : {false, true}) {
            for (const auto& [label, way, isFollowed] : cases) {
                // A reopened scene has nothing to undo.
                if (reopens && way == Way::LinkUndone) continue;
                SCOPED_TRACE(fmt::format("{} at scale {}{}", label, scale, reopens ? ", reopened between" : ""));
                StartAtScale(scale);
                Doc().SetTime(BaseTime(0, 30));
                BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
                parent->SetName("parent");
                parent->SetMg(MatrixMove(Vector(5, 6, 7)) * MatrixRotZ(0.3));
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                if (isFollowed) AddFollower(groom)->SetName("grounding");
                const char* below = isFollowed ? "other" : "placed";
                const char* outside = isFollowed ? "placed" : "other";
                const char* taker = isFollowed ? "grounding" : "grown";
                const int link = isFollowed ? static_cast<int>(GroundStrandsBase::GroundMesh)
                                            : static_cast<int>(GuidesFromMeshModifier::DistributionMesh);
                const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
                const auto moveUnder = [](BaseObject* object, BaseObject* under) {
                    const Matrix mg = object->GetMg();
                    Doc().InsertObject(object->Remove(), under, under ? under->GetDownLast() : nullptr);
                    object->SetMg(mg);
                };
                moveUnder(find(below), groom.hair);
                if (way == Way::MovedByItsParent) moveUnder(find(outside), parent);
                Evaluate();
                // The strands on the mesh below the hair object, to be carried wherever that mesh goes.
                const LockState grown = GetLockState("placed");
                Testing::Edit(find(taker), DescID(link), GeData(BaseLink(find(outside))));
                ASSERT_LT(GetMatrixGap(find("follower")->GetMg(), find(outside)->GetMg()), 1e-9 * scale)
                    << "following the object outside";
                const Matrix move = MatrixMove(Vector(3, -4, 6) * scale) * MatrixRotY(0.3);
                if (way == Way::Keyed) {
                    BaseObject* keyed = find(outside);
                    const Vector position = keyed->GetMl().off;
                    ASSERT_TRUE(Host::SetAnimation(
                        *keyed, DescID(ID_BASEOBJECT_REL_POSITION),
                        {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(4, 1, -2) * scale}}));
                    Doc().SetTime(BaseTime(5, 30));
                } else {
                    BaseObject* moved = find(way == Way::MovedByItsParent ? "parent" : outside);
                    moved->SetMg(move * moved->GetMg());
                }
                Evaluate();
                if (reopens) {
                    SaveAndReload();
                    Evaluate();
                }
                const LockState before = GetLockState(below);
                ASSERT_GT(GetMatrixGap(before.hair, before.unlocked), scale) << "away from where it stands unlocked";
                if (way == Way::LinkUndone)
                    ASSERT_TRUE(Doc().DoUndo());
                else
                    Testing::Edit(find(taker), DescID(link), GeData(BaseLink(find(below))));
                Evaluate();
                const auto expectInPlace = [&](const std::string& when) {
                    const LockState state = GetLockState(below);
                    EXPECT_LT(GetMatrixGap(state.hair, before.hair), 1e-9 * scale) << when << ": the hair object";
                    EXPECT_LT(GetMatrixGap(state.below, before.below), 1e-9 * scale) << when << ": the object below";
                    EXPECT_LT(GetMatrixGap(state.unlocked, before.unlocked), 1e-9 * scale)
                        << when << ": without the lock";
                    EXPECT_EQ(state.belowParent, "follower") << when;
                    // The strands grown on the mesh below, where it has been carried since.
                    const Matrix carry = find("placed")->GetMg() * grown.below.GetInverse();
                    const float tolerance = 3e-4f * static_cast<float>(scale);
                    EXPECT_EQ(state.rendered.size(), grown.rendered.size()) << when;
                    EXPECT_LT(GetLargestMove(CarriedBy(grown.rendered, carry), state.rendered), tolerance)
                        << when << ": the render";
                    EXPECT_LT(GetLargestMove(state.shown, state.rendered), 1e-6f * static_cast<float>(scale))
                        << when << ": the viewport";
                };
                expectInPlace("linked back");
                if (reopens) {
                    SaveAndReload();
                    Evaluate();
                    expectInPlace("reopened");
                }
                // Neither the object below nor the one outside, which an earlier operator may still take, then moves
                // the hair object, as before the link outside.
                BaseObject* hair = find("follower");
                const Matrix hairPlace = hair->GetMg();
                for (const char* moved : {below, outside}) {
                    find(moved)->SetMg(MatrixMove(Vector(-2, 1, 4) * scale) * find(moved)->GetMg());
                    Evaluate();
                    EXPECT_LT(GetMatrixGap(hair->GetMg(), hairPlace), 1e-9 * scale) << moved << " moved";
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Input guides is null")));
}

// An operator that has the hair object follow an object outside it, Guides from Mesh or a later one, linked to a mesh
// below the hair object instead, with and without a reopen before, at scales 1 and 7.3: the hair object follows
// nothing any longer, and stays where it stands with the mesh below it, which it would carry off wherever it went, and
// where it would stand without its lock; the strands grow on that mesh where it stands. The hair object went back to
// where it stood before it followed, 106 units off, or took up the mesh of Guides from Mesh, 117 units off, and
// carried the mesh below along, up to 226 units at scale 7.3.
TEST_F(GrownHairFollowTest, AnOperatorLinkedFromAnObjectOutsideToAMeshBelowTheHairObjectMovesNothing) {
    for (const double scale : {1.0, 7.3}) {
        for (const bool reopens : {false, true}) {
            for (const bool isFollowed : {false, true}) {
                SCOPED_TRACE(fmt::format("{} at scale {}{}", isFollowed ? "a later operator" : "guides from mesh",
                                         scale, reopens ? ", reopened before" : ""));
                StartAtScale(scale);
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                if (isFollowed) AddFollower(groom)->SetName("grounding");
                AddInnerStrip(groom, scale);
                if (reopens) {
                    SaveAndReload();
                    Evaluate();
                }
                const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
                const LockState before = GetLockState("inner");
                Testing::Edit(find(isFollowed ? "grounding" : "grown"),
                              DescID(isFollowed ? static_cast<int>(GroundStrandsBase::GroundMesh)
                                                : static_cast<int>(GuidesFromMeshModifier::DistributionMesh)),
                              GeData(BaseLink(find("inner"))));
                const LockState after = GetLockState("inner");
                EXPECT_LT(GetMatrixGap(after.hair, before.hair), 1e-9 * scale) << "the hair object";
                EXPECT_LT(GetMatrixGap(after.below, before.below), 1e-9 * scale) << "the mesh below";
                EXPECT_LT(GetMatrixGap(after.unlocked, before.unlocked), 1e-9 * scale) << "without the lock";
                EXPECT_LT(GetLargestMove(after.shown, after.rendered), 1e-6f * static_cast<float>(scale))
                    << "the viewport";
                ASSERT_FALSE(after.rendered.empty());
                // Grown on the mesh below, or still on the mesh outside where it stands.
                const Matrix toMesh = find(isFollowed ? "placed" : "inner")->GetMg().GetInverse();
                float off = 0;
                for (const auto& [id, points] : after.rendered)
                    off = std::max(off, static_cast<float>(std::abs((toMesh * GetHostValue(points.front())).y)));
                EXPECT_LT(off, 1e-4f) << "the roots off their mesh";
                const Matrix hairPlace = find("follower")->GetMg();
                for (const char* moved : {"placed", "other"}) {
                    find(moved)->SetMg(MatrixMove(Vector(-2, 1, 4) * scale) * find(moved)->GetMg());
                    Evaluate();
                    EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), hairPlace), 1e-9 * scale) << moved << " moved";
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Guides from Mesh on a mesh below the hair object and a later operator on another mesh below it: Guides from Mesh
// linked to an object outside, which the hair object then follows with both meshes, and linked back once that object
// has moved, with and without a reopen between, at scales 1 and 7.3. The hair object stays where it stands with both
// meshes, and where it would stand without its lock; undone, it stands on the object outside again and follows it, and
// linked back again it stays. The hair object went back to where it would stand without its lock and carried both
// meshes along, 11.6 units.
TEST_F(GrownHairFollowTest, GuidesFromMeshLinkedBackBelowTheHairObjectBeforeALaterOperatorBelowItMovesNothing) {
    for (const double scale : {1.0, 7.3}) {
        for (const bool reopens : {false, true}) {
            SCOPED_TRACE(fmt::format("scale {}{}", scale, reopens ? ", reopened between" : ""));
            StartAtScale(scale);
            Testing::Groom groom = Grow(0.5);
            groom.hair->SetName("follower");
            groom[0]->SetName("grown");
            const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
            const auto putUnder = [](BaseObject* object, BaseObject* under, const Matrix& mg) {
                Doc().InsertObject(object->Remove(), under, under->GetDownLast());
                object->SetMg(mg);
            };
            putUnder(placed_, groom.hair, placed_->GetMg());
            Evaluate();
            PolygonObject* inner = Testing::AddQuadStrip(2);
            inner->SetName("inner");
            putUnder(inner, groom.hair,
                     groom.hair->GetMg() * MatrixMove(Vector(3, 1, -2) * scale) * MatrixRotX(0.7) *
                         MatrixScale(Vector(0.5, 1, 1) * scale));
            groom.AddFollower(inner)->SetName("grounding");
            Evaluate();
            const DescID link(GuidesFromMeshModifier::DistributionMesh);
            Testing::Edit(find("grown"), link, GeData(BaseLink(find("other"))));
            ASSERT_LT(GetMatrixGap(find("follower")->GetMg(), find("other")->GetMg()), 1e-9 * scale)
                << "following the object outside";
            find("other")->SetMg(MatrixMove(Vector(3, -4, 6) * scale) * MatrixRotY(0.3) * find("other")->GetMg());
            Evaluate();
            if (reopens) {
                SaveAndReload();
                Evaluate();
            }
            const LockState outside = GetLockState("placed");
            const Matrix innerPlace = find("inner")->GetMg();
            ASSERT_GT(GetMatrixGap(outside.hair, outside.unlocked), scale) << "away from where it stands unlocked";
            Testing::Edit(find("grown"), link, GeData(BaseLink(find("placed"))));
            const auto expectInPlace = [&](const std::string& when) {
                const LockState state = GetLockState("placed");
                EXPECT_LT(GetMatrixGap(state.hair, outside.hair), 1e-9 * scale) << when << ": the hair object";
                EXPECT_LT(GetMatrixGap(state.below, outside.below), 1e-9 * scale) << when << ": the mesh below";
                EXPECT_LT(GetMatrixGap(find("inner")->GetMg(), innerPlace), 1e-9 * scale) << when << ": the other one";
                EXPECT_LT(GetMatrixGap(state.unlocked, outside.unlocked), 1e-9 * scale) << when << ": without the lock";
                EXPECT_LT(GetLargestMove(state.shown, state.rendered), 1e-6f * static_cast<float>(scale))
                    << when << ": the viewport";
            };
            expectInPlace("linked back");
            if (reopens) {
                SaveAndReload();
                Evaluate();
                expectInPlace("reopened");
            } else {
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), find("other")->GetMg()), 1e-9 * scale)
                    << "undone: on the object outside";
                const Matrix step = MatrixMove(Vector(1, 2, -1) * scale);
                find("other")->SetMg(step * find("other")->GetMg());
                Evaluate();
                EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), find("other")->GetMg()), 1e-9 * scale)
                    << "undone: following the object outside";
                find("other")->SetMg(step.GetInverse() * find("other")->GetMg());
                Evaluate();
                Testing::Edit(find("grown"), link, GeData(BaseLink(find("placed"))));
                expectInPlace("linked back again");
            }
            const Matrix hairPlace = find("follower")->GetMg();
            for (const char* moved : {"placed", "inner", "other"}) {
                find(moved)->SetMg(MatrixMove(Vector(-2, 1, 4) * scale) * find(moved)->GetMg());
                Evaluate();
                EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), hairPlace), 1e-9 * scale) << moved << " moved";
            }
        }
    }
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Input guides is null")));
}

// Guides from Mesh linked from an object outside the hair object to a mesh below it that stands away from it, then
// that mesh taken out of the hair object, at scales 1 and 7.3: the hair object follows it as a mesh taken out always
// does, and keeps where it would stand without its lock, and goes there once Guides from Mesh is switched off. That
// place went with the mesh, 43 units off at scale 1 and 639 at 7.3.
TEST_F(GrownHairFollowTest, AMeshBelowLinkedFromOutsideThenTakenOutKeepsWhereTheHairObjectStandsUnlocked) {
    for (const double scale : {1.0, 7.3}) {
        SCOPED_TRACE(fmt::format("scale {}", scale));
        StartAtScale(scale);
        Testing::Groom groom = Grow(1);
        BaseObject* hair = groom.hair;
        Doc().InsertObject(other_->Remove(), hair, hair->GetDownLast());
        other_->SetMg(hair->GetMg() * MatrixMove(Vector(3, 1, -2) * scale) * MatrixRotX(0.7) *
                      MatrixScale(Vector(scale)));
        Evaluate();
        Testing::Edit(groom[0], DescID(GuidesFromMeshModifier::DistributionMesh), GeData(BaseLink(other_)));
        ASSERT_GT(GetMatrixGap(hair->GetMg(), other_->GetMg()), scale) << "away from the mesh below";
        const Matrix unlocked = hair->GetNodeData<HairObject>()->GetUngroundedMatrix();
        const Matrix mg = other_->GetMg();
        Doc().InsertObject(other_->Remove(), nullptr, nullptr);
        other_->SetMg(mg);
        Evaluate();
        EXPECT_LT(GetMatrixGap(hair->GetMg(), other_->GetMg()), 1e-9 * scale) << "taken out: on the mesh";
        EXPECT_LT(GetMatrixGap(hair->GetNodeData<HairObject>()->GetUngroundedMatrix(), unlocked), 1e-9 * scale)
            << "taken out: without the lock";
        const Matrix move = MatrixMove(Vector(-2, 1, 4) * scale);
        other_->SetMg(move * other_->GetMg());
        Evaluate();
        EXPECT_LT(GetMatrixGap(hair->GetMg(), other_->GetMg()), 1e-9 * scale) << "the mesh moved";
        Testing::Edit(groom[0], ID_BASEOBJECT_GENERATOR_FLAG, false);
        EXPECT_LT(GetMatrixGap(hair->GetMg(), move * unlocked), 1e-9 * scale) << "Guides from Mesh switched off";
    }
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Input guides is null")));
}

// A mesh below the hair object that the lock holds, taken out of it: the later operator linked from an object outside
// to it while Guides from Mesh takes a mesh outside, the mesh that the later operator has the hair object follow put
// below it and moved there, and, the reverse, Guides from Mesh linked to it while the later operator takes an object
// outside; taken out by itself or with a parent below the hair object, after the object outside was keyed or after
// the hair object's parent moved it with the mesh, with and without a reopen before, by a scene that lacks the entries
// that keep where the hair object stood, at scales 1 and 7.3. The hair object follows the mesh taken out, as it does
// any that the last operator takes, or stays on the object that it follows; it keeps where it would stand without its
// lock, the mesh stays where it is and the strands where they grew. The undo of the move and the move done again bring
// each back. Where the hair object stood without its lock went with the mesh, up to 10.2 units at scale 1 and 239
// at 7.3, with the strands of the later operator, 94 and 298 units; undone, the hair object stayed on the mesh and
// carried it off, up to 1,047 units.
TEST_F(GrownHairFollowTest, AMeshBelowThatTheLockHoldsTakenOutKeepsWhereTheHairObjectStandsUnlocked) {
    enum class Hold { LaterOperatorLinkedBelow, FollowedMeshMovedBelow, GuidesLinkedBelow };
    enum class Before { Nothing, Keyed, ParentMoved };
    enum class Reopen { No, Yes, WithoutHeldPlace };
    const std::pair<const char*, Hold> holds[] = {
        {"the later operator linked below", Hold::LaterOperatorLinkedBelow},
        {"the followed mesh moved below", Hold::FollowedMeshMovedBelow},
        {"guides from mesh linked below", Hold::GuidesLinkedBelow},
    };
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    for (const double scale : {1.0, 7.3}) {
        for (const auto& [label, hold] : holds) {
            for (const bool byParent : {false, true}) {
                for (const Before before : {Before::Nothing, Before::Keyed, Before::ParentMoved}) {
                    for (const Reopen reopen : {Reopen::No, Reopen::Yes, Reopen::WithoutHeldPlace}) {
                        SCOPED_TRACE(fmt::format("{} at scale {}{}{}{}", label, scale, byParent ? ", by a parent" : "",
                                                 before == Before::Keyed         ? ", keyed"
                                                 : before == Before::ParentMoved ? ", its parent moved"
                                                                                 : "",
                                                 reopen == Reopen::No    ? ""
                                                 : reopen == Reopen::Yes ? ", reopened"
                                                                         : ", reopened without the held place"));
                        StartAtScale(scale);
                        Doc().SetTime(BaseTime(0, 30));
                        Testing::Groom groom = Grow(0.5);
                        BaseObject* hair = groom.hair;
                        hair->SetName("follower");
                        groom[0]->SetName("grown");
                        AddFollower(groom)->SetName("grounding");
                        if (before == Before::ParentMoved) {
                            BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
                            parent->SetName("parent");
                            parent->SetMg(MatrixMove(Vector(5, 6, 7)) * MatrixRotZ(0.3));
                            const Matrix mg = hair->GetMg();
                            Doc().InsertObject(hair->Remove(), parent, nullptr);
                            hair->SetMg(mg);
                            Evaluate();
                        }
                        if (before == Before::Keyed) {
                            const Vector position = other_->GetMl().off;
                            ASSERT_TRUE(Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION),
                                                           {{BaseTime(0, 30), position},
                                                            {BaseTime(10, 30), position + Vector(4, 1, -2) * scale}}));
                            Doc().SetTime(BaseTime(5, 30));
                            Evaluate();
                        }
                        const Matrix beside = hair->GetMg() * MatrixMove(Vector(3, 1, -2) * scale) * MatrixRotX(0.7) *
                                              MatrixScale(Vector(0.5, 1, 1) * scale);
                        BaseObject* holder = hair;
                        if (byParent) {
                            holder = Doc().InsertObject(BaseObject::Alloc(Onull), hair, hair->GetDownLast());
                            holder->SetName("holder");
                            holder->SetMg(hair->GetMg() * MatrixMove(Vector(-1, 2, 1) * scale));
                        }
                        const char* below = hold == Hold::FollowedMeshMovedBelow ? "other" : "inner";
                        if (hold == Hold::FollowedMeshMovedBelow) {
                            ASSERT_TRUE(Host::SetAnimation(*other_, DescID(ID_BASEOBJECT_REL_POSITION), {}));
                            const Matrix mg = other_->GetMg();
                            Doc().InsertObject(other_->Remove(), holder, holder->GetDownLast());
                            other_->SetMg(mg);
                            Evaluate();
                            other_->SetMg(MatrixMove(Vector(2, -3, 1) * scale) * MatrixRotY(0.4) * other_->GetMg());
                            Evaluate();
                        } else {
                            PolygonObject* inner = Testing::AddQuadStrip(2);
                            inner->SetName("inner");
                            Doc().InsertObject(inner->Remove(), holder, holder->GetDownLast());
                            inner->SetMg(beside);
                            Evaluate();
                            Testing::Edit(find(hold == Hold::GuidesLinkedBelow ? "grown" : "grounding"),
                                          DescID(hold == Hold::GuidesLinkedBelow
                                                     ? static_cast<int>(GuidesFromMeshModifier::DistributionMesh)
                                                     : static_cast<int>(GroundStrandsBase::GroundMesh)),
                                          GeData(BaseLink(inner)));
                        }
                        if (before == Before::ParentMoved) {
                            BaseObject* parent = find("parent");
                            parent->SetMg(MatrixMove(Vector(-2, 3, 1) * scale) * MatrixRotY(0.5) * parent->GetMg());
                            Evaluate();
                        }
                        if (reopen == Reopen::WithoutHeldPlace) {
                            // As a scene saved before the hair object kept where it stood.
                            ASSERT_TRUE(hair->GetDataInstance()->RemoveData(HairObject::HeldPlace) ||
                                        hold == Hold::GuidesLinkedBelow);
                        }
                        if (reopen != Reopen::No) {
                            SaveAndReload();
                            Evaluate();
                        }
                        hair = find("follower");
                        const LockState held = GetLockState(below);
                        ASSERT_GT(GetMatrixGap(held.hair, held.below), scale) << "away from the mesh below";
                        BaseObject* moved = find(byParent ? "holder" : below);
                        const auto takeOut = [&] {
                            Doc().StartUndo();
                            Doc().AddUndo(UNDOTYPE::CHANGE, moved);
                            const Matrix mg = moved->GetMg();
                            Doc().InsertObject(moved->Remove(), nullptr, nullptr);
                            moved->SetMg(mg);
                            Doc().EndUndo();
                            Evaluate();
                        };
                        // The strands differ by rounding only, under a parent too: some 2.8e-5 at scale 7.3, as far as
                        // 2,700 units out.
                        const float tolerance = 3e-4f * static_cast<float>(scale);
                        const auto expectAs = [&](const LockState& expected, const Matrix& followed,
                                                  const std::string& when) {
                            const LockState state = GetLockState(below);
                            EXPECT_LT(GetMatrixGap(state.hair, followed), 1e-9 * scale) << when << ": the hair object";
                            EXPECT_LT(GetMatrixGap(state.below, expected.below), 1e-9 * scale) << when << ": the mesh";
                            EXPECT_LT(GetMatrixGap(state.unlocked, expected.unlocked), 1e-9 * scale)
                                << when << ": without the lock";
                            EXPECT_EQ(state.belowParent, expected.belowParent) << when;
                            EXPECT_EQ(state.rendered.size(), expected.rendered.size()) << when;
                            EXPECT_LT(GetLargestMove(expected.rendered, state.rendered), tolerance)
                                << when << ": the render";
                            EXPECT_LT(GetLargestMove(state.shown, state.rendered), 1e-6f * static_cast<float>(scale))
                                << when << ": the viewport";
                        };
                        takeOut();
                        const LockState out = GetLockState(below);
                        const Matrix followed = find(hold == Hold::GuidesLinkedBelow ? "other" : below)->GetMg();
                        LockState expected = held;
                        if (!byParent) expected.belowParent = "";
                        expectAs(expected, followed, "taken out");
                        ASSERT_TRUE(Doc().DoUndo());
                        Evaluate();
                        expectAs(held, held.hair, "undone");
                        takeOut();
                        expectAs(out, out.hair, "done again");
                        // The operator that takes it switched off: the hair object follows what the one before takes,
                        // from where it stands without its lock.
                        if (hold != Hold::GuidesLinkedBelow) {
                            Testing::Edit(find("grounding"), ID_BASEOBJECT_GENERATOR_FLAG, false);
                            EXPECT_LT(GetMatrixGap(hair->GetMg(), find("placed")->GetMg()), 1e-9 * scale)
                                << "switched off: on the mesh of guides from mesh";
                            EXPECT_LT(
                                GetMatrixGap(hair->GetNodeData<HairObject>()->GetUngroundedMatrix(), held.unlocked),
                                1e-9 * scale)
                                << "switched off: without the lock";
                        }
                    }
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The object that a later operator has the hair object follow, deleted while Guides from Mesh takes a mesh below the
// hair object, its own mesh put there or another linked there, with and without a reopen before, at scales 1 and 7.3:
// as when that operator is switched off, the hair object stays where it stands, with the mesh below it and its
// strands, and keeps where it would stand without its lock; the deletion undone, it follows the object again, and
// done again, it stays, also where another Guides from Mesh takes a mesh outside. The hair object went back to where
// it would stand without its lock, 11.6 units, and carried the mesh below and its strands along, up to 98 and 100 units
// at scale 1 and 181 and 2,263 at 7.3; beside a mesh outside, it followed that mesh, 116.7 units, and carried the mesh
// below 118 units.
TEST_F(GrownHairFollowTest, TheFollowedObjectDeletedWhileAMeshBelowIsTakenMovesNothing) {
    enum class Below { OwnMesh, Linked, BesideOneOutside };
    const std::pair<const char*, Below> belows[] = {
        {"its own mesh put below", Below::OwnMesh},
        {"guides linked below", Below::Linked},
        {"guides added below, guides outside", Below::BesideOneOutside},
    };
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    for (const double scale : {1.0, 7.3}) {
        for (const auto& [label, way] : belows) {
            for (const bool reopens : {false, true}) {
                SCOPED_TRACE(fmt::format("{} at scale {}{}", label, scale, reopens ? ", reopened before" : ""));
                const bool linkedBelow = way != Below::OwnMesh;
                StartAtScale(scale);
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                AddFollower(groom)->SetName("grounding");
                const char* below = linkedBelow ? "inner" : "placed";
                if (linkedBelow) {
                    PolygonObject* inner = AddInnerStrip(groom, scale);
                    if (way == Below::Linked) {
                        Testing::Edit(groom[0], DescID(GuidesFromMeshModifier::DistributionMesh),
                                      GeData(BaseLink(inner)));
                    } else {
                        BaseObject* added =
                            groom.hair->InsertChild(BaseObject::Alloc(PluginId::GuidesFromMeshModifier), groom[0]);
                        added->SetParameter(GuidesFromMeshModifier::Count, 20);
                        ASSERT_TRUE(PlOperator::FromObject(added)->SetInputMesh(inner));
                        Evaluate();
                    }
                } else {
                    const Matrix mg = placed_->GetMg();
                    Doc().InsertObject(placed_->Remove(), groom.hair, groom.hair->GetDownLast());
                    placed_->SetMg(mg);
                    Evaluate();
                }
                if (reopens) {
                    SaveAndReload();
                    Evaluate();
                }
                const LockState following = GetLockState(below);
                ASSERT_LT(GetMatrixGap(following.hair, find("other")->GetMg()), 1e-9 * scale) << "following";
                ASSERT_GT(GetMatrixGap(following.hair, following.unlocked), scale) << "away from its place unlocked";
                // Strands grown while the hair object follows nothing differ from those grown in the space of the
                // object that it followed by rounding only, as far as 2,700 units out at scale 7.3.
                const auto expectInPlace = [&](const std::string& when) {
                    const LockState state = GetLockState(below);
                    EXPECT_LT(GetMatrixGap(state.hair, following.hair), 1e-9 * scale) << when << ": the hair object";
                    EXPECT_LT(GetMatrixGap(state.below, following.below), 1e-9 * scale) << when << ": the mesh below";
                    EXPECT_LT(GetMatrixGap(state.unlocked, following.unlocked), 1e-9 * scale)
                        << when << ": without the lock";
                    EXPECT_EQ(state.rendered.size(), following.rendered.size()) << when;
                    const float tolerance = 3e-4f * static_cast<float>(scale);
                    EXPECT_LT(GetLargestMove(following.rendered, state.rendered), tolerance) << when << ": the render";
                    EXPECT_LT(GetLargestMove(state.shown, state.rendered), 1e-6f * static_cast<float>(scale))
                        << when << ": the viewport";
                };
                const auto remove = [&] {
                    BaseObject* other = find("other");
                    Doc().StartUndo();
                    Doc().AddUndo(UNDOTYPE::DELETEOBJ, other);
                    std::ignore = other->Remove();
                    Doc().EndUndo();
                    Evaluate();
                };
                remove();
                expectInPlace("deleted");
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                expectInPlace("undone");
                const Matrix step = MatrixMove(Vector(1, 2, -1) * scale);
                find("other")->SetMg(step * find("other")->GetMg());
                Evaluate();
                EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), find("other")->GetMg()), 1e-9 * scale)
                    << "undone: following the object";
                find("other")->SetMg(step.GetInverse() * find("other")->GetMg());
                Evaluate();
                remove();
                expectInPlace("deleted again");
                find(below)->SetMg(step * find(below)->GetMg());
                Evaluate();
                EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), following.hair), 1e-9 * scale) << "the mesh moved";
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A mesh below the hair object that the lock holds, deleted: linked there from an object outside while Guides from
// Mesh takes a mesh outside, or the mesh of Guides from Mesh put there while no later operator has the hair object
// follow another, with and without a reopen before, at scales 1 and 7.3. Deleted, it leaves the hair object as
// switching off the operator that takes it does: on the mesh outside, or where it stands; the deletion undone, the hair
// object, the mesh and the strands stand as before, and so again after a second deletion and undo. Undone, the hair
// object stayed on the mesh outside and carried the mesh back below it 116.7 units off, its strands 155 units at scale
// 1 and 428 at 7.3; with no mesh outside, the deletion put the hair object back where it stood before it followed, 106
// units at scale 1.
TEST_F(GrownHairFollowTest, AMeshBelowThatTheLockHoldsDeletedAndUndoneStandsAsBefore) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    for (const double scale : {1.0, 7.3}) {
        for (const bool isOutside : {true, false}) {
            for (const bool reopens : {false, true}) {
                SCOPED_TRACE(fmt::format("{} at scale {}{}", isOutside ? "linked below" : "its own mesh put below",
                                         scale, reopens ? ", reopened before" : ""));
                StartAtScale(scale);
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                BaseObject* grounding = AddFollower(groom);
                grounding->SetName("grounding");
                const char* below = isOutside ? "inner" : "placed";
                if (isOutside) {
                    PolygonObject* inner = AddInnerStrip(groom, scale);
                    Testing::Edit(grounding, DescID(GroundStrandsBase::GroundMesh), GeData(BaseLink(inner)));
                } else {
                    Testing::Edit(grounding, ID_BASEOBJECT_GENERATOR_FLAG, false);
                    const Matrix mg = placed_->GetMg();
                    Doc().InsertObject(placed_->Remove(), groom.hair, groom.hair->GetDownLast());
                    placed_->SetMg(mg);
                    Evaluate();
                    groom.hair->SetMg(MatrixMove(Vector(1, 2, 3) * scale) * MatrixRotY(0.2) * groom.hair->GetMg());
                    Evaluate();
                }
                if (reopens) {
                    SaveAndReload();
                    Evaluate();
                }
                const LockState before = GetLockState(below);
                ASSERT_GT(GetMatrixGap(before.hair, before.unlocked), scale) << "away from its place unlocked";
                const Matrix outside = find("placed")->GetMg();
                for (const char* pass : {"", " again"}) {
                    BaseObject* deleted = find(below);
                    Doc().StartUndo();
                    Doc().AddUndo(UNDOTYPE::DELETEOBJ, deleted);
                    std::ignore = deleted->Remove();
                    Doc().EndUndo();
                    Evaluate();
                    const Matrix expected = isOutside ? outside : before.hair;
                    EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), expected), 1e-9 * scale) << "deleted" << pass;
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    ExpectLockStateAs(before, below, scale, std::string("undone") + pass);
                }
            }
        }
    }
    // Hair from Guides says so while the mesh of Guides from Mesh is deleted.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Hair from Guides has 0 guides")));
}

// Guides from Mesh on the mesh outside, another on a mesh below the hair object, and a Ground Strands on another object
// outside that the hair object follows, before or after the guides below: switching Ground Strands off, removing it or
// clearing its link, then undoing that, leaves the scene as it was, at scales 1 and 7.3, with and without a reopen
// before the edit, or switched on again after a reopen. Undone, the hair object, the mesh below and the
// strands stand as before, and a move of the other object moves them as it did before the edit; done again, they stand
// as after it. The lock stayed on the mesh below after the undo: the hair object stood right, but no longer followed
// the other object; moved, that left the hair object 3.3 units off and the mesh below 2.8 at scale 1, 18.8 and 35.7
// at 7.3, the strands up to 14.7 and 634 units.
TEST_F(GrownHairFollowTest, AnOperatorOutsideEditedAndUndoneBesideAMeshBelowIsFollowedAsBefore) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    enum class Way { SwitchedOff, Removed, LinkCleared };
    const std::pair<const char*, Way> ways[] = {
        {"switched off", Way::SwitchedOff},
        {"removed", Way::Removed},
        {"link cleared", Way::LinkCleared},
    };
    for (const double scale : {1.0, 7.3}) {
        for (const bool isBelowLast : {false, true}) {
            for (const auto& [label, way] : ways) {
                for (const bool reopens : {false, true}) {
                    SCOPED_TRACE(fmt::format("{}, {} at scale {}{}",
                                             isBelowLast ? "guides below last" : "grounding last", label, scale,
                                             reopens ? ", reopened before" : ""));
                    GrowBesideAMeshBelow(scale, isBelowLast);
                    if (reopens) {
                        SaveAndReload();
                        Evaluate();
                    }
                    const Matrix step = MatrixMove(Vector(1, 2, -1.5) * scale) * MatrixRotY(0.3);
                    const auto moveOther = [&](const Matrix& move) {
                        find("other")->SetMg(move * find("other")->GetMg());
                        Evaluate();
                    };
                    // Strands carried away with the other object and back differ by rounding only, 1.2e-4 at most as
                    // far as 2,700 units out at scale 7.3.
                    const auto expectAs = [&](const LockState& expected, const std::string& when) {
                        const LockState state = GetLockState("inner");
                        EXPECT_LT(GetMatrixGap(state.hair, expected.hair), 1e-9 * scale) << when << ": the hair object";
                        EXPECT_LT(GetMatrixGap(state.below, expected.below), 1e-9 * scale)
                            << when << ": the mesh below";
                        EXPECT_LT(GetMatrixGap(state.unlocked, expected.unlocked), 1e-9 * scale)
                            << when << ": without the lock";
                        EXPECT_EQ(state.belowParent, "follower") << when;
                        EXPECT_EQ(state.rendered.size(), expected.rendered.size()) << when;
                        const float tolerance = 3e-5f * static_cast<float>(scale);
                        EXPECT_LT(GetLargestMove(expected.rendered, state.rendered), tolerance)
                            << when << ": the render";
                        EXPECT_LT(GetLargestMove(state.shown, state.rendered), tolerance) << when << ": the viewport";
                    };
                    const LockState before = GetLockState("inner");
                    moveOther(step);
                    const LockState moved = GetLockState("inner");
                    ASSERT_LT(GetMatrixGap(moved.hair, find("other")->GetMg()), 1e-9 * scale) << "following";
                    moveOther(step.GetInverse());
                    expectAs(before, "moved back");

                    const Way how = way;
                    const auto edit = [&] {
                        BaseObject* edited = find("grounding");
                        switch (how) {
                            case Way::SwitchedOff: Testing::Edit(edited, ID_BASEOBJECT_GENERATOR_FLAG, false); break;
                            case Way::Removed:
                                Doc().StartUndo();
                                Doc().AddUndo(UNDOTYPE::DELETEOBJ, edited);
                                std::ignore = edited->Remove();
                                Doc().EndUndo();
                                Evaluate();
                                break;
                            case Way::LinkCleared:
                                Testing::Edit(edited, DescID(GroundStrandsBase::GroundMesh), GeData(BaseLink()));
                                break;
                        }
                    };
                    edit();
                    const LockState after = GetLockState("inner");
                    for (const char* pass : {"", " again"}) {
                        ASSERT_TRUE(Doc().DoUndo());
                        Evaluate();
                        expectAs(before, std::string("undone") + pass);
                        moveOther(step);
                        expectAs(moved, std::string("undone, the other object moved") + pass);
                        moveOther(step.GetInverse());
                        expectAs(before, std::string("undone, moved back") + pass);
                        edit();
                        expectAs(after, std::string("done again") + pass);
                    }
                    // A reopen clears the undo: the operator switched on again afterwards does what an undo does.
                    if (!reopens || how != Way::SwitchedOff) continue;
                    SaveAndReload();
                    Evaluate();
                    expectAs(after, "reopened after the edit");
                    Testing::Edit(find("grounding"), ID_BASEOBJECT_GENERATOR_FLAG, true);
                    expectAs(before, "taken again after a reopen");
                    moveOther(step);
                    expectAs(moved, "taken again after a reopen, the other object moved");
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// With the Ground Strands before the guides below, switching those guides off or removing them leaves the guides of the
// strip grounded on the other object, far from them: their roots all stand at its corner nearest to them, on the mesh
// that Hair from Guides now grows on. It grows then as the same stack grown afresh does, in every guide area, at scales
// 1 and 7.3, with and without a reopen before the edit: where the circles through the nearest guide have no size, it
// says so, as it does afresh; and the undo grows the hair as before without a word.
TEST_F(GrownHairFollowTest, GuidesBelowSwitchedOffBehindAGroundingOutsideGrowAsTheStackAfresh) {
    using Area = Quorvel::Plumara::HairFromGuidesGenerator::GuideArea;
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    const auto setArea = [](Area area) {
        Testing::Edit(FindFirstObjectByType(&Doc(), PluginId::HairFromGuidesModifier),
                      HairFromGuidesModifier::GuideArea, static_cast<int>(area));
    };
    const auto takeSaid = [] {
        const std::vector<std::string> lines = TakeConsole();
        return std::set<std::string>(lines.begin(), lines.end());
    };
    for (const double scale : {1.0, 7.3}) {
        for (const Area area : {Area::NClosestGuides, Area::Barycentric, Area::Circle}) {
            for (const bool removes : {false, true}) {
                for (const bool reopens : {false, true}) {
                    SCOPED_TRACE(fmt::format("area {}, {} at scale {}{}", static_cast<int>(area),
                                             removes ? "removed" : "switched off", scale,
                                             reopens ? ", reopened before" : ""));
                    GrowBesideAMeshBelow(scale, true);
                    setArea(area);
                    if (reopens) {
                        SaveAndReload();
                        Evaluate();
                    }
                    const Placed before = GetPlaced("follower");
                    ASSERT_THAT(takeSaid(), IsEmpty());
                    if (removes) {
                        BaseObject* added = find("added");
                        Doc().StartUndo();
                        Doc().AddUndo(UNDOTYPE::DELETEOBJ, added);
                        std::ignore = added->Remove();
                        Doc().EndUndo();
                        Evaluate();
                    } else {
                        Testing::Edit(find("added"), ID_BASEOBJECT_GENERATOR_FLAG, false);
                    }
                    const Placed edited = GetPlaced("follower");
                    const std::set<std::string> said = takeSaid();
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    ExpectPlacedAs(before, "undone", "follower");
                    EXPECT_THAT(takeSaid(), IsEmpty()) << "undone";

                    StartAtScale(scale);
                    Testing::Groom afresh = Grow(0.5);
                    afresh.hair->SetName("follower");
                    setArea(area);
                    BaseObject* grounding = AddFollower(afresh);
                    Doc().InsertObject(grounding->Remove(), afresh.hair, afresh[0]);
                    Evaluate();
                    const Placed grown = GetPlaced("follower");
                    EXPECT_EQ(takeSaid(), said);
                    EXPECT_EQ(said.empty(), area != Area::Circle);
                    EXPECT_EQ(edited.rendered.size(), grown.rendered.size());
                    EXPECT_EQ(edited.shown.size(), grown.shown.size());
                    EXPECT_EQ(edited.rendered.empty(), area == Area::Circle);
                    const float tolerance = 3e-5f * static_cast<float>(scale);
                    EXPECT_LE(GetStrandGap(grown.rendered, edited.rendered), tolerance) << "the render";
                    EXPECT_LE(GetStrandGap(grown.shown, edited.shown), tolerance) << "the viewport";
                    EXPECT_LE(GetStrandGap(edited.shown, edited.rendered), tolerance) << "the viewport's strands";
                }
            }
        }
    }
}

// A Ground Strands that nothing above hands strands to says so once, not at every evaluation while the other object
// that it has the hair object follow moves, and again once it has had strands and lacks them anew. It said so up to
// five times over four moves.
TEST_F(GrownHairFollowTest, AGroundingThatNothingAboveFeedsSaysSoOnce) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    const std::string line = "GroundStrandsModifier:: Input guides is null";
    GrowBesideAMeshBelow(1, true);
    ASSERT_THAT(TakeConsole(), IsEmpty());
    for (const char* pass : {"", " again"}) {
        Testing::Edit(find("grown"), ID_BASEOBJECT_GENERATOR_FLAG, false);
        for (int move = 0; move < 4; ++move) {
            find("other")->SetMg(MatrixMove(Vector(1, 2, -1.5)) * find("other")->GetMg());
            Evaluate();
        }
        EXPECT_THAT(TakeConsole(), testing::ElementsAre(line)) << "switched off" << pass;
        Testing::Edit(find("grown"), ID_BASEOBJECT_GENERATOR_FLAG, true);
        EXPECT_THAT(TakeConsole(), IsEmpty()) << "switched on" << pass;
    }
}

// A mesh below the hair object that the lock holds, taken out or deleted, or the operator that takes it switched off,
// at one frame, the frame changed, and the edit undone, with the hair object keyed at two frames, or the object
// outside that it follows keyed instead, at scales 1 and 7.3; and the hair object moved off its keys by hand, which
// holds until the time changes, and the edit undone at the same frame: undone, the scene is what it was at the current
// frame before the edit, and the edit done again there is what it gives at that frame. The hair object stood where
// its keys had put it at the frame of the edit, 0.9 units off at scale 1 and 6.7 at 7.3, and carried the mesh below
// along, until the time changed again; with no mesh outside, the undone deletion lost where the hair object would stand
// without its lock, 106 units off.
TEST_F(GrownHairFollowTest, AMeshBelowThatTheLockHoldsTakenOutAtAnotherFrameAndUndoneStandsAsAtTheCurrentFrame) {
    enum class Set { LaterOperatorLinkedBelow, OwnMeshBelow, GuidesLinkedBelow };
    enum class Way { TakenOut, Deleted, SwitchedOff };
    struct Case {
        const char* label;
        Set set;
        Way way;
        bool keysHair = true, movedByHand = false, keysParent = false;
        enum class Keys { PositionAndRotation, Position, None } keys = Keys::PositionAndRotation;
    };
    const Case cases[] = {
        {"the later operator linked below, taken out", Set::LaterOperatorLinkedBelow, Way::TakenOut},
        {"the later operator linked below, deleted", Set::LaterOperatorLinkedBelow, Way::Deleted},
        {"the later operator linked below, switched off", Set::LaterOperatorLinkedBelow, Way::SwitchedOff},
        {"its own mesh put below, deleted", Set::OwnMeshBelow, Way::Deleted},
        {"guides linked below, the followed object keyed, taken out", Set::GuidesLinkedBelow, Way::TakenOut, false},
        {"guides linked below, the followed object keyed, deleted", Set::GuidesLinkedBelow, Way::Deleted, false},
        // Moved off its keys by hand, which holds until the time changes: undone at the same frame, it stands there.
        {"the later operator linked below, moved by hand, taken out", Set::LaterOperatorLinkedBelow, Way::TakenOut,
         true, true},
        {"the later operator linked below, moved by hand, deleted", Set::LaterOperatorLinkedBelow, Way::Deleted, true,
         true},
        {"its own mesh put below, moved by hand, deleted", Set::OwnMeshBelow, Way::Deleted, true, true},
        // Under a parent that its keys move, the hair object moves with it.
        {"the later operator linked below, the parent keyed, taken out", Set::LaterOperatorLinkedBelow, Way::TakenOut,
         false, false, true},
        {"the later operator linked below, the parent keyed, deleted", Set::LaterOperatorLinkedBelow, Way::Deleted,
         false, false, true},
        {"the later operator linked below, the parent keyed, switched off", Set::LaterOperatorLinkedBelow,
         Way::SwitchedOff, false, false, true},
        {"its own mesh put below, the parent keyed, deleted", Set::OwnMeshBelow, Way::Deleted, false, false, true},
        // Keyed on its position alone, it keeps the turn that it had; with no keys, it goes back where it stood.
        {"the later operator linked below, its position keyed, taken out", Set::LaterOperatorLinkedBelow, Way::TakenOut,
         true, false, false, Case::Keys::Position},
        {"its own mesh put below, its position keyed, deleted", Set::OwnMeshBelow, Way::Deleted, true, false, false,
         Case::Keys::Position},
        {"the later operator linked below, no keys, taken out", Set::LaterOperatorLinkedBelow, Way::TakenOut, true,
         false, false, Case::Keys::None},
        {"the later operator linked below, no keys, deleted", Set::LaterOperatorLinkedBelow, Way::Deleted, true, false,
         false, Case::Keys::None},
        {"its own mesh put below, no keys, deleted", Set::OwnMeshBelow, Way::Deleted, true, false, false,
         Case::Keys::None},
    };
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    const BaseTime edited(5, 30);
    for (const double scale : {1.0, 7.3}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(fmt::format("{} at scale {}", test.label, scale));
            const BaseTime later = test.movedByHand ? edited : BaseTime(7, 30);
            const char* below = test.set == Set::OwnMeshBelow ? "placed" : "inner";
            const auto setUp = [&] {
                StartAtScale(scale);
                Doc().SetTime(BaseTime(0, 30));
                Testing::Groom groom = Grow(0.5);
                groom.hair->SetName("follower");
                groom[0]->SetName("grown");
                BaseObject* grounding = AddFollower(groom);
                grounding->SetName("grounding");
                if (test.set == Set::OwnMeshBelow) {
                    Testing::Edit(grounding, ID_BASEOBJECT_GENERATOR_FLAG, false);
                    const Matrix mg = placed_->GetMg();
                    Doc().InsertObject(placed_->Remove(), groom.hair, groom.hair->GetDownLast());
                    placed_->SetMg(mg);
                    Evaluate();
                    groom.hair->SetMg(MatrixMove(Vector(1, 2, 3) * scale) * MatrixRotY(0.2) * groom.hair->GetMg());
                    Evaluate();
                } else {
                    PolygonObject* inner = AddInnerStrip(groom, scale);
                    if (test.set == Set::GuidesLinkedBelow)
                        Testing::Edit(groom[0], DescID(GuidesFromMeshModifier::DistributionMesh),
                                      GeData(BaseLink(inner)));
                    else
                        Testing::Edit(grounding, DescID(GroundStrandsBase::GroundMesh), GeData(BaseLink(inner)));
                }
                BaseObject* keyed = test.keysHair ? groom.hair : other_;
                if (test.keysParent) {
                    keyed = Doc().InsertObject(BaseObject::Alloc(Onull));
                    keyed->SetMg(MatrixMove(Vector(-2, 1, 3) * scale) * MatrixRotZ(0.4));
                    const Matrix mg = groom.hair->GetMg();
                    Doc().InsertObject(groom.hair->Remove(), keyed, nullptr);
                    groom.hair->SetMg(mg);
                    Evaluate();
                }
                const Vector position = keyed->GetRelPos(), turn = keyed->GetRelRot();
                if (test.keys != Case::Keys::None) {
                    ASSERT_TRUE(Host::SetAnimation(
                        *keyed, DescID(ID_BASEOBJECT_REL_POSITION),
                        {{BaseTime(0, 30), position}, {BaseTime(10, 30), position + Vector(4, 1, -2) * scale}}));
                }
                if (test.keys == Case::Keys::PositionAndRotation) {
                    ASSERT_TRUE(Host::SetAnimation(
                        *keyed, DescID(ID_BASEOBJECT_REL_ROTATION),
                        {{BaseTime(0, 30), turn}, {BaseTime(10, 30), turn + Vector(0.3, -0.2, 0.1)}}));
                }
                Doc().SetTime(edited);
                Evaluate();
                if (test.movedByHand) {
                    groom.hair->SetMg(MatrixMove(Vector(-1, 2, 1) * scale) * MatrixRotZ(0.2) * groom.hair->GetMg());
                    Evaluate();
                }
            };
            const auto edit = [&] {
                if (test.way == Way::SwitchedOff) {
                    Testing::Edit(find("grounding"), ID_BASEOBJECT_GENERATOR_FLAG, false);
                    return;
                }
                BaseObject* object = find(below);
                Doc().StartUndo();
                if (test.way == Way::Deleted) {
                    Doc().AddUndo(UNDOTYPE::DELETEOBJ, object);
                    std::ignore = object->Remove();
                } else {
                    Doc().AddUndo(UNDOTYPE::CHANGE, object);
                    const Matrix mg = object->GetMg();
                    Doc().InsertObject(object->Remove(), nullptr, nullptr);
                    object->SetMg(mg);
                }
                Doc().EndUndo();
                Evaluate();
            };
            const auto goTo = [](const BaseTime& time) {
                Doc().SetTime(time);
                Evaluate();
            };
            // What the edit gives when it is done at the later frame.
            setUp();
            goTo(later);
            edit();
            const Matrix editedLater = find("follower")->GetMg();
            const Matrix unlockedLater = find("follower")->GetNodeData<HairObject>()->GetUngroundedMatrix();

            setUp();
            const LockState atEdit = GetLockState(below);
            goTo(later);
            const LockState atLater = GetLockState(below);
            if (!test.movedByHand && test.keys != Case::Keys::None) {
                ASSERT_GT(GetMatrixGap(atEdit.hair, atLater.hair) + GetMatrixGap(atEdit.below, atLater.below), scale)
                    << "the keys move the scene";
            }
            goTo(edited);
            edit();
            goTo(later);
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ExpectLockStateAs(atLater, below, scale, "undone at the later frame");
            goTo(edited);
            ExpectLockStateAs(atEdit, below, scale, "back at the frame of the edit");
            goTo(later);
            ExpectLockStateAs(atLater, below, scale, "at the later frame again");
            edit();
            EXPECT_LT(GetMatrixGap(find("follower")->GetMg(), editedLater), 1e-9 * scale) << "done again";
            EXPECT_LT(GetMatrixGap(find("follower")->GetNodeData<HairObject>()->GetUngroundedMatrix(), unlockedLater),
                      1e-9 * scale)
                << "done again: without the lock";
        }
    }
    // Hair from Guides says so while the mesh of Guides from Mesh is deleted.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("Hair from Guides has 0 guides")));
}

// A mesh below the hair object that the lock holds, taken out, then put back below it by hand, not by an undo, with
// and without moving it first, where the hair object stands at the identity or turned away from it, the mesh put back
// where it stands in the world or with its place relative to its parent: putting it back is a new edit, and the hair
// object stays where it stands, as does where it would stand without the lock; an undo of the move still puts both
// back, and the undo of the put-back and then of the move bring back each state before them. Put back with its place
// relative to its parent beside a hair object at the identity, the mesh lay where an undo puts it, and the hair object
// went back to the identity, 3.7 units at scale 1 and 27 at 7.3; after an undo of the put-back, the undo of the move
// left the hair object where the put-back had it stand, as far, and its strands 30 units off.
TEST_F(GrownHairFollowTest, AMeshBelowThatTheLockHoldsPutBackByHandLeavesTheHairObjectWhereItStands) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    for (const double scale : {1.0, 7.3}) {
        for (const bool atIdentity : {true, false}) {
            for (const bool keepsWorld : {true, false}) {
                for (const bool movesFirst : {false, true}) {
                    SCOPED_TRACE(fmt::format("the hair object {} at scale {}, put back {}{}",
                                             atIdentity ? "at the identity" : "turned", scale,
                                             keepsWorld ? "where it stands" : "with its place in its parent",
                                             movesFirst ? ", moved first" : ""));
                    Testing::Groom groom = GrowWithPlacedBelow(scale, atIdentity);
                    const LockState held = GetLockState("placed");
                    const auto takeOut = [&] {
                        BaseObject* mesh = find("placed");
                        Doc().StartUndo();
                        Doc().AddUndo(UNDOTYPE::CHANGE, mesh);
                        const Matrix place = mesh->GetMg();
                        Doc().InsertObject(mesh->Remove(), nullptr, nullptr);
                        mesh->SetMg(place);
                        Doc().EndUndo();
                        Evaluate();
                    };
                    takeOut();
                    ASSERT_LT(GetMatrixGap(find("follower")->GetMg(), find("placed")->GetMg()), 1e-9 * scale)
                        << "following the mesh taken out";
                    if (movesFirst) {
                        BaseObject* mesh = find("placed");
                        mesh->SetMg(MatrixMove(Vector(2, -3, 1) * scale) * MatrixRotX(0.4) * mesh->GetMg());
                        Evaluate();
                    }
                    const LockState out = GetLockState("placed");
                    BaseObject* mesh = find("placed");
                    Doc().StartUndo();
                    Doc().AddUndo(UNDOTYPE::CHANGE, mesh);
                    const Matrix place = mesh->GetMg();
                    Doc().InsertObject(mesh->Remove(), find("follower"), nullptr);
                    if (keepsWorld) mesh->SetMg(place);
                    Doc().EndUndo();
                    Evaluate();
                    const LockState back = GetLockState("placed");
                    EXPECT_LT(GetMatrixGap(back.hair, out.hair), 1e-9 * scale) << "put back: the hair object";
                    EXPECT_LT(GetMatrixGap(back.unlocked, out.unlocked), 1e-9 * scale) << "put back: without the lock";
                    EXPECT_LT(GetMatrixGap(find("placed")->GetMl(), keepsWorld ? out.hair.GetInverse() * place : place),
                              1e-9 * scale)
                        << "put back: the mesh in the hair object";
                    EXPECT_EQ(back.belowParent, "follower");
                    EXPECT_LT(GetStrandGap(back.shown, back.rendered), 3e-6f * static_cast<float>(scale))
                        << "put back: the viewport off the render";
                    // The hair object follows nothing again, and stays where it stands.
                    find("follower")->SetMg(MatrixMove(Vector(0, 1, 0) * scale) * find("follower")->GetMg());
                    Evaluate();
                    ExpectLockStateAs(GetLockState("placed"), "placed", scale, "moved");
                    find("follower")->SetMg(out.hair);
                    Evaluate();
                    // Undone step by step: put back as it was, and then as it was before it was taken out.
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    EXPECT_LT(GetMatrixGap(find("placed")->GetMg(), out.below), 1e-9 * scale) << "undone: the mesh";
                    EXPECT_EQ(GetLockState("placed").belowParent, "") << "undone";
                    if (movesFirst) continue;
                    ASSERT_TRUE(Doc().DoUndo());
                    Evaluate();
                    ExpectLockStateAs(held, "placed", scale, "the move undone");
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A mesh below the hair object that the lock holds, taken out, moved there by the artist with an undo step of its
// own, and both undone step by step, with the hair object at the identity or turned, at scales 1 and 7.3: the move's
// own step is no hand put-back, and the undo of the first puts the mesh and the hair object back as they stood.
TEST_F(GrownHairFollowTest, AMeshBelowThatTheLockHoldsTakenOutAndMovedThereUndoneStepByStepStandsAsBefore) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    const auto record = [](BaseObject* object, const std::function<void()>& edit) {
        Doc().StartUndo();
        Doc().AddUndo(UNDOTYPE::CHANGE, object);
        edit();
        Doc().EndUndo();
        Evaluate();
    };
    for (const double scale : {1.0, 7.3}) {
        for (const bool atIdentity : {true, false}) {
            SCOPED_TRACE(
                fmt::format("the hair object {} at scale {}", atIdentity ? "at the identity" : "turned", scale));
            Testing::Groom groom = GrowWithPlacedBelow(scale, atIdentity);
            const LockState held = GetLockState("placed");
            BaseObject* mesh = find("placed");
            record(mesh, [&] {
                const Matrix place = mesh->GetMg();
                Doc().InsertObject(mesh->Remove(), nullptr, nullptr);
                mesh->SetMg(place);
            });
            const LockState out = GetLockState("placed");
            record(mesh, [&] { mesh->SetMg(MatrixMove(Vector(2, -3, 1) * scale) * MatrixRotX(0.4) * mesh->GetMg()); });
            ASSERT_LT(GetMatrixGap(find("follower")->GetMg(), mesh->GetMg()), 1e-9 * scale) << "following the move";
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ExpectLockStateAs(out, "placed", scale, "the move undone");
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ExpectLockStateAs(held, "placed", scale, "the taking out undone");
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The operator that has the hair object follow an object outside beside a mesh below it, Ground Strands on the other
// object or Guides from Mesh on its own mesh, relinked to that object after its link was cleared, or switched on
// again after it was switched off, with a save and reopen between or without, and beside Guides from Mesh on the mesh
// below before or after it, at scales 1 and 7.3: after a reopen it follows that object again as it does without one,
// the mesh below and the strands stand as before the edit, and a move of the object moves them with it. Ground
// Strands takes no object while it is ungrounded, as clearing its link leaves it: it is grounded again after the
// relink. A scene saved by a version that did not keep the object outside that the lock held the mesh below instead
// of opens as it was saved, and the operator switched on or relinked there leaves the hair object where it stands, as
// that version had it.
TEST_F(GrownHairFollowTest, AnOperatorOutsideRelinkedAfterAReopenIsFollowedAsWithoutTheReopen) {
    const auto find = [](const char* name) { return Doc().SearchObject(String(name)); };
    enum class Reopen { No, Yes, WithoutHeldInsteadOf };
    int withoutEntryCount = 0;
    for (const double scale : {1.0, 7.3}) {
        for (const bool byGuides : {false, true}) {
            for (const bool isBelowLast : {false, true}) {
                for (const bool relinks : {true, false}) {
                    for (const Reopen reopen : {Reopen::No, Reopen::Yes, Reopen::WithoutHeldInsteadOf}) {
                        if (byGuides && reopen == Reopen::WithoutHeldInsteadOf) continue;
                        SCOPED_TRACE(fmt::format("{}, {}, {} at scale {}{}",
                                                 byGuides ? "guides from mesh" : "grounding",
                                                 isBelowLast ? "guides below last" : "guides below first",
                                                 relinks ? "relinked" : "switched on again", scale,
                                                 reopen == Reopen::No    ? ""
                                                 : reopen == Reopen::Yes ? ", reopened between"
                                                                         : ", reopened without the entry"));
                        StartAtScale(scale);
                        Testing::Groom groom = Grow(0.5);
                        groom.hair->SetName("follower");
                        groom[0]->SetName("grown");
                        if (!byGuides) AddFollower(groom)->SetName("grounding");
                        PolygonObject* inner = AddInnerStrip(groom, scale);
                        std::unique_ptr<BaseObject> made = MakeAddedGuides();
                        BaseObject* added = made.get();
                        // Guides from Mesh first, Ground Strands, the guides below, Hair from Guides; or the guides
                        // below first.
                        BaseObject* decider = byGuides ? groom[0] : groom.hair->GetDownLast();
                        if (isBelowLast && !byGuides) {
                            Doc().InsertObject(decider->Remove(), groom.hair, groom[0]);
                            Evaluate();
                        }
                        groom.hair->InsertChild(std::move(made), isBelowLast ? decider : nullptr);
                        ASSERT_TRUE(PlOperator::FromObject(added)->SetInputMesh(inner));
                        Evaluate();
                        const char* followedName = byGuides ? "placed" : "other";
                        const auto moveFollowed = [&](const Matrix& move) {
                            find(followedName)->SetMg(move * find(followedName)->GetMg());
                            Evaluate();
                        };
                        const auto expectAs = [&](const LockState& expected, const std::string& when) {
                            const LockState state = GetLockState("inner");
                            EXPECT_LT(GetMatrixGap(state.hair, expected.hair), 1e-9 * scale)
                                << when << ": the hair object";
                            EXPECT_LT(GetMatrixGap(state.below, expected.below), 1e-9 * scale)
                                << when << ": the mesh below";
                            EXPECT_LT(GetMatrixGap(state.unlocked, expected.unlocked), 1e-9 * scale)
                                << when << ": without the lock";
                            EXPECT_EQ(state.belowParent, "follower") << when;
                            EXPECT_EQ(state.rendered.size(), expected.rendered.size()) << when;
                            const float tolerance = 3e-4f * static_cast<float>(scale);
                            EXPECT_LT(GetStrandGap(expected.rendered, state.rendered), tolerance)
                                << when << ": the render";
                            EXPECT_LT(GetStrandGap(state.shown, state.rendered), 1e-6f * static_cast<float>(scale))
                                << when << ": the viewport";
                        };
                        const Matrix step = MatrixMove(Vector(1, 2, -1.5) * scale) * MatrixRotY(0.3);
                        const LockState before = GetLockState("inner");
                        ASSERT_LT(GetMatrixGap(before.hair, find(followedName)->GetMg()), 1e-9 * scale) << "following";
                        moveFollowed(step);
                        const LockState moved = GetLockState("inner");
                        moveFollowed(step.GetInverse());

                        const auto edited = [&] { return find(byGuides ? "grown" : "grounding"); };
                        const DescID link = byGuides ? DescID(GuidesFromMeshModifier::DistributionMesh)
                                                     : DescID(GroundStrandsBase::GroundMesh);
                        if (relinks)
                            Testing::Edit(edited(), link, GeData(BaseLink()));
                        else
                            Testing::Edit(edited(), ID_BASEOBJECT_GENERATOR_FLAG, false);
                        const LockState after = GetLockState("inner");
                        // As a scene saved before the hair object kept the object that it followed until then; only
                        // a lock that holds the mesh below keeps one.
                        const bool isWithoutEntry =
                            reopen == Reopen::WithoutHeldInsteadOf &&
                            find("follower")->GetDataInstance()->RemoveData(HairObject::HeldInsteadOf);
                        withoutEntryCount += isWithoutEntry;
                        if (reopen != Reopen::No) {
                            SaveAndReload();
                            Evaluate();
                            expectAs(after, "reopened");
                        }
                        if (relinks) {
                            Testing::Edit(edited(), link, GeData(BaseLink(find(followedName))));
                            if (!byGuides) Testing::Edit(edited(), DescID(GroundStrandsBase::Ungrounded), false);
                        } else {
                            Testing::Edit(edited(), ID_BASEOBJECT_GENERATOR_FLAG, true);
                        }
                        if (isWithoutEntry) {
                            expectAs(after, "taken again");
                            moveFollowed(step);
                            expectAs(after, "taken again, the object outside moved");
                            continue;
                        }
                        expectAs(before, "taken again");
                        moveFollowed(step);
                        expectAs(moved, "taken again, the object outside moved");
                    }
                }
            }
        }
    }
    EXPECT_EQ(withoutEntryCount, 4);
    // Hair from Guides says so while Guides from Mesh has no mesh, or is switched off.
    EXPECT_THAT(TakeConsole(),
                Each(AnyOf(HasSubstr("Hair from Guides has 0 guides"), HasSubstr("Input guides is null"))));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
