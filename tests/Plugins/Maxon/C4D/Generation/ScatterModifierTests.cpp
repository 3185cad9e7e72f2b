#include <functional>
#include <map>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using S = ScatterModifier;

/// The reference's strands are the hair of test operators that stand for guides from mesh and hair from guides.
class ScatterModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::ScatterModifier);
        TestOperator::Replace({PluginId::HairFromGuidesModifier});
        reference_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        Evaluate();
    }

    void SetReferences(const std::vector<const BaseList2D*>& objects) {
        InExcludeData list;
        for (const BaseList2D* object : objects) list.InsertObject(object);
        Edit(modifier_, S::References, GeData(InExcludeData::TypeId, list));
    }

    std::vector<const BaseList2D*> GetReferences() const {
        const GeData value = modifier_->GetParameter(S::References);
        std::vector<const BaseList2D*> objects;
        const auto* list = value.GetCustom<InExcludeData>();
        for (int index = 0; list && index < list->GetObjectCount(); ++index)
            objects.push_back(list->ObjectFromIndex(&Doc(), index));
        return objects;
    }

    /// What the engine's operator makes of the modifier's input with the references' output.
    StrandPoints ScatterByEngine(const std::vector<Groom>& references) const {
        const std::shared_ptr<Hair> input = GetPlugHair(modifier_, PlugId::InputStrands);
        std::vector<std::shared_ptr<Hair>> hairs;
        std::vector<const Plumara::IHair*> pointers;
        for (const Groom& groom : references)
            pointers.push_back(hairs.emplace_back(GetPlugHair(groom.operators.back(), PlugId::OutputStrands)).get());
        Hair output;
        Quorvel::Plumara::Scatter scatter;
        scatter.Apply(*input, pointers, output, input->GetDistributionMeshSA().get());
        return GetAllStrands(output);
    }

    Groom reference_;
};

TEST_F(ScatterModifierTest, WithoutHairObjectsTheStrandsPassThroughAndStayComputed) {
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_FALSE(HasComputed());

    // A list of other objects runs the engine without references, which leaves the strands as they were.
    InExcludeData list;
    list.InsertObject(mesh_);
    modifier_->SetParameter(S::References, GeData(InExcludeData::TypeId, list));
    EXPECT_TRUE(HasComputed());
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr("reference")));
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_FALSE(HasComputed());
}

TEST_F(ScatterModifierTest, ScattersTheOutputOfTheListedHairObjectsAsTheEngineDoesAndFollowsTheirChanges) {
    SetReferences({reference_.hair});
    const StrandPoints scattered = GetOutputStrands();
    EXPECT_NE(scattered, GetAllStrands(MakeStrands()));
    EXPECT_EQ(scattered, ScatterByEngine({reference_}));

    // A switched-off entry still counts.
    InExcludeData list;
    list.InsertObject(reference_.hair, 0);
    Edit(modifier_, S::References, GeData(InExcludeData::TypeId, list));
    EXPECT_EQ(GetOutputStrands(), scattered);

    Edit(reference_[1], TestOperator::Height, 3.0);
    EXPECT_NE(GetOutputStrands(), scattered);
    EXPECT_EQ(GetOutputStrands(), ScatterByEngine({reference_}));

    Edit(modifier_, S::OutputShape, 0);
    EXPECT_TRUE(HasComputed());
    for (const int id : {S::UseBaseStrandShape, S::SeparatePerVertexTextureCoordinates}) {
        Edit(modifier_, id, !modifier_->GetParameter(id).GetBool());
        EXPECT_TRUE(HasComputed()) << id;
    }
}

TEST_F(ScatterModifierTest, AnOperatorInTheListStandsForItsHairObjectButTheOwnHairObjectNeverStays) {
    SetReferences({reference_[1]});
    EXPECT_THAT(GetReferences(), testing::ElementsAre(reference_.hair));

    SetReferences({groom_[0], reference_.hair});
    EXPECT_THAT(GetReferences(), testing::ElementsAre(reference_.hair));
    SetReferences({groom_.hair});
    EXPECT_THAT(GetReferences(), testing::IsEmpty());
}

TEST_F(ScatterModifierTest, OnlyTheSettingsOfTheChosenMethodsCanBeEdited) {
    ExpectDescriptionToFitDefaults();
    struct Case {
        int distribution, generation, atlas;
        std::vector<int> enabled, disabled;
    };
    const Case cases[] = {
        {0, 0, 0, {S::Seed}, {S::DistributionChannel, S::DistributionMap, S::TextureAtlasGeneration}},
        {1,
         3,
         0,
         {S::DistributionChannel, S::TextureAtlasGeneration, S::TextureAtlasScaling},
         {S::Seed, S::DistributionMap, S::TextureAtlasChannel, S::TextureAtlasMaxIslandCount}},
        {2, 3, 2, {S::DistributionMap, S::TextureAtlasChannel, S::TextureAtlasMaxIslandCount}, {S::Seed}},
    };
    for (const Case& c : cases) {
        modifier_->SetParameter(S::DistributionMethod, c.distribution);
        modifier_->SetParameter(S::TextureCoordinateGeneration, c.generation);
        modifier_->SetParameter(S::TextureAtlasGeneration, c.atlas);
        for (const int id : c.enabled) EXPECT_TRUE(modifier_->GetEnabling(id)) << id;
        for (const int id : c.disabled) EXPECT_FALSE(modifier_->GetEnabling(id)) << id;
    }
}

/// A groom on a strip whose strands are scattered with the hair from guides of another strip, each showing a tenth of
/// its strands in the viewport.
class ScatterShareTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        referenceMesh_ = AddQuadStrip(1);
        reference_ = AddGroom(referenceMesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        reference_.hair->SetName("Reference");
        reference_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        reference_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 100);
        reference_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        mesh_ = AddQuadStrip(4);
        groom_ = AddGroom(
            mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::ScatterModifier});
        groom_.hair->SetName("Scattered");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 500);
        groom_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        InExcludeData list;
        list.InsertObject(reference_.hair);
        groom_[2]->SetParameter(S::References, GeData(InExcludeData::TypeId, list));
        Evaluate();
    }

    using Strands = std::map<unsigned, std::vector<Geometry::Vector3f>>;

    /// The strands of a hair object in a render of the document, the scattered one unless named.
    static Strands Render(const char* name = "Scattered") { return Testing::Render(name); }

    /// Scales both meshes and the guides grown on them about the origin.
    void ScaleMeshes(double scale) {
        for (PolygonObject* mesh : {referenceMesh_, mesh_}) {
            const int count = mesh->GetPointCount();
            for (int point = 0; point < count; ++point) mesh->GetPointW()[point] = mesh->GetPointW()[point] * scale;
            mesh->Message(MSG_UPDATE);
        }
        for (const Groom* groom : {&reference_, &groom_})
            (*groom)[0]->SetParameter(GuidesFromMeshModifier::Length,
                                      scale * (*groom)[0]->GetParameter(GuidesFromMeshModifier::Length).GetFloat());
        Evaluate();
    }

    PolygonObject* referenceMesh_ = nullptr;
    PolygonObject* mesh_ = nullptr;
    Groom reference_, groom_;
};

// With the default Input, each strand of plain hair from guides takes the shape of its input strand where that
// stands: they stood at the origin.
TEST_F(ScatterShareTest, StrandsThatTakeTheInputShapeStandOnTheInputStrands) {
    const StrandPoints input = GetAllStrands(*GetPlugHair(groom_[1], PlugId::OutputHair));
    const StrandPoints scattered = GetAllStrands(*GetPublishedHair(groom_.hair));
    ASSERT_EQ(scattered.size(), input.size());
    ASSERT_GT(input.size(), 20u);
    for (std::size_t strand = 0; strand < input.size(); ++strand) {
        ASSERT_EQ(scattered[strand].size(), input[strand].size());
        for (std::size_t point = 0; point < input[strand].size(); ++point)
            EXPECT_THAT(scattered[strand][point], IsNear(input[strand][point], 1e-5)) << strand << ", " << point;
    }
}

// The scattered hair grows on the mesh of its input, from its guides, for every output shape: it had no mesh, so the
// renderer said that it found none and the operators after it went without.
TEST_F(ScatterShareTest, TheScatteredHairKeepsTheMeshAndTheGuidesOfItsInput) {
    const std::shared_ptr<Hair> input = GetPlugHair(groom_[1], PlugId::OutputHair);
    ASSERT_TRUE(IsBeingEdited(input->GetDistributionMesh()));
    ASSERT_NE(input->GetGuides(), nullptr);
    for (const int shape : {0, 1, 2, 3}) {
        SCOPED_TRACE(shape);
        Edit(groom_[2], S::OutputShape, shape);
        const std::shared_ptr<Hair> scattered = GetPlugHair(groom_[2], PlugId::OutputStrands);
        ASSERT_GE(scattered->GetStrandCount(), input->GetStrandCount());
        ASSERT_TRUE(IsBeingEdited(scattered->GetDistributionMesh()));
        const auto meshObject = [&](const Hair& hair) {
            return GetBaseLinkObject(&Doc(), &hair.GetDistributionMesh()->GetMesh().GetSourceLink());
        };
        EXPECT_EQ(meshObject(*scattered), meshObject(*input));
        EXPECT_EQ(scattered->GetGuides(), input->GetGuides());
        EXPECT_EQ(Plugins::Plumara::GetDistributionMeshInterface(groom_.hair).error, "");
    }
}

// Instances of whole references, lengthened and frizzed after: Frizz took its share of the longest strand of what the
// viewport showed, so each shown strand lay elsewhere than the render's strand of its id.
TEST_F(ScatterShareTest, ReferenceInstancesAreShapedAfterwardsAsInARender) {
    Edit(groom_[2], S::OutputShape, 0);
    BaseObject* length = groom_.Add(PluginId::LengthModifier);
    BaseObject* frizz = groom_.Add(PluginId::FrizzModifier);
    Evaluate();
    Edit(length, LengthModifier::Value, 1.3);
    Edit(frizz, FrizzModifier::Amount, 2.0);
    const Strands render = Render();
    const auto shown = GetStrandsById(GetPublishedHair(groom_.hair));
    ASSERT_GT(render.size(), 40000u);
    ASSERT_GT(shown.size(), 200u);
    const auto [strays, largest] = CompareWithRender(shown, render);
    EXPECT_EQ(strays, 0);
    EXPECT_LT(largest, 1e-5f);
}

// An instance's id is hashed from its input strand's: behind an operator that needs every strand, the viewport showed
// the instances of every input strand beside those of its share (3,904 strands for 368).
TEST_F(ScatterShareTest, BehindNormalizeTheViewportShowsTheInstancesOfItsShareAlone) {
    const auto ids = [](const auto& strands) {
        std::vector<unsigned> ids;
        for (const auto& entry : strands) ids.push_back(entry.first);
        return ids;
    };
    BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
    for (const int shape : {0, 1, 2, 3}) {
        SCOPED_TRACE(shape);
        Edit(groom_[2], S::OutputShape, shape);
        const auto shown = GetStrandsById(GetPublishedHair(groom_.hair));
        const Strands rendered = Render();
        ASSERT_GT(rendered.size(), shape == 1 ? 400u : 40000u);
        // Reference instances stand as in a render; the other shapes fit what the reference shows.
        if (shape == 0) {
            const auto [strays, largest] = CompareWithRender(shown, rendered);
            EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
            EXPECT_LT(largest, 1e-5f) << "a viewport strand is the render's strand";
        }
        normalize->SetDeformMode(false);
        Evaluate();
        const auto without = GetStrandsById(GetPublishedHair(groom_.hair));
        normalize->SetDeformMode(true);
        Evaluate();
        EXPECT_LT(without.size(), rendered.size() / 5);
        EXPECT_EQ(ids(shown), ids(without)) << "the instances of the share's strands";
    }
}

// The reference showed a tenth of its strands in the viewport, and the viewport scattered those: with Input most
// instances had ids that the render has not, and the shapes that fit a whole reference stood apart from the render's.
// The viewport scatters the reference's render strands, whatever share the reference shows, and the render stays.
TEST_F(ScatterShareTest, TheViewportScattersTheRenderStrandsOfAReferenceThatShowsAShare) {
    const double shares[] = {1.0, 0.5, 0.1};
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) ScaleMeshes(scale);
        // What the reference shows while nothing scatters it.
        std::map<double, Strands> ownShare;
        groom_[2]->SetDeformMode(false);
        for (const double share : shares) {
            Edit(reference_[1], HairFromGuidesModifier::ViewportFraction, share);
            ownShare[share] = GetStrandsById(GetPublishedHair(reference_.hair));
        }
        groom_[2]->SetDeformMode(true);
        const std::size_t referenceCount = Render("Reference").size();
        for (const int shape : {0, 1, 2, 3}) {
            Edit(groom_[2], S::OutputShape, shape);
            Strands whole;
            for (const double share : shares) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", shape " << shape << ", share " << share);
                Edit(reference_[1], HairFromGuidesModifier::ViewportFraction, share);
                const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
                if (share == 1.0) whole = rendered;
                const auto [strays, gap] = CompareWithRender(shown, rendered);
                EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
                EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand";
                // Each input strand that the viewport shows is replaced by a whole instance of the reference, or with
                // Input by one of its strands.
                const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
                EXPECT_EQ(shown.size(), shape == 1 ? inputCount : inputCount * referenceCount);
                EXPECT_TRUE(rendered == whole) << "the render is the render at a share of 1";
                // The reference shows its own share all the same.
                EXPECT_TRUE(GetStrandsById(GetPublishedHair(reference_.hair)) == ownShare[share]);
            }
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A reference whose stack ends in Mesh from Strands gives the scatter a render's strands, but makes no mesh of them:
// nothing takes that mesh, which cost the viewport as much as the reference's own mesh ten times over.
TEST_F(ScatterShareTest, AReferenceThatEndsInAMeshMakesNoMeshOfTheRendersStrandsForAScatter) {
    reference_.Add(PluginId::MeshFromStrandsModifier);
    Evaluate();
    Evaluate();
    const HairObject& reference = *reference_.hair->GetNodeData<HairObject>();
    EXPECT_TRUE(reference.IsRenderHairWanted());
    EXPECT_EQ(reference.GetRenderMesh(), nullptr);
    const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
    ASSERT_FALSE(shown.empty());
    const auto [strays, gap] = CompareWithRender(shown, rendered);
    EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
    EXPECT_LT(gap, 1e-5f) << "a viewport strand is the render's strand";

    // Hair grown on the reference's mesh takes the mesh of its render strands for as long as it is there.
    Groom grown = AddGroom(reference_.hair, {PluginId::GuidesFromMeshModifier});
    Evaluate();
    Evaluate();
    EXPECT_NE(reference.GetRenderMesh(), nullptr) << "hair grows on it";
    grown.hair->Remove().reset();
    Evaluate();
    Evaluate();
    EXPECT_EQ(reference.GetRenderMesh(), nullptr) << "the hair grown on it deleted";
    EXPECT_TRUE(reference.IsRenderHairWanted());
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(groom_.hair)) == shown);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The reference edited, the edit undone, keyed frames of the reference and a reopened scene: the viewport scatters the
// reference's render strands at each, and the reference grows them only when it changes, and while it is scattered.
TEST_F(ScatterShareTest, TheViewportScattersTheReferencesRenderStrandsThroughEditsUndoKeysAndAReopen) {
    const auto referenceObject = [&] { return reference_.hair->GetNodeData<HairObject>(); };
    const auto expectRenderStrands = [&](const char* when) {
        SCOPED_TRACE(when);
        const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
        const auto [strays, gap] = CompareWithRender(shown, rendered);
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f) << "a viewport strand is the render's strand";
        const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
        EXPECT_EQ(shown.size(), inputCount * Render("Reference").size()) << "whole instances of the render's reference";
        return shown;
    };
    Edit(groom_[2], S::OutputShape, 2);
    const Strands before = expectRenderStrands("as set up");

    // Nothing changed: the reference grows nothing again.
    const std::uint32_t stamp = GetPlugHair(reference_[1], PlugId::OutputHair)->GetDirty();
    Evaluate();
    EXPECT_EQ(GetPlugHair(reference_[1], PlugId::OutputHair)->GetDirty(), stamp);

    Edit(reference_[0], GuidesFromMeshModifier::Length, 30.0);
    const Strands edited = expectRenderStrands("the reference edited");
    EXPECT_FALSE(edited == before);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_TRUE(expectRenderStrands("the edit undone") == before);

    constexpr int Fps = 30;
    ASSERT_TRUE(Host::SetAnimation(*reference_[0], DescID(GuidesFromMeshModifier::Length),
                                   {{BaseTime(0, Fps), 20.0}, {BaseTime(10, Fps), 60.0}}));
    for (const int frame : {3, 7}) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        expectRenderStrands(frame == 3 ? "at frame 3" : "at frame 7");
    }
    const Strands keyed = expectRenderStrands("at frame 7 again");

    SaveAndReload();
    for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext()) {
        if (object->GetName() == "Scattered")
            groom_ = {object, {object->GetDown(), object->GetDown()->GetNext(), object->GetDownLast()}};
        if (object->GetName() == "Reference") reference_ = {object, {object->GetDown(), object->GetDownLast()}};
    }
    Evaluate();
    EXPECT_TRUE(expectRenderStrands("reopened") == keyed);

    // A reference that nothing scatters any more grows its share alone.
    EXPECT_TRUE(referenceObject()->IsRenderHairWanted());
    groom_[2]->SetDeformMode(false);
    Evaluate();
    // It learns so at the evaluation after the first without a scatter.
    Evaluate();
    EXPECT_FALSE(referenceObject()->IsRenderHairWanted());
    groom_[2]->SetDeformMode(true);
    Evaluate();
    expectRenderStrands("scattered again");
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A reference ahead of the scattered hair object in the scene had grown its share before the scatter asked for its
// render strands, and the viewport showed the unscattered input for an evaluation each time the scatter began to take
// it. The evaluation that lists the reference, or switches the scatter on, scatters its render strands.
TEST_F(ScatterShareTest, AReferenceAheadInTheSceneIsScatteredWholeInTheEvaluationThatStartsTheScatter) {
    Doc().InsertObject(reference_.hair->Remove());
    ASSERT_EQ(Doc().GetFirstObject(), reference_.hair);
    Edit(groom_[2], S::OutputShape, 0);
    const GeData listed = groom_[2]->GetParameter(S::References);
    const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
    const std::size_t referenceCount = Render("Reference").size();
    const std::function<void(bool)> starts[] = {
        [&](bool on) {
            groom_[2]->SetParameter(S::References, on ? listed : GeData(InExcludeData::TypeId, InExcludeData()));
        },
        [&](bool on) { groom_[2]->SetDeformMode(on); }};
    for (const auto& start : starts) {
        start(false);
        // The reference learns at the second evaluation that nothing takes its render strands any more.
        Evaluate();
        Evaluate();
        ASSERT_FALSE(reference_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
        start(true);
        EventAdd();
        Host::PumpEventsOnce();
        const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair));
        const auto [strays, gap] = CompareWithRender(shown, Render());
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f);
        EXPECT_EQ(shown.size(), inputCount * referenceCount);
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A reference whose stack grows every strand for an operator of its own, or whose last operator shows a share of the
// copies that it makes: the viewport scatters the render's strands all the same.
TEST_F(ScatterShareTest, TheViewportScattersTheRenderStrandsOfAReferenceWhoseOperatorsTakeShares) {
    Edit(groom_[2], S::OutputShape, 3);
    reference_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    enum Last { Normalize, Multiplier, NormalizeThenMultiplier };
    for (const Last last : {Normalize, Multiplier, NormalizeThenMultiplier}) {
        SCOPED_TRACE(int(last));
        const std::size_t operatorCount = reference_.operators.size();
        if (last != Multiplier) reference_.Add(PluginId::NormalizeModifier);
        if (last != Normalize) {
            BaseObject* copies = reference_.Add(PluginId::MultiplierModifier);
            copies->SetParameter(MultiplierModifier::Copies, 3);
            copies->SetParameter(MultiplierModifier::CopiesViewPercent, 50);
        }
        Evaluate();
        const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
        const auto [strays, gap] = CompareWithRender(shown, rendered);
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f) << "a viewport strand is the render's strand";
        const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
        EXPECT_EQ(shown.size(), inputCount * Render("Reference").size());
        EXPECT_LT(GetStrandsById(GetPublishedHair(reference_.hair)).size(), Render("Reference").size() / 4)
            << "the reference shows its share";
        while (reference_.operators.size() > operatorCount) {
            reference_.operators.back()->Remove().reset();
            reference_.operators.pop_back();
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A reference of four strands showed none of them in the viewport at the default share, and the scattered hair was
// then the input or nothing, without a word. It is scattered whole.
TEST_F(ScatterShareTest, AReferenceOfFewStrandsIsScatteredWhole) {
    Edit(reference_[1], HairFromGuidesModifier::RenderCount, 4);
    ASSERT_TRUE(GetStrandsById(GetPublishedHair(reference_.hair)).empty()) << "the reference shows none";
    const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
    for (const int shape : {0, 1, 2, 3}) {
        SCOPED_TRACE(shape);
        Edit(groom_[2], S::OutputShape, shape);
        const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair));
        const auto [strays, gap] = CompareWithRender(shown, Render());
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f);
        EXPECT_EQ(shown.size(), shape == 1 ? inputCount : 4 * inputCount);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A reference that grows no strands even in a render gives whole instances of nothing, in the viewport as in a render
// and at any share of the input, alone or beside a reference with strands: Adopt Input Shape and Envelop Average
// failed, saying that it grows none. Input, which takes root strands of any reference, fails and says so only where
// none grows any.
TEST_F(ScatterShareTest, AReferenceWithoutStrandsGivesWholeInstancesOfNothing) {
    const std::string why = "Scatter has no strands to place: Reference in its Reference Hair grows none";
    Edit(reference_[1], HairFromGuidesModifier::RenderCount, 0);
    const Groom other = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    other.hair->SetName("Other");
    other[1]->SetParameter(HairFromGuidesModifier::RenderCount, 8);
    Evaluate();
    const std::size_t otherCount = Render("Other").size();
    ASSERT_GT(otherCount, 0u);
    const GeData alone = groom_[2]->GetParameter(S::References);
    InExcludeData both;
    both.InsertObject(reference_.hair);
    both.InsertObject(other.hair);
    TakeConsole();
    for (const bool besideOther : {false, true}) {
        Edit(groom_[2], S::References, besideOther ? GeData(InExcludeData::TypeId, both) : alone);
        for (const int shape : {0, 1, 2, 3}) {
            Edit(groom_[2], S::OutputShape, shape);
            for (const double share : {1.0, 0.1}) {
                SCOPED_TRACE(testing::Message()
                             << "beside another " << besideOther << ", shape " << shape << ", share " << share);
                Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
                const std::string failure = groom_.hair->GetNodeData<HairObject>()->GetComputeFailure();
                const std::vector<std::string> console = TakeConsole();
                if (shape == 1 && !besideOther) {
                    EXPECT_THAT(failure, testing::HasSubstr(why));
                    // Said once, as it begins.
                    if (share == 1.0) {
                        EXPECT_THAT(console, testing::Contains(testing::HasSubstr(why)));
                    }
                    EXPECT_EQ(GetPublishedHair(groom_.hair), nullptr);
                    continue;
                }
                EXPECT_EQ(failure, "");
                EXPECT_THAT(console, testing::IsEmpty());
                const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
                const auto [strays, gap] = CompareWithRender(shown, rendered);
                EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
                EXPECT_LT(gap, 1e-5f) << "a viewport strand is the render's strand";
                const std::size_t inputCount = GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
                ASSERT_GT(inputCount, 20u);
                if (!besideOther) {
                    EXPECT_TRUE(shown.empty()) << "every strand is left out";
                    EXPECT_TRUE(rendered.empty());
                } else if (shape == 1) {
                    EXPECT_EQ(shown.size(), inputCount) << "each strand takes a root strand of the other";
                } else {
                    EXPECT_GT(shown.size(), 0u);
                    EXPECT_EQ(shown.size() % otherCount, 0u) << "whole instances of the other reference only";
                    EXPECT_LT(shown.size(), inputCount * otherCount)
                        << "the strands given the reference without strands are left out";
                }
            }
        }
    }

    // Reopened, Envelop Average beside the other still gives the other's instances alone.
    const Strands kept = GetStrandsById(GetPublishedHair(groom_.hair));
    SaveAndReload();
    groom_.hair = Doc().SearchObject("Scattered");
    ASSERT_TRUE(groom_.hair);
    Evaluate();
    EXPECT_EQ(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), "");
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(groom_.hair)) == kept) << "reopened";
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDown()->GetNext(), groom_.hair->GetDownLast()};
    reference_ = {Doc().SearchObject("Reference"), {}};
    reference_.operators = {reference_.hair->GetDown(), reference_.hair->GetDownLast()};

    // With strands again, it scatters again.
    InExcludeData reopened;
    reopened.InsertObject(reference_.hair);
    Edit(groom_[2], S::References, GeData(InExcludeData::TypeId, reopened));
    Edit(groom_[2], S::OutputShape, 1);
    Edit(reference_[1], HairFromGuidesModifier::RenderCount, 4);
    EXPECT_EQ(groom_.hair->GetNodeData<HairObject>()->GetComputeFailure(), "");
    EXPECT_EQ(GetStrandsById(GetPublishedHair(groom_.hair)).size(),
              GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount());
}

/// The texture coordinates of each vertex of a hair, by its strand's id.
std::map<unsigned, std::vector<Geometry::Vector3f>> GetCoordinatesById(
    const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    std::map<unsigned, std::vector<Geometry::Vector3f>> coordinates;
    if (!hair || hair->GetTextureCoordinateChannelCount() < 1) return coordinates;
    std::vector<Geometry::Vector3f> all(hair->GetVertexCount());
    EXPECT_TRUE(
        hair->GetTextureCoordinates(0, 0, hair->GetVertexCount(), all.data(), Quorvel::Plumara::IHair::PerVertex));
    const std::vector<Quorvel::Plumara::StrandId> ids = hair->GetStrandIds();
    for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
        const auto first = all.begin() + hair->GetStrandFirstVertexIndex(strand);
        coordinates[ids[strand]].assign(first, first + hair->GetStrandPointCount(strand));
    }
    return coordinates;
}

// An atlas packs the islands of every instance that the scatter makes: laid out over the share's instances alone, the
// viewport gave its instances other texture coordinates than a render gives the instances of their ids.
TEST_F(ScatterShareTest, TheViewportLaysTheAtlasOutAsARenderDoes) {
    Groom second = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    second.hair->SetName("Second");
    second[0]->SetParameter(GuidesFromMeshModifier::Count, 10);
    second[1]->SetParameter(HairFromGuidesModifier::RenderCount, 60);
    // The references' vertices take their positions as texture coordinates.
    for (Groom* groom : {&reference_, &second}) {
        BaseObject* data = groom->Add(PluginId::GenerateStrandDataModifier);
        data->SetParameter(GenerateStrandDataModifier::Target, 5);
        data->SetParameter(GenerateStrandDataModifier::NewChannelType, 1);
        data->SetParameter(GenerateStrandDataModifier::Method, 8);
    }
    InExcludeData list;
    list.InsertObject(reference_.hair);
    list.InsertObject(second.hair);
    Edit(groom_[2], S::References, GeData(InExcludeData::TypeId, list));
    Edit(groom_[2], S::TextureCoordinateGeneration, 3);
    const auto growsEveryStrand = [&] { return PlModifier::FromObject(groom_[1])->IsUsingRenderCount(); };
    struct Case {
        const char* name;
        int shape, generation, scaling;
    };
    for (const Case c :
         {Case{"input, per reference, scaled by the reference", 1, 0, 1},
          Case{"input, per reference, unscaled", 1, 0, 0},
          Case{"reference, per reference, scaled by the input", 0, 0, 2}, Case{"adopted, per strand group", 2, 1, 1}}) {
        Edit(groom_[2], S::OutputShape, c.shape);
        Edit(groom_[2], S::TextureAtlasGeneration, c.generation);
        Edit(groom_[2], S::TextureAtlasScaling, c.scaling);
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 1.0);
        const auto rendered = GetCoordinatesById(GetPublishedHair(groom_.hair));
        ASSERT_FALSE(rendered.empty());
        for (const double share : {0.1, 0.5}) {
            SCOPED_TRACE(testing::Message() << c.name << ", share " << share);
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
            EXPECT_TRUE(growsEveryStrand());
            const auto shown = GetCoordinatesById(GetPublishedHair(groom_.hair));
            ASSERT_FALSE(shown.empty());
            EXPECT_LT(shown.size(), rendered.size());
            const auto [strays, largest] = CompareWithRender(shown, rendered);
            EXPECT_EQ(strays, 0);
            EXPECT_EQ(largest, 0.0f);
            EXPECT_EQ(FindStrays(GetStrandsById(GetPublishedHair(groom_.hair)), Render(), 1e-5f).count, 0);
        }
    }
    // The same coordinates on any number of threads.
    const auto shown = [&](int threads) {
        return WithThreads(threads, [&] {
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.2);
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
            return GetCoordinatesById(GetPublishedHair(groom_.hair));
        });
    };
    EXPECT_TRUE(shown(1) == shown(8));
    // Without an atlas, or without references to lay one out for, the viewport grows its share alone.
    Edit(groom_[2], S::TextureCoordinateGeneration, 1);
    EXPECT_FALSE(growsEveryStrand());
    Edit(groom_[2], S::TextureCoordinateGeneration, 3);
    Edit(groom_[2], S::References, GeData(InExcludeData::TypeId, InExcludeData()));
    EXPECT_FALSE(growsEveryStrand()) << "no references";
    // References listed again lay the render's atlas out.
    Edit(groom_[2], S::References, GeData(InExcludeData::TypeId, list));
    EXPECT_TRUE(growsEveryStrand());
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 1.0);
    const auto rendered = GetCoordinatesById(GetPublishedHair(groom_.hair));
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    EXPECT_EQ(CompareWithRender(GetCoordinatesById(GetPublishedHair(groom_.hair)), rendered), std::make_pair(0, 0.0f));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
