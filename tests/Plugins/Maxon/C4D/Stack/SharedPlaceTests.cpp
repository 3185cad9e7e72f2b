#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Vector3f>>;
using Method = Quorvel::Plumara::Propagator::GenerationMethod;

/// Two Propagations in a row on hair of which the viewport shows a share. The second one's base strands are the
/// first one's output, whose side strands follow all base strands: in a share they stand at other places than in
/// the render.
class SharedPlace : public PluginTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        strip_ = AddQuadStrip(16);
        groom_ = AddGroom(strip_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                   PluginId::PropagationModifier, PluginId::PropagationModifier});
        groom_.hair->SetName("Sides");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 1010);
        for (int op = 2; op < 4; ++op) groom_[op]->SetParameter(PropagationModifier::Length, 0.4);
        points_.assign(strip_->GetPointR().begin(), strip_->GetPointR().end());
        Evaluate();
    }

    /// How many viewport strands lie off the render's strand of their id.
    Strays Compare(double scale) const {
        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_FALSE(viewport.empty());
        return FindStrays(viewport, Render("Sides"), 1e-5f * static_cast<float>(scale));
    }

    void Scale(double scale) {
        for (std::size_t point = 0; point < points_.size(); ++point)
            strip_->GetPointW()[point] = points_[point] * scale;
        strip_->Message(MSG_UPDATE);
        Edit(groom_[0], GuidesFromMeshModifier::Length, 2 * scale);
    }

    PolygonObject* strip_ = nullptr;
    Groom groom_;
    std::vector<Vector> points_;
};

void SetFallingRamp(BaseObject* op, int id) {
    const double xs[] = {0, 1}, ys[] = {0.9, 0.3};
    GeData data;
    ASSERT_TRUE(InitializeSplineData(data, 2, xs, ys));
    Edit(op, id, data);
}

// Propagation gives a candidate its side by a count that runs on over the base strands, and starts its acceptance
// draws and the jitter of even spacing by the base strand's place. Behind an operator that adds strands, the share's
// side strands stand right after the share's own strands, so that these differed from the render's.
TEST_P(SharedPlace, TwoPropagationsOfAShareGrowEachSideStrandAsTheRenderDoes) {
    struct Case {
        const char* name;
        std::function<void(BaseObject* first, BaseObject* second)> set;
    };
    const auto set = [](BaseObject* op, int id, const GeData& value) { Edit(op, id, value); };
    const Case cases[] = {
        {"odd count per strand",
         [&](BaseObject* first, BaseObject* second) {
             set(first, PropagationModifier::Count, 3);
             set(second, PropagationModifier::Count, 3);
         }},
        {"at every vertex",
         [&](BaseObject* first, BaseObject* second) {
             set(first, PropagationModifier::Count, 2);
             set(second, PropagationModifier::GenerationMethod, static_cast<int>(Method::Vertex));
             set(second, PropagationModifier::SideCount, 3);
         }},
        {"by a distribution ramp",
         [&](BaseObject* first, BaseObject* second) {
             set(first, PropagationModifier::Count, 4);
             set(second, PropagationModifier::Count, 4);
             SetFallingRamp(first, PropagationModifier::DistributionRamp);
             SetFallingRamp(second, PropagationModifier::DistributionRamp);
         }},
        {"spread, then per strand",
         [&](BaseObject* first, BaseObject* second) {
             set(first, PropagationModifier::CountPerStrand, false);
             set(first, PropagationModifier::Count, 3030);
             set(second, PropagationModifier::Count, 3);
         }},
        {"evenly with jitter",
         [&](BaseObject* first, BaseObject* second) {
             set(first, PropagationModifier::Count, 2);
             set(second, PropagationModifier::Count, 2);
             set(second, PropagationModifier::GenerationMethod, static_cast<int>(Method::Uniform));
             set(second, PropagationModifier::UniformRandomness, 0.05);
         }},
    };
    {
        const Case& c = cases[GetParam()];
        SCOPED_TRACE(c.name);
        c.set(groom_[2], groom_[3]);
        for (const double scale : {1.0, 7.3}) {
            Scale(scale);
            for (const double share : {1.0, 0.5, 0.1}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", share " << share);
                Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
                const Strays strays = Compare(scale);
                EXPECT_EQ(strays.count, 0)
                    << "of " << GetStrandsById(GetPublishedHair(groom_.hair)).size() << ", up to " << strays.largest;
            }
        }

        // The mesh moves along keys, with the share at 0.1 on the larger mesh.
        for (int frame = 0; frame <= 2; ++frame) {
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            strip_->SetMg(Matrix(Vector(0.3 * frame * frame, 0.5 * frame, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
            Evaluate();
        }
        EXPECT_EQ(Compare(7.3).count, 0) << "at a keyed frame";
        Doc().SetTime(BaseTime());
        strip_->SetMg(Matrix());
        Evaluate();

        // The first Propagation deleted and the deletion undone; then the scene reopened.
        Doc().SetActiveObject(groom_[2]);
        ASSERT_TRUE(Host::PressKey(KEY_DELETE));
        Evaluate();
        EXPECT_EQ(Compare(7.3).count, 0) << "one Propagation";
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        EXPECT_EQ(Compare(7.3).count, 0) << "the deletion undone";
        SaveAndReload();
        Evaluate();
        groom_.hair = Doc().SearchObject("Sides");
        EXPECT_EQ(Compare(7.3).count, 0) << "reopened";
        EXPECT_THAT(TakeConsole(), testing::IsEmpty());
    }
}

// Growing every strand costs the viewport what a render costs: only a Propagation whose result reads a strand's place,
// behind one that places the share's strands otherwise, asks for it, and it stops asking when the setting goes back.
TEST_F(SharedPlace, TheViewportGrowsEveryStrandOnlyWhereASideStrandDependsOnItsPlace) {
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    const auto growsEveryStrand = [&] { return PlModifier::FromObject(groom_[1])->IsUsingRenderCount(); };
    struct Case {
        const char* name;
        int op, id;
        GeData value;
        bool needs;
    };
    const Case cases[] = {
        {"even counts, two sides", 3, PropagationModifier::Count, 160, false},
        {"an odd count of the first alone", 2, PropagationModifier::Count, 3, false},
        {"an odd count behind another Propagation", 3, PropagationModifier::Count, 3, true},
        {"three sides of three", 3, PropagationModifier::SideCount, 3, false},
        {"one side", 3, PropagationModifier::SideCount, 1, false},
        // The side strands of a strand that the share lacks follow its points, which the share does not know: the
        // share's own are then named without them, as outside a share, rather than by growing every strand.
        {"at every vertex, one side", 3, PropagationModifier::GenerationMethod, static_cast<int>(Method::Vertex),
         false},
        {"at every vertex, three sides", 3, PropagationModifier::SideCount, 3, true},
        {"back to even counts at random", 3, PropagationModifier::GenerationMethod, static_cast<int>(Method::Random),
         false},
        {"jitter at random", 3, PropagationModifier::UniformRandomness, 0.1, false},
        {"jitter of even spacing", 3, PropagationModifier::GenerationMethod, static_cast<int>(Method::Uniform), true},
    };
    Edit(groom_[3], PropagationModifier::Count, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(groom_[c.op], c.id, c.value);
        EXPECT_EQ(growsEveryStrand(), c.needs);
    }
    Edit(groom_[3], PropagationModifier::UniformRandomness, 0.0);
    ASSERT_FALSE(growsEveryStrand());
    SetFallingRamp(groom_[3], PropagationModifier::DistributionRamp);
    EXPECT_TRUE(growsEveryStrand()) << "a distribution ramp";
    // Switching the first Propagation off leaves the second right behind the share of the hair's own strands.
    groom_[2]->SetDeformMode(false);
    Evaluate();
    EXPECT_FALSE(growsEveryStrand()) << "behind the hair's own strands";
    EXPECT_EQ(Compare(1).count, 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Generate Strand Data draws its random values and counts its indices by a strand's place, as an expression's index
// does; behind Propagation the share's strands took other values than the render's strands of their ids.
TEST_F(SharedPlace, StrandDataByPlaceBehindPropagationIsTheRendersData) {
    using Generator = Quorvel::Plumara::GuideDataGenerator;
    for (int op = 2; op < 4; ++op) Edit(groom_[op], PropagationModifier::Count, 2);
    BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
    data->SetParameter(GenerateStrandDataModifier::Target, int(Generator::TargetData::Widths));
    Evaluate();
    struct Case {
        const char* name;
        Generator::GenerationMethod method;
        const char* expression;
    };
    const Case cases[] = {
        {"random", Generator::GenerationMethod::Random, ""},
        {"index", Generator::GenerationMethod::Index, ""},
        {"by an expression of the index", Generator::GenerationMethod::SeExpr, "$index * 0.001"},
    };
    // The widths widen the strands that the viewport shows; they are compared by the strands' ids.
    const auto widths = [](const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
        std::map<unsigned, float> byId;
        const Span<const Quorvel::Plumara::StrandId> ids = hair->ReadStrandIds();
        const auto layout = hair->GetStrandLayout();
        for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
            float width = 0;
            EXPECT_TRUE(hair->GetWidths(layout[strand].startingVertexIndex, 1, &width));
            byId[ids[strand]] = width;
        }
        return byId;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(data, GenerateStrandDataModifier::Method, int(c.method));
        if (c.method == Generator::GenerationMethod::SeExpr)
            Edit(data, GenerateStrandDataModifier::Expression, String(c.expression));
        for (const double share : {0.5, 0.1}) {
            SCOPED_TRACE(share);
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
            std::map<unsigned, float> rendered;
            EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                rendered = widths(GetPublishedHair(clone.SearchObject("Sides")));
                return true;
            }));
            int off = 0;
            const std::map<unsigned, float> shown = widths(GetPublishedHair(groom_.hair));
            for (const auto& [id, width] : shown) off += !rendered.contains(id) || rendered.at(id) != width;
            EXPECT_EQ(off, 0) << "of " << shown.size();
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Scatter at random draws a choice for each strand that reaches it in turn: behind Propagation the share's side
// strands took the choices of other strands of the render.
TEST_F(SharedPlace, ScatterAtRandomBehindPropagationScattersAsTheRenderDoes) {
    Groom reference = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    reference[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
    reference[1]->SetParameter(HairFromGuidesModifier::RenderCount, 30);
    Evaluate();
    for (int op = 2; op < 4; ++op) Edit(groom_[op], PropagationModifier::Count, 2);
    groom_[3]->Remove().reset();
    groom_.operators.pop_back();
    BaseObject* scatter = groom_.Add(PluginId::ScatterModifier);
    InExcludeData list;
    list.InsertObject(reference.hair);
    scatter->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
    Evaluate();
    for (const double share : {0.5, 0.1}) {
        SCOPED_TRACE(share);
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
        const Strays strays = Compare(1);
        EXPECT_EQ(strays.count, 0) << "up to " << strays.largest;
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Only a fresh even planting gives the viewport the first strands of a render's, in their order. The other counted
// distributions, and roots kept in the node, show a share spread over the render's strands: a Propagation right behind
// them whose sides run on gave the share's strands other sides than the render's.
TEST_F(SharedPlace, AShareSpreadOverHairFromGuidesRootsGrowsEverySideStrandAsTheRenderDoes) {
    using Roots = Quorvel::Plumara::RootGenerator;
    const auto growsEveryStrand = [&] { return PlModifier::FromObject(groom_[1])->IsUsingRenderCount(); };
    groom_[3]->SetDeformMode(false);
    Edit(groom_[2], PropagationModifier::Count, 3);
    struct Case {
        const char* name;
        Roots::RootGenerationMethod distribution;
        bool remembersRoots;
    };
    const Case cases[] = {
        {"evenly", Roots::Even, false},
        {"on a grid", Roots::Uniform, false},
        {"at random by UV", Roots::RandomUV, false},
        {"at random by area", Roots::RandomArea, false},
        {"at random by face", Roots::RandomFace, false},
        {"evenly, remembered", Roots::Even, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 1.0);
        Edit(groom_[1], HairFromGuidesModifier::Distribution, int(c.distribution));
        Edit(groom_[1], HairFromGuidesModifier::CacheRootsSwitch, c.remembersRoots);
        for (const double share : {0.5, 0.1}) {
            SCOPED_TRACE(share);
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
            const Strays strays = Compare(1);
            EXPECT_EQ(strays.count, 0) << "of " << GetStrandsById(GetPublishedHair(groom_.hair)).size() << ", up to "
                                       << strays.largest;
            EXPECT_EQ(growsEveryStrand(), c.distribution != Roots::Even || c.remembersRoots);
        }
        // A render count edited while the roots are remembered.
        Edit(groom_[1], HairFromGuidesModifier::RenderCount, 1300);
        EXPECT_EQ(Compare(1).count, 0) << "1300 roots";
        Edit(groom_[1], HairFromGuidesModifier::RenderCount, 1010);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The order in which an artist works: the draws that make a strand's place matter set after the stack has grown its
// share, the operator that adds strands switched off and on, and the reader moved before it and back.
TEST_F(SharedPlace, ASideStrandStaysTheRendersWhateverTheOrderOfTheEdits) {
    Edit(groom_[2], PropagationModifier::Count, 2);
    Edit(groom_[3], PropagationModifier::Count, 4);
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    EXPECT_EQ(Compare(1).count, 0) << "every candidate taken";
    SetFallingRamp(groom_[3], PropagationModifier::DistributionRamp);
    EXPECT_EQ(Compare(1).count, 0) << "a ramp set on the evaluated stack";
    groom_[2]->SetDeformMode(false);
    Evaluate();
    EXPECT_EQ(Compare(1).count, 0) << "the first Propagation off";
    groom_[2]->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(Compare(1).count, 0) << "the first Propagation on again";
    groom_.hair->InsertChild(groom_[3]->Remove(), groom_[1]);
    Evaluate();
    EXPECT_EQ(Compare(1).count, 0) << "the ramp's Propagation first";
    groom_.hair->InsertChild(groom_[3]->Remove(), groom_[2]);
    Evaluate();
    EXPECT_EQ(Compare(1).count, 0) << "the ramp's Propagation last again";

    // A white map takes every candidate; the shader made grey on the evaluated stack turns some away.
    const double xs[] = {0, 1}, ys[] = {1, 1};
    GeData flat;
    ASSERT_TRUE(InitializeSplineData(flat, 2, xs, ys));
    Edit(groom_[3], PropagationModifier::DistributionRamp, flat);
    BaseShader* map = MakeColorShader(groom_[3], 1.0);
    SetNodeLinkShader(groom_[3], PropagationModifier::DistributionMap, map);
    Evaluate();
    EXPECT_FALSE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount()) << "a white map";
    EXPECT_EQ(Compare(1).count, 0) << "a white map";
    Edit(map, COLORSHADER_COLOR, Vector(0.5));
    EXPECT_TRUE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount()) << "a grey map";
    EXPECT_EQ(Compare(1).count, 0) << "the map made grey";
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// While its clumps are edited, a Clump's share shows the strands at the clumps' centres as well, wherever they stand
// among a render's: a Propagation behind it whose sides run on grows every strand of a render for itself.
TEST_F(SharedPlace, APropagationBehindClumpsBeingEditedGrowsEachSideStrandAsTheRenderDoes) {
    groom_[2]->SetDeformMode(false);
    Edit(groom_[3], PropagationModifier::Count, 3);
    BaseObject* clumps = groom_.Add(PluginId::ClumpModifier);
    groom_.hair->InsertChild(clumps->Remove(), groom_[1]);
    clumps->SetParameter(ClumpModifier::RandomClumpCount, 12);
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    Press(clumps, ClumpModifier::CreateClumpsButton);
    ASSERT_GT(dynamic_cast<ClumpModifier&>(*PlModifier::FromObject(clumps)).GetClumpCount(), 0);
    for (const auto mode : {ClumpModifier::Off, ClumpModifier::Clumps, ClumpModifier::Off}) {
        SCOPED_TRACE(mode);
        Edit(clumps, ClumpModifier::Mode, int(mode));
        const Strays strays = Compare(1);
        EXPECT_EQ(strays.count, 0) << "of " << GetStrandsById(GetPublishedHair(groom_.hair)).size() << ", up to "
                                   << strays.largest;
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Baked Hair shows a share of its own choice among the baked strands: a Propagation right behind it whose sides run on
// grows every strand of a render for itself.
TEST_F(SharedPlace, APropagationBehindBakedHairGrowsEachSideStrandAsTheRenderDoes) {
    groom_[2]->SetDeformMode(false);
    Edit(groom_[3], PropagationModifier::Count, 3);
    Press(groom_[1], BakeableInterface::BakeButton);
    BaseObject* baked = groom_.hair->GetDown();
    ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    for (const double share : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(share);
        Edit(baked, BakedHairModifier::ViewportFraction, share);
        const Strays strays = Compare(1);
        EXPECT_EQ(strays.count, 0) << "of " << GetStrandsById(GetPublishedHair(groom_.hair)).size() << ", up to "
                                   << strays.largest;
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedPlace, testing::Range(0, 5));

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
