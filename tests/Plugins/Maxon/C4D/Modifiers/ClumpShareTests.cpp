// Clumped hair in a viewport that shows a share of the strands: each strand shown is the render's strand of its id.

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::Clumper;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Geometry::Vector3f>>;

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

/// How a test makes its clumps.
enum class Made { AtRandom, AtRandomMany, FromGuides, FromExternal, OfSelected };

struct Way {
    Made made;
    const char* name;
};

constexpr Way Ways[] = {{Made::AtRandom, "4 random clumps"},
                        {Made::AtRandomMany, "12 random clumps"},
                        {Made::FromGuides, "clumps from guides"},
                        {Made::FromExternal, "clumps from another hair object's strands"},
                        {Made::OfSelected, "random clumps of selected strands"}};

/// 20 guides and 300 render strands on two squares, some 44 long, clumped by a Clump modifier.
class ClumpShareTest : public Testing::PluginTest {
protected:
    static constexpr int RenderCount = 300;

    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = Testing::AddQuadStrip(2);
        mesh_->SetName("mesh");
        leaders_ = Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier});
        leaders_.hair->SetName("leaders");
        leaders_[0]->SetParameter(GuidesFromMeshModifier::Count, 6);
        leaders_[0]->SetParameter(GuidesFromMeshModifier::Seed, 7);
    }

    /// The groom at that share, with its clumps made as `way` says, and `options` on the Clump modifier.
    Testing::Groom Grow(double share, const Way& way, const std::vector<std::pair<int, GeData>>& options = {},
                        int before = 0) const {
        Testing::Groom groom =
            Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom.hair->SetName("clumped");
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        groom[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        if (before != 0) groom.Add(before);
        BaseObject* clumps = groom.Add(PluginId::ClumpModifier, mesh_);
        clumps->SetParameter(ClumpModifier::CreateMethod, way.made == Made::FromGuides ? Clumper::FromGuides
                                                          : way.made == Made::FromExternal
                                                              ? Clumper::FromExternalStrands
                                                              : Clumper::AtRandom);
        if (way.made == Made::FromExternal)
            clumps->SetParameter(ClumpModifier::ExternalStrands, BaseLink(leaders_.hair));
        clumps->SetParameter(ClumpModifier::RandomClumpCount, way.made == Made::AtRandomMany ? 12 : 4);
        for (const auto& [id, value] : options) clumps->SetParameter(id, value);
        Evaluate();
        if (way.made == Made::OfSelected) {
            // The first half of the strands shown, in the clump-hairs mode.
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::ClumpHairs));
            std::vector<Quorvel::Plumara::StrandId> ids =
                Testing::GetPlugHair(clumps, PlugId::InputStrands)->GetStrandIds();
            ids.resize(ids.size() / 2);
            static_cast<ClumpModifier*>(PlModifier::FromObject(clumps))->SetSelectorStrandIds(ids, true);
        }
        Testing::Press(clumps, ClumpModifier::CreateClumpsButton);
        if (way.made == Made::OfSelected) Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Off));
        return groom;
    }

    static Strands Shown() { return Testing::GetStrandsById(Testing::GetPublishedHair(Doc().SearchObject("clumped"))); }
    static Strands Rendered() {
        Strands strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = Testing::GetStrandsById(Testing::GetPublishedHair(clone.SearchObject("clumped")));
            return true;
        }));
        return strands;
    }

    /// Fails unless every strand that the viewport shows is the render's strand of its id, and the render's strands
    /// are `rendered`, where given.
    static void ExpectShownAsRendered(const std::string& when, double share, float tolerance,
                                      const Strands* rendered = nullptr) {
        const Strands shown = Shown(), render = Rendered();
        ASSERT_GT(render.size(), std::size_t(RenderCount * 9 / 10)) << when;
        EXPECT_LE(shown.size(), render.size() * share + 40) << when << ": the viewport shows its share";
        EXPECT_GT(shown.size(), render.size() * share / 2) << when << ": the viewport shows its share";
        EXPECT_LT(LargestGap(shown, render), tolerance) << when << ": the viewport against the render";
        if (rendered) {
            EXPECT_LT(LargestGap(render, *rendered), tolerance) << when << ": the render";
        }
    }

    PolygonObject* mesh_ = nullptr;
    Testing::Groom leaders_;
};

// Every way of making clumps, at every share and scale of the mesh, shows in the viewport the render's strand of each
// id, and the render is the same at every share; with Preserve Strand Lengths and a clump size too. Random clumps are
// drawn among the render's strands, and the viewport's share of them lacked some of the centres, whose nearest strand
// that it shows stood in for them: 0.1467 apart at scale 1 and 1.071 at 7.3.
TEST_F(ClumpShareTest, TheViewportShowsTheRendersClumpedStrandsAtEveryShare) {
    const std::vector<std::pair<int, GeData>> optionSets[] = {
        {},
        {{ClumpModifier::PreserveStrandLengths, GeData(true)}},
        {{ClumpModifier::SetClumpSize, GeData(true)}, {ClumpModifier::ClumpSize, GeData(0.5)}},
    };
    for (const double scale : {1.0, 7.3}) {
        mesh_->SetMg(MatrixScale(Vector(scale)));
        Evaluate();
        for (const Way& way : Ways) {
            for (std::size_t options = 0; options < std::size(optionSets); ++options) {
                if (options > 0 && way.made != Made::AtRandom) continue;
                Strands atFullShare;
                for (const double share : {1.0, 0.5, 0.1}) {
                    const std::string when = std::string(way.name) + ", options " + std::to_string(options) +
                                             ", share " + std::to_string(share) + ", scale " + std::to_string(scale);
                    SCOPED_TRACE(when);
                    Testing::Groom groom = Grow(share, way, optionSets[options]);
                    if (share == 1.0) atFullShare = Rendered();
                    // Strands selected in the viewport are other strands at another share.
                    const bool isSameAtEveryShare = way.made != Made::OfSelected;
                    ExpectShownAsRendered(when, share, 1e-5f * static_cast<float>(scale),
                                          isSameAtEveryShare ? &atFullShare : nullptr);
                    std::ignore = groom.hair->Remove();
                }
            }
        }
    }
}

// As the artist works with the clumps of a groom that shows half its strands, on its mesh scaled by its points: the
// clump amount keyed over frames, the scene saved and opened again, the clumps deleted and the deletion undone, and the
// clumps' creation undone. Each step shows the render's strand of each id, and without clumps the viewport grows its
// share alone again.
TEST_F(ClumpShareTest, TheViewportShowsTheRendersClumpedStrandsThroughKeysAReopenAndUndo) {
    for (const double scale : {1.0, 7.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        for (Vector& point : mesh_->GetPointW()) point *= scale;
        mesh_->Message(MSG_UPDATE);
        Evaluate();
        const float tolerance = 1e-5f * static_cast<float>(scale);
        Testing::Groom groom = Grow(0.5, Ways[0]);
        BaseObject* clumps = groom[2];
        ExpectShownAsRendered("made", 0.5, tolerance);
        const Strands made = Rendered();

        // Without clumps the viewport grows its share alone, of the strands as they grew.
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        EXPECT_EQ(static_cast<ClumpModifier&>(*PlModifier::FromObject(groom[2])).GetClumpCount(), 0);
        const Strands shown = Shown(), unclumped = Rendered();
        EXPECT_LT(shown.size(), unclumped.size() * 3 / 4) << "creation undone: the viewport shows its share alone";
        EXPECT_LT(LargestGap(shown, unclumped), tolerance) << "creation undone";
        EXPECT_GT(LargestGap(made, unclumped), 100 * tolerance) << "creation undone: the clumps are gone";
        Testing::Press(groom[2], ClumpModifier::CreateClumpsButton);
        ExpectShownAsRendered("made again", 0.5, tolerance, &made);

        constexpr int Fps = 30;
        Host::SetAnimation(*clumps, DescID(ClumpModifier::Amount), {{BaseTime(0, Fps), 0.2}, {BaseTime(30, Fps), 1.0}});
        for (const int frame : {0, 15, 30, 7}) {
            Doc().SetTime(BaseTime(frame, Fps));
            Evaluate();
            ExpectShownAsRendered("at frame " + std::to_string(frame), 0.5, tolerance);
        }
        const Strands keyed = Rendered();

        const Filename scene = folder_.File("clumped.c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        ExpectShownAsRendered("reopened", 0.5, tolerance, &keyed);
        mesh_ = static_cast<PolygonObject*>(Doc().SearchObject(String("mesh")));
        clumps = Doc().SearchObject(String("clumped"))->GetDownLast();
        ASSERT_EQ(clumps->GetType(), PluginId::ClumpModifier);

        auto& modifier = static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps));
        ASSERT_TRUE(modifier.DeleteClumpsCommand(&Doc()));
        Evaluate();
        EXPECT_EQ(modifier.GetClumpCount(), 0);
        ExpectShownAsRendered("deleted", 0.5, tolerance);
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        ExpectShownAsRendered("deletion undone", 0.5, tolerance, &keyed);

        Doc().SetTime(BaseTime(0, Fps));
        std::ignore = Doc().SearchObject(String("clumped"))->Remove();
        for (Vector& point : mesh_->GetPointW()) point /= scale;
        mesh_->Message(MSG_UPDATE);
        Evaluate();
    }
}

// In the clumps edit mode a clump shows as its centre strand, which a share mostly lacks: the viewport shows the
// centres as well, each the render's strand of its id, so that a stroke reaches every clump; without the mode it shows
// its share alone again. At a share of 0.1 the brushes reached 1 of 12 clumps.
TEST_F(ClumpShareTest, TheClumpsEditModeShowsEveryClumpAtEveryShare) {
    for (const double share : {0.5, 0.1}) {
        SCOPED_TRACE("share " + std::to_string(share));
        Testing::Groom groom = Grow(share, Ways[1]);
        BaseObject* clumps = groom[2];
        auto& modifier = static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps));
        const std::size_t shareCount = Shown().size();
        Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Clumps));
        Evaluate();
        ExpectShownAsRendered("in the clumps mode", share, 1e-5f);
        // After a render too.
        Evaluate();

        // A stroke over every strand shown.
        GeData holder;
        const HairData* shown = modifier.GetEditorOutputStrandsData(holder);
        ASSERT_TRUE(shown);
        modifier.SetSelectorSelection(std::vector<bool>(shown->GetHair().GetStrandCount(), true));
        EXPECT_EQ(std::ranges::count(modifier.GetSubSelection(), true), modifier.GetClumpCount());
        EXPECT_EQ(modifier.GetClumpCount(), 12);
        EXPECT_LE(Shown().size(), shareCount + 12);

        Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Off));
        Evaluate();
        EXPECT_EQ(Shown().size(), shareCount) << "out of the clumps mode";
        std::ignore = groom.hair->Remove();
    }
}

// With clumps, the modifier's input holds every strand of a render and its output the viewport's share. The select
// tools see and pick the strands shown, and the modifier keeps them by their ids among its input's.
TEST_F(ClumpShareTest, TheSelectToolsPickAmongTheStrandsThatTheViewportShows) {
    // Copies of the strands, of which the viewport shows a share.
    Testing::Groom groom = Grow(0.5, Ways[0], {}, PluginId::MultiplierModifier);
    BaseObject* clumps = groom[3];
    auto& modifier = static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps));
    const std::shared_ptr<Hair> input = Testing::GetPlugHair(clumps, PlugId::InputStrands);
    const std::shared_ptr<Hair> output = Testing::GetPlugHair(clumps, PlugId::OutputStrands);
    ASSERT_GT(input->GetStrandCount(), output->GetStrandCount() * 3 / 2);
    Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::ClumpHairs));

    // Strands shown, every `step`th of them, as a stroke leaves them.
    const auto getStroke = [&](int step) {
        std::pair<std::vector<bool>, std::set<Quorvel::Plumara::StrandId>> stroke;
        stroke.first.resize(output->GetStrandCount());
        for (int strand = 0; strand < output->GetStrandCount(); strand += step) {
            stroke.first[strand] = true;
            stroke.second.insert(output->GetStrandIds()[strand]);
        }
        return stroke;
    };
    const auto getSelectedInput = [&] {
        std::set<Quorvel::Plumara::StrandId> ids;
        const std::vector<bool> selection = modifier.GetSubSelection();
        EXPECT_EQ(std::ssize(selection), input->GetStrandCount());
        for (int strand = 0; strand < std::min<int>(std::ssize(selection), input->GetStrandCount()); ++strand)
            if (selection[strand]) ids.insert(input->GetStrandIds()[strand]);
        return ids;
    };

    const auto committed = getStroke(3).second;
    modifier.SetSelectorStrandIds({committed.begin(), committed.end()}, true);
    Evaluate();
    EXPECT_EQ(getSelectedInput(), committed) << "a stroke committed";
    GeData holder;
    const HairData* shown = modifier.GetEditorOutputStrandsData(holder);
    ASSERT_TRUE(shown);
    std::vector<Quorvel::Plumara::StrandId> selected;
    shown->GetHair().GetSelectedStrandIdSet(selected);
    EXPECT_EQ(std::set<Quorvel::Plumara::StrandId>(selected.begin(), selected.end()), committed)
        << "the strands that the tools show selected";

    // The next stroke, as it is drawn.
    const auto [drawn, drawnIds] = getStroke(5);
    modifier.SetSelectorSelection(drawn);
    EXPECT_EQ(getSelectedInput(), drawnIds) << "a stroke as it is drawn";
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
