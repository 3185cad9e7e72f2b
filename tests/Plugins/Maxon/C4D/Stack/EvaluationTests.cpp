/*
 * Changes a scene in one way after another, evaluates it, and checks which operators computed,
 * what they were told and how high the published hair ends. The usual groom has a source, a step
 * from guides to hair and two lifts, so its tip stands at 1 + 10 + 100 = 111, and a wrong sum
 * shows which step was lost. Compute counts are emptied when taken, so a test takes them once
 * before the change it wants to measure. The later tests cover what leaves the stack: visibility,
 * renders, saved scenes, interfaces and cache tags. The last one repeats the undo check with real
 * modifiers.
 */
#include <functional>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairCacheTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DirtyHairChecker.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ExternalGuides.h"
#include "StackTest.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/GroomScene.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::Contains;
using testing::HasSubstr;
using Testing::IsNearVector;

/// A deformer that raises its object by its first parameter.
struct Raiser : ObjectData {
    static constexpr int Type = 1000001, Height = 1000;

    static BaseObject* AddTo(BaseObject* object) {
        // The type must be registered before Alloc is asked for it below.
        RegisterObjectPlugin(
            Type, "Raiser", OBJECT_MODIFIER, [] { return std::make_unique<Raiser>(); }, "");
        return object->AppendChild(BaseObject::Alloc(Type));
    }

    bool ModifyObject(BaseObject* mod, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, double, int,
                      BaseThread*) override {
        // Works on the points of the object it is given, which therefore has to be a point object.
        // Each point rises by the same amount, so a strand grown on the mesh rises with it.
        for (Vector& point : op->As<PointObject>()->GetPointW()) point.y += mod->GetParameter(Height).GetFloat();
        return true;
    }
};

TEST_F(StackTest, AnEditComputesFromItsOperatorDownAndAnUnchangedSceneNothing) {
    // The fixture has already evaluated the scene once, hence one compute for each operator before
    // the test does anything.
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(1, 1, 1, 1));
    EXPECT_EQ(TipHeight(), 111);
    EXPECT_EQ(groom_.hair->GetCache()->GetDeformCache()->GetName(), "MOD:" + groom_[3]->GetName());
    EXPECT_TRUE(groom_[3]->GetTag(Tprotection)->GetNBit(NBIT::OHIDE));

    Evaluate();
    // The hair object follows its mesh, so a plain move changes nothing in the strands' own space
    // and must not cost a compute.
    mesh_->SetRelPos({5, 0, 0});
    Evaluate();
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 0, 0));

    Edit(groom_[2], TestOperator::Height, 20.0);
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 1, 1));
    EXPECT_EQ(TipHeight(), 121);
    // Undoing the edit costs what the edit did.
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    // The operators above the edit keep their results, so undo restarts at the third one and need
    // not run the source again.
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 1, 1));
    EXPECT_EQ(TipHeight(), 111);
    Edit(groom_[2], TestOperator::Height, 20.0);
    TakeComputeCounts();
    EXPECT_THAT(TakeConsole(), IsEmpty());

    Vector center, radius;
    groom_.hair->GetDimension(center, radius);
    // The bounds run from (0, 0, 0) to (1, 121, 1). The radius is half the extent, which here
    // equals the centre.
    EXPECT_THAT(center, IsNearVector(Vector(0.5, 60.5, 0.5)));
    EXPECT_THAT(radius, IsNearVector(Vector(0.5, 60.5, 0.5)));
}

TEST_F(StackTest, RestackingComputesFromTheFirstChangeDown) {
    const auto expectAfterEvaluation = [&](float height, std::vector<int> computeCounts) {
        Evaluate();
        EXPECT_EQ(TipHeight(), height);
        EXPECT_EQ(TakeComputeCounts(), computeCounts);
    };
    expectAfterEvaluation(111, {1, 1, 1, 1});

    groom_[2]->SetDeformMode(false);
    // The switched-off lift takes its 10 away. It does not compute itself, but the one below it
    // has a new input and must.
    expectAfterEvaluation(101, {0, 0, 0, 1});
    groom_[2]->SetDeformMode(true);
    expectAfterEvaluation(111, {0, 0, 1, 1});
    groom_.Add(Lift)->SetParameter(TestOperator::Height, 1000.0);
    // An operator added at the end starts from the result above it, so the four before it stay
    // idle.
    expectAfterEvaluation(1111, {0, 0, 0, 0, 1});
    // The lift by 1000 now stands before the lift by 100. The sum is the same, yet both compute,
    // since each has another input than before.
    groom_.hair->InsertChild(groom_[4]->Remove(), groom_[2]);
    expectAfterEvaluation(1111, {0, 0, 0, 1, 1});
    // The groom numbers its operators in the order they were added, not in stack order, so this is
    // still the lift by 100. It is the last of the stack by now, and nothing below it has to
    // compute: 1 + 10 + 1000 = 1011.
    groom_[3]->Delete();
    expectAfterEvaluation(1011, {0, 0, 0, 0});
    groom_[2]->Delete();
    expectAfterEvaluation(1001, {0, 0, 1});
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(StackTest, ADeformationIsALightInvalidationAndNewTopologyAFullOne) {
    std::vector<int>& invalidations = Operator(0).invalidations;
    invalidations.clear();
    RaiseMesh(1000);
    // Exchanging the list for an empty one reads and clears it in one step, so the next check sees
    // what came after. The value for a moved mesh lacks one bit, that of value 2, which the value
    // for new topology has.
    EXPECT_THAT(std::exchange(invalidations, {}), ElementsAre(253));
    EXPECT_EQ(TipHeight(), 1111);

    // A fifth point changes the topology itself, and the update message announces it to the scene.
    mesh_->ResizeObject(5, 1);
    mesh_->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_THAT(std::exchange(invalidations, {}), ElementsAre(255));

    BaseObject* deformer = Raiser::AddTo(mesh_);
    Evaluate();
    // Adding the deformer invalidates as well. Clearing afterwards leaves the change of its
    // parameter as the one thing measured.
    invalidations.clear();
    deformer->SetParameter(Raiser::Height, 2000.0);
    Evaluate();
    EXPECT_THAT(invalidations, ElementsAre(253));
    // The source reads the deformed mesh: 1000 from the mesh's own points and 2000 from the
    // deformer on top of 111.
    EXPECT_EQ(TipHeight(), 3111);
}

TEST_F(StackTest, UndoComputesFromThePresentInputEvenBehindAClosedCache) {
    groom_.Add(ToCurves);
    Evaluate();
    Edit(groom_[2], TestOperator::Height, 20.0);
    RaiseMesh(1000);
    // Undo takes back the height but not the later raise of the mesh. The result must be 1 + 1000
    // + 10 + 100 = 1111; bringing back strands stored before the edit would give 111.
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(TipHeight(), 1111);
}

TEST_F(StackTest, AConverterEndsTheStackAndChoosesThePlaceholder) {
    const BaseDocument* doc = &Doc();
    EXPECT_TRUE(groom_.hair->GetCache()->IsInstanceOf(Oline));
    BaseObject* converter = groom_.Add(ToMesh);
    groom_.Add(Lift);
    Evaluate();
    EXPECT_TRUE(groom_.hair->GetCache()->IsInstanceOf(Opolygon));
    EXPECT_EQ(GetNodeInt32(groom_.hair, HairObject::StackMode), 2);
    EXPECT_EQ(HairObjectData().GetCurrentGeneratorOperator(doc), &Operator(4));
    EXPECT_EQ(HairObjectData().GetCurrentStrandsOperator(doc), nullptr);
    // An operator behind the converter is left out of the stack, though it stays in the scene and
    // can be edited.
    EXPECT_FALSE(Operator(5).IsInStack());

    TakeComputeCounts();
    Edit(groom_[5], TestOperator::Height, 1000.0);
    EXPECT_TRUE(PlOperator::IsStrandCacheClosed(groom_.hair->GetCache()));
    Edit(groom_[3], TestOperator::Height, 200.0);
    const std::vector<int> counts = TakeComputeCounts();
    // The edit above the converter runs that lift and the converter but not the operator behind
    // it. The converter may compute more than once, so its count is just checked to be positive.
    EXPECT_THAT(counts, ElementsAre(0, 0, 0, 1, testing::Gt(0), 0));
    EXPECT_EQ(TipHeight(), 211);

    // An edit of the hair object concerns the converter, unless it has just made that edit itself.
    for (const bool isOwnDoing : {false, true}) {
        // Settling the scene first means that whatever is in the list later comes from the
        // SetDirty below.
        Evaluate();
        Operator(4).invalidations.clear();
        // The mark has to be set before the object becomes dirty, as it tells the next pass to
        // ignore that change.
        if (isOwnDoing) HairObjectData().SetConverterRefreshed();
        groom_.hair->SetDirty(DIRTYFLAGS::DATA);
        Doc().ExecutePasses();
        EXPECT_EQ(Operator(4).invalidations, isOwnDoing ? std::vector<int>() : std::vector{-2});
    }

    converter->SetDeformMode(false);
    Evaluate();
    EXPECT_TRUE(groom_.hair->GetCache()->IsInstanceOf(Oline));
    // The last lift joins the stack again with the height it was given while outside: 1 + 10 + 200
    // + 1000.
    EXPECT_EQ(TipHeight(), 1211);
}

// The hair object changes in each evaluation of its stack, so an operator that took it for its input made every
// evaluation start the whole stack again.
TEST_F(StackTest, AnInputOfTheHairObjectsOwnLeavesTheSceneAtRest) {
    groom_.Add(ToCurves);
    ASSERT_TRUE(Operator(0).SetInputMesh(groom_.hair));
    Evaluate();
    TakeComputeCounts();
    Operator(0).invalidations.clear();
    Evaluate();
    EXPECT_THAT(Operator(0).invalidations, IsEmpty());
    EXPECT_THAT(TakeComputeCounts(), testing::Each(0));
    // The hair object must not follow itself either, so the refused input leaves it without a
    // target.
    EXPECT_EQ(HairObjectData().GetLockTarget(), nullptr);
}

TEST_F(StackTest, AComputeThatThrowsIsLoggedWritesNothingAndIsTriedAgainOnlyAfterAChange) {
    const Testing::LogCapture log;
    groom_[2]->SetName("Curl");
    Operator(2).shape = [](Hair&) { throw std::runtime_error("no luck"); };
    TakeComputeCounts();
    RaiseMesh(1000);
    EXPECT_THAT(log.Errors(), Contains(HasSubstr("Curl failed: no luck")));
    // The helper gives -1 when no hair is published. Showing the half-finished stack instead would
    // give a height that no setting explains.
    EXPECT_EQ(TipHeight(), -1) << "What the stack left over is not published";

    TakeComputeCounts();
    Evaluate();
    // The failed state counts as settled. Otherwise an operator that keeps throwing would compute
    // and log at every evaluation.
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 0, 0));

    Operator(2).shape = nullptr;
    // Replacing the shape is not a change the scene can see, so the edit is what starts the new
    // attempt: 1 + 1000 + 20 + 100.
    Edit(groom_[2], TestOperator::Height, 20.0);
    EXPECT_EQ(TipHeight(), 1121);
}

TEST_F(StackTest, RolesFollowTheStagesAndTheSelection) {
    const BaseDocument* doc = &Doc();
    HairObject& hair = HairObjectData();
    EXPECT_EQ(hair.GetCurrentStrandsOperator(doc), &Operator(3));
    EXPECT_EQ(hair.GetCurrentGuidesOperator(doc), nullptr);

    Operator(0).drawFlags |= IStrandBuilder::DrawEditing;
    Doc().SetActiveObject(groom_[0]);
    Evaluate();
    EXPECT_EQ(hair.GetSelectedOperator(doc), groom_[0]);
    EXPECT_EQ(hair.GetCurrentGuidesOperator(doc), &Operator(0));
    EXPECT_EQ(hair.GetCurrentEditingHairOperator(doc), nullptr);
    // These four calls depend on their order, because asking has an effect. The edited guides are
    // refused to the object pass, and that refusal allows one draw of the editing guides. The
    // first question comes too early, the third uses the permission up, and the fourth finds it
    // gone.
    EXPECT_FALSE(hair.ShouldDrawViewportEditingGuides(&Operator(0), doc));
    EXPECT_FALSE(hair.ShouldDrawViewportGuides(&Operator(0), doc));
    EXPECT_TRUE(hair.ShouldDrawViewportEditingGuides(&Operator(0), doc));
    EXPECT_FALSE(hair.ShouldDrawViewportEditingGuides(&Operator(0), doc));

    // Without hair the lifts work on guides, which are shown but not published.
    Doc().SetActiveObject(nullptr);
    // Switching off the step from guides to hair turns the last lift into the current guides
    // operator and leaves no strands operator.
    groom_[1]->SetEditorMode(MODE_OFF);
    Evaluate();
    EXPECT_EQ(hair.GetCurrentGuidesOperator(doc), &Operator(3));
    EXPECT_EQ(hair.GetCurrentStrandsOperator(doc), nullptr);
    EXPECT_EQ(TipHeight(), -1);
}

TEST_F(StackTest, AChangedDependencyInvalidatesItsOperatorAndSaysHow) {
    PolygonObject* obstacle = Testing::AddQuadStrip();
    BaseObject* deformer = Raiser::AddTo(obstacle);
    Edit(groom_[3], TestOperator::Link, BaseLink(obstacle));
    TakeComputeCounts();

    // The entries run in order on one scene and build on each other, so the deletion has to stay
    // last: the earlier ones still use the obstacle and its deformer.
    const std::pair<std::function<void()>, int> changes[] = {
        {[&] {
             obstacle->SetRelPos({1, 0, 0});
         },
         Invalidation::DependencyMatrix},
        {[&] { obstacle->Message(MSG_UPDATE); }, Invalidation::DependencyData},
        {[&] { deformer->SetParameter(Raiser::Height, 1.0); }, Invalidation::DependencyCache},
        {[&] { deformer->SetDeformMode(false); }, Invalidation::DependencyCache},
        {[&] { obstacle->Delete(); }, Invalidation::DependencyCache},
    };
    for (const auto& [change, bit] : changes) {
        Operator(3).invalidations.clear();
        change();
        Evaluate();
        // The second evaluation must add nothing. A change that was reported twice would make the
        // list longer than one entry.
        Evaluate();
        // The deformer runs again for any change of its object.
        EXPECT_THAT(Operator(3).invalidations, ElementsAre(0xE3 | bit | Invalidation::DependencyCache));
        EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 0, 1));
    }
}

TEST_F(StackTest, ConsumedObjectsAreHiddenOnlyWhileTheyAreConsumed) {
    BaseObject* group = AddObject(Onull);
    const BaseObject* part = AddObject(Osphere, group);
    Operator(3).consumesDependency = true;
    Edit(groom_[3], TestOperator::Link, BaseLink(group));
    // The link names the group, but its child is checked: hiding has to reach the objects below
    // the consumed one.
    EXPECT_FALSE(part->IsVisible(false));

    for (BaseObject* switched : {groom_[3], groom_.hair}) {
        // Off comes before on, so each turn ends with the group consumed again and the next object
        // starts from the same state.
        for (const bool isOn : {false, true}) {
            switched->SetDeformMode(isOn);
            Evaluate();
            EXPECT_EQ(part->IsVisible(false), !isOn);
        }
    }

    for (const bool external : {false, true}) {
        RenderNotificationData render{&Doc(), true, external};
        Doc().MultiMessage(MSG_MULTI_RENDERNOTIFICATION, &render);
        Evaluate();
        EXPECT_FALSE(part->IsVisible(true));
    }

    groom_.hair->Delete();
    // No evaluation runs in between, so the deletion itself has to give the objects back.
    EXPECT_TRUE(part->IsVisible(false));
}

TEST_F(StackTest, RendersAndLoadedScenesComputeTheirOwnHair) {
    groom_[2]->SetRenderMode(MODE_OFF);
    EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
        EXPECT_TRUE(PlModifier::FromObject(hairObject->GetDown())->IsUsingRenderCount());
        // Without the lift by 10, which is off for renders, the clone's own hair ends at 1 + 100 =
        // 101.
        EXPECT_EQ(Testing::GetPublishedHair(hairObject)->GetStrandPoints(0, IHair::Object).back().y(), 101);
        return true;
    }));
    // The render count belongs to the clone. The operators in the editor's document must not be
    // switched over with it.
    EXPECT_FALSE(Operator(0).IsUsingRenderCount());

    const Filename file = folder_.Path() + "/groom.c4d";
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    groom_.hair = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
    // The strands are not stored in the file, so the plug is empty until the loaded scene computes
    // them for itself. The height is then 111, because the lift is off for renders alone.
    EXPECT_EQ(Testing::GetPlugHair(groom_.hair->GetDownLast(), PlugId::OutputStrands)->GetStrandCount(), 0);
    Evaluate();
    EXPECT_EQ(TipHeight(), 111);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(StackTest, TheHairObjectFollowsItsMeshAndGoesBackWhenItLosesIt) {
    const Vector start(0, 7, 0), meshStart(3, 0, 0), step(0, 0, 20);
    mesh_->SetRelPos(meshStart);
    const Testing::Groom groom = AddGroom(mesh_, {Source});
    groom.hair->SetRelPos(start);
    groom.hair->MakeTag(Tphong);
    Evaluate();
    EXPECT_THAT(groom.hair->GetMg().off, IsNearVector(meshStart));

    mesh_->SetRelPos(meshStart + step);
    // Dragging the hair object away must not last: pressing Relock puts it on the mesh again, and
    // the next check makes sure that no second constraint tag is added.
    groom.hair->SetRelPos({99, 0, 0});
    Press(groom.hair, HairObject::Relock);
    EXPECT_THAT(groom.hair->GetMg().off, IsNearVector(meshStart + step));
    EXPECT_EQ(groom.hair->GetTag(Tconstraint, 1), nullptr);

    BaseObject* target = AddObject(Onull);
    groom.hair->GetNodeData<HairObject>()->CopyTagsTo(target, {});
    // The constraint is the hair object's own means of following its mesh, so it stays behind when
    // the other tags are copied.
    EXPECT_TRUE(target->GetTag(Tphong) && !target->GetTag(Tconstraint));

    TestOperator::Of(groom[0]).SetInputMesh(nullptr);
    Evaluate();
    // The hair object returns to its place from before the lock, moved by what the mesh has moved
    // since: (0, 7, 0) + (0, 0, 20) = (0, 7, 20). The drag to 99 has left no trace.
    EXPECT_THAT(groom.hair->GetMg().off, IsNearVector(start + step));
    EXPECT_EQ(groom.hair->GetTag(Tconstraint), nullptr);
}

// While a later operator has the hair object follow another object, the stack computes again when an input object
// moves relative to the followed one, however it comes to move, and at no other time.
TEST_F(StackTest, AnInputThatTheHairObjectDoesNotFollowComputesAgainWhenItMovesRelativeToTheFollowedOne) {
    BaseObject* parent = AddObject(Onull);
    // Under a parent the mesh can move in the world while its own position stays the same, which
    // one of the moves below relies on.
    Doc().InsertObject(mesh_->Remove(), parent);
    BaseObject* other = Testing::AddQuadStrip();
    other->SetRelPos({-10, 5, 3});
    BaseObject* follower = groom_.Add(Source);
    ASSERT_TRUE(TestOperator::Of(follower).SetInputMesh(other));
    Evaluate();
    // The later source decides whom the hair object follows. If it still followed the first mesh,
    // the moves below would prove nothing.
    ASSERT_EQ(HairObjectData().GetLockTarget(), other);
    TakeComputeCounts();
    Evaluate();
    EXPECT_THAT(TakeComputeCounts(), testing::Each(0)) << "at rest";

    const std::pair<const char*, std::function<void()>> moves[] = {
        {"the mesh", [&] { mesh_->SetRelPos(mesh_->GetRelPos() + Vector(5, 0, 0)); }},
        {"the mesh's parent", [&] { parent->SetRelPos(parent->GetRelPos() + Vector(0, 0, 9)); }},
        {"the followed object", [&] { other->SetRelPos(other->GetRelPos() + Vector(0, 1, 0)); }},
    };
    for (const auto& [moved, move] : moves) {
        move();
        Evaluate();
        // The first source heads the stack, so when its mesh shifts against the followed object
        // all the operators below it compute too, once each.
        EXPECT_THAT(TakeComputeCounts(), testing::Each(1)) << moved;
        Evaluate();
        EXPECT_THAT(TakeComputeCounts(), testing::Each(0)) << moved << ", then at rest";
    }
    // Both objects move by the same amount before one evaluation, so their offset is as it was and
    // the strands still fit.
    parent->SetRelPos(parent->GetRelPos() + Vector(0, 0, 10));
    other->SetRelPos(other->GetRelPos() + Vector(0, 0, 10));
    Evaluate();
    EXPECT_THAT(TakeComputeCounts(), testing::Each(0)) << "moved together";

    // Following its only mesh, the hair object moves with it and nothing computes.
    ASSERT_TRUE(TestOperator::Of(follower).SetInputMesh(mesh_));
    Evaluate();
    TakeComputeCounts();
    parent->SetRelPos(parent->GetRelPos() + Vector(7, 0, 0));
    Evaluate();
    EXPECT_THAT(TakeComputeCounts(), testing::Each(0)) << "following the mesh";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(StackTest, PublishedHairAndMeshOutliveTheNextEvaluationAndTheObject) {
    using namespace Plugins::Plumara;
    EXPECT_TRUE(ContainsNewInterfaceHairData(groom_.hair));
    const auto hair = GetHairInterface(groom_.hair).value;
    const auto mesh = GetDistributionMeshInterface(groom_.hair).value;
    ASSERT_TRUE(hair && mesh);
    // Fetching the hair and the mesh clears the mark for new data, and fetching again without a
    // compute must return the same object.
    EXPECT_FALSE(ContainsNewInterfaceHairData(groom_.hair));
    EXPECT_EQ(GetHairInterface(groom_.hair).value, hair);

    IInterfaceProvider& provider = *GetInterfaceProvider(groom_.hair);
    // The older interface has to be a view of the same hair, not a copy. The dynamic_cast finds
    // that part of the object, and the provider must hand out exactly this address.
    EXPECT_EQ(static_cast<IHair2__deprecated*>(provider.GetInterface("outputHair", 0x100101).get()),
              dynamic_cast<IHair2__deprecated*>(hair.get()));
    EXPECT_FALSE(provider.GetInterface("outputHair", 0x100102) || provider.GetInterface("outputhair", 0x100103) ||
                 provider.GetInterface("distributionMesh", 0x100103) || provider.GetInterface(nullptr, 0x100103));

    RaiseMesh(1000);
    EXPECT_TRUE(ContainsNewInterfaceHairData(groom_.hair));
    EXPECT_EQ(TipHeight(), 1111);
    groom_.hair->Delete();
    // Whoever holds the published hair keeps its old state. It still ends at 111 though the scene
    // went on to 1111 and the hair object is gone.
    EXPECT_EQ(hair->GetStrandPoints(0, IHair::Object).back().y(), 111);
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
}

TEST_F(StackTest, TheInterfaceSaysWhyItHasNothing) {
    using namespace Plugins::Plumara;
    EXPECT_EQ(GetHairInterface(nullptr).error, "Select a Plumara Hair Object");
    EXPECT_EQ(GetDistributionMeshInterface(mesh_).error, "Select a Plumara Hair Object");
    EXPECT_EQ(GetHairInterface(AddGroom(mesh_, {}).hair).error, "No Hair found");

    Operator(3).shape = [](Hair& hair) { hair.SetDistributionMesh(nullptr); };
    RaiseMesh(1);
    EXPECT_EQ(GetDistributionMeshInterface(groom_.hair).error, "No Distribution Mesh found");
}

TEST_F(StackTest, PlugsAndTheCacheShareTheirArrays) {
    const auto getVertices = [&](int index, PlugId plug) {
        return Testing::GetPlugHair(groom_[index], plug)->ReadVertices().data();
    };
    // Equal addresses show that a result passes from plug to plug, and on to the published cache,
    // without its vertices being copied.
    EXPECT_EQ(getVertices(0, PlugId::OutputGuides), getVertices(1, PlugId::OutputStrands));
    EXPECT_EQ(getVertices(2, PlugId::OutputStrands), getVertices(3, PlugId::InputStrands));
    EXPECT_EQ(getVertices(3, PlugId::OutputStrands), Testing::GetPublishedHair(groom_.hair)->ReadVertices().data());
}

TEST_F(StackTest, PlugsCheckThemselvesAndKeepOnlyWhatIsBaked) {
    HairData hair;
    GuidesData guides;
    GeData holder;
    EXPECT_FALSE(Operator(2).SetOutputHairData(&hair, true));
    EXPECT_EQ(Operator(2).GetGuidesData(PlugId::OutputGuides, holder), nullptr);
    EXPECT_THAT(TakeConsole(),
                ElementsAre("PlOperator::SetHairData: Invalid plug", "PlOperator::GetGuidesData: Invalid plug"));
    EXPECT_FALSE(Operator(0).SetInputMesh(groom_[1]));

    // Hair is not handed out as guides, so the third operator's output gives null, while the input
    // of the step before it does hold guides, one strand for each of the mesh's four points.
    EXPECT_EQ(Operator(2).GetStrandsDataAsGuides(PlugId::OutputStrands, holder), nullptr);
    EXPECT_EQ(Operator(1).GetStrandsDataAsGuides(PlugId::InputStrands, holder)->GetHair().GetStrandCount(), 4);

    EXPECT_TRUE(TestOperator::Of(groom_.Add(PluginId::BakedHairModifier)).SetBakedHairData(&hair, false));
    // The setter marks the very object passed in. Writing the same data to an ordinary input plug
    // below takes the mark away again, so that just baked hair is saved with the scene.
    EXPECT_TRUE(hair.IsKeptWithScene());
    EXPECT_NE(Operator(2).GetSplineHairIfDirty(holder), nullptr);
    Operator(2).SetInputStrandsData(&hair, false);
    EXPECT_FALSE(hair.IsKeptWithScene());
    EXPECT_EQ(Operator(2).GetSplineHairIfDirty(holder), nullptr);

    Operator(2).SetOutputStrandsData(&guides, true);
    EXPECT_TRUE(Operator(2).OutputHoldsGuides() && Operator(2).GetMeshHairIfDirty(holder));
    EXPECT_FALSE(Operator(0).GetMeshHairIfDirty(holder));
}

TEST_F(StackTest, OthersSeeTheCurrentGuidesAndWhenTheyChange) {
    const Testing::Groom other = AddGroom(Testing::AddQuadStrip(2), {Source, Lift});
    DirtyGuidesChecker checker;
    GeData holder;
    Edit(groom_[2], TestOperator::Link, BaseLink(other.hair));
    // The other groom has no step to hair, so its result is guides. Its strip of two quads has six
    // points and so six strands, where the first groom has four.
    EXPECT_EQ(GetExternalGuides(groom_[2], &Doc(), TestOperator::Link, holder)->GetStrandCount(), 6);
    EXPECT_EQ(GetExternalGuides(groom_[3], &Doc(), TestOperator::Link, holder), nullptr);

    EXPECT_TRUE(checker.IsDirty(Operator(0), PlugId::OutputGuides));
    TakeComputeCounts();
    Edit(other[1], TestOperator::Height, 1.0);
    Evaluate();
    // The edit in the other groom reaches this stack at the operator that links to it. The source
    // above stays as it was, which is why the checker finds its guides unchanged below.
    EXPECT_THAT(TakeComputeCounts(), ElementsAre(0, 0, 1, 1));
    EXPECT_FALSE(checker.IsDirty(Operator(0), PlugId::OutputGuides));
}

TEST_F(StackTest, TheCacheTagGivesItsStrandsOnlyToLaterOperators) {
    HairCacheTag& tag = *PlOperator::GetCacheTag(AddObject(Onull), true);
    GeData holder;
    EXPECT_TRUE(tag.CheckCache(1));
    EXPECT_EQ(tag.GetStrands(holder, 1), nullptr);

    const GuidesData guides;
    const HairData hair;
    ASSERT_TRUE(tag.SetStrands(&guides, "Guides", 2) && tag.SetStrands(&hair, "Hair", 3));
    // The hair was written at position 3. Positions 2 and 3 get nothing, since an operator must
    // not read its own result or a later one's, while position 4 and the negative position, which
    // stands for a reader outside the order, do get it.
    for (const int position : {-1, 2, 3, 4})
        EXPECT_EQ(tag.GetStrands(holder, position) != nullptr, position < 0 || position > 3);
    EXPECT_TRUE(tag.CheckGuides(2));
    EXPECT_EQ(GetNodeString(tag.Get(), HairCacheTag::GuidesWriterName), "Guides");
    EXPECT_FALSE(tag.Get()->GetEnabling(HairCacheTag::Closed));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// The benchmark's groom, small: hair from guides on a sphere, clumps, a curl and a frizz, all of them real.
using FullGroomTest = Testing::PluginTest;

TEST_F(FullGroomTest, UndoingACurlEditComputesOnlyTheCurlAndWhatFollows) {
    BaseObject* sphere = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
    Testing::Groom groom = AddGroom(sphere, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                             PluginId::ClumpModifier, PluginId::CurlModifier, PluginId::FrizzModifier});
    groom[0]->SetParameter(GuidesFromMeshModifier::Count, 50);
    groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, 2000);
    groom[1]->SetParameter(HairFromGuidesModifier::UseRenderCount, true);
    groom[2]->SetParameter(ClumpModifier::RandomClumpCount, 20);
    Evaluate();
    Press(groom[2], DescID(ClumpModifier::CreateClumpsButton));

    // Each compute stamps its output anew.
    auto takeComputed = [&, stamps = std::vector<std::uint32_t>(groom.operators.size())]() mutable {
        std::vector<int> computed;
        for (std::size_t index = 0; index < stamps.size(); ++index) {
            const PlOperator* op = PlOperator::FromObject(groom[int(index)]);
            std::shared_ptr<Hair> output;
            // Operators differ in the plugs they have, so the first of these that holds hair
            // speaks for the operator.
            for (const PlugId plug : {PlugId::OutputStrands, PlugId::OutputHair, PlugId::OutputGuides})
                if (!output && op->HasPlug(plug)) output = Testing::GetPlugHair(groom[int(index)], plug);
            const std::uint32_t stamp = output ? output->GetDirty() : 0;
            computed.push_back(std::exchange(stamps[index], stamp) != stamp);
        }
        return computed;
    };
    const auto output = [&] { return Testing::GetAllStrands(*Testing::GetPlugHair(groom[4], PlugId::OutputStrands)); };
    // The stored stamps start at 0, so this first call just takes the present state as the
    // baseline and its result is dropped.
    takeComputed();
    const Testing::StrandPoints before = output();
    ASSERT_GT(before.size(), 1000u);

    Edit(groom[3], CurlModifier::Magnitude, 3.0);
    EXPECT_THAT(takeComputed(), ElementsAre(0, 0, 0, 1, 1));
    EXPECT_FALSE(output() == before);
    ASSERT_TRUE(GetActiveDocument()->DoUndo());
    Evaluate();
    EXPECT_THAT(takeComputed(), ElementsAre(0, 0, 0, 1, 1));
    // The points must match exactly. Computing the curl and the frizz again from the same input
    // and settings has to give the same hair.
    EXPECT_TRUE(output() == before);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
