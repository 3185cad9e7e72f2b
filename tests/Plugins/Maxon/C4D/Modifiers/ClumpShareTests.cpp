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
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Clump/ClumpPositions.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::Clumper;
namespace Clumping = Quorvel::Plumara::Clumping;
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

/// The share of each strand, among those that reach `clumps`,'s clumped shape that the clump of its first guide gives,
/// by id, as Clump weighs the clumps of its guides whose roots stand nearly as near to its root as the nearest of them:
/// 1 for a strand drawn by its own clump alone. The guides are those that `guidesFromMesh` makes.
std::map<unsigned, float> GetOwnShares(const BaseObject* clumps, const BaseObject* guidesFromMesh) {
    std::map<unsigned, float> shares;
    const std::shared_ptr<Hair> hair = Testing::GetPlugHair(clumps, PlugId::InputStrands);
    const std::shared_ptr<Hair> guides = Testing::GetPlugHair(guidesFromMesh, PlugId::OutputGuides);
    if (!hair || !guides) return shares;
    std::map<std::uint32_t, Geometry::Vector3f> guideRoots;
    const std::vector<Quorvel::Plumara::StrandId> guideIds = guides->GetStrandIds(), ids = hair->GetStrandIds();
    for (int guide = 0; guide < guides->GetStrandCount(); ++guide)
        guideRoots.try_emplace(guideIds[guide], Clumping::GetRootPoint(*guides, guide));
    const Quorvel::Plumara::GuideLists lists = hair->ReadGuideLists();
    for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
        const Geometry::Vector3f root = Clumping::GetRootPoint(*hair, strand);
        std::vector<float> distances;
        for (const Quorvel::Plumara::GuideDependency2& guide : lists[strand])
            distances.push_back(guideRoots.contains(guide.guideIndex) ? Distance(root, guideRoots.at(guide.guideIndex))
                                                                      : std::numeric_limits<float>::infinity());
        if (distances.empty()) continue;
        const float nearest = *std::ranges::min_element(distances);
        float total = 0;
        for (const float distance : distances) total += Clumping::GetClumpBlendStrength(distance, nearest, root);
        shares[ids[strand]] = total > 0 ? Clumping::GetClumpBlendStrength(distances[0], nearest, root) / total : 1;
    }
    return shares;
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

// Strands whose guides' clumps nearly tie take a blend of their shapes clumped to each. Behind a share each shows as
// the render's strand of its id as the artist works: the share edited after the clumps were made and the edit undone,
// the amount and the share keyed, a render between, the clump that a blended strand draws from overridden, the
// clumps reset, one of them deleted, and the scene saved and opened again; with Clump before and behind Curl, on the
// mesh at its size and scaled by its points.
TEST_F(ClumpShareTest, BlendedStrandsShowAsTheRendersThroughTheArtistsEdits) {
    constexpr int Fps = 30;
    for (const double scale : {1.0, 7.3}) {
        for (Vector& point : mesh_->GetPointW()) point *= scale;
        mesh_->Message(MSG_UPDATE);
        Evaluate();
        const float tolerance = 1e-5f * static_cast<float>(scale);
        for (const bool isBehindCurl : {false, true}) {
            const std::string where =
                "scale " + std::to_string(scale) + (isBehindCurl ? ", behind Curl" : ", before Curl");
            SCOPED_TRACE(where);
            Testing::Groom groom = Grow(1.0, Ways[2], {}, isBehindCurl ? PluginId::CurlModifier : 0);
            BaseObject* const strands = groom[1];
            BaseObject* clumps = groom.operators.back();
            if (!isBehindCurl) groom.Add(PluginId::CurlModifier);
            BaseObject* const curl = isBehindCurl ? groom[2] : groom.operators.back();
            curl->SetParameter(CurlModifier::Magnitude, 2.0);
            Evaluate();

            // Some strands blend, with a weight strictly between 0 and 1, and most do not.
            const std::map<unsigned, float> shares = GetOwnShares(clumps, groom[0]);
            std::set<unsigned> blendedIds;
            int aloneCount = 0;
            for (const auto& [id, share] : shares) {
                if (share > 0.05f && share < 0.95f) blendedIds.insert(id);
                aloneCount += share == 1;
            }
            ASSERT_GT(aloneCount, RenderCount / 2);
            const Strands made = Rendered();

            // The share edited after the clumps were made, a render between, and the edit undone. The viewport shows
            // a blended strand at half the strands.
            Testing::Edit(strands, HairFromGuidesModifier::ViewportFraction, 0.5);
            ExpectShownAsRendered("share edited to 0.5", 0.5, tolerance, &made);
            const auto shownBlended =
                std::ranges::find_if(blendedIds, [&](unsigned id) { return Shown().contains(id); });
            ASSERT_NE(shownBlended, blendedIds.end()) << blendedIds.size() << " blended strands";
            const unsigned blended = *shownBlended;
            Testing::Edit(strands, HairFromGuidesModifier::ViewportFraction, 0.1);
            ExpectShownAsRendered("share edited to 0.1", 0.1, tolerance, &made);
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ExpectShownAsRendered("share edit undone", 0.5, tolerance, &made);

            // The amount keyed, then the share.
            Host::SetAnimation(*clumps, DescID(ClumpModifier::Amount),
                               {{BaseTime(0, Fps), 0.3}, {BaseTime(30, Fps), 1.0}});
            for (const int frame : {0, 13, 30}) {
                Doc().SetTime(BaseTime(frame, Fps));
                Evaluate();
                ExpectShownAsRendered("amount keyed, frame " + std::to_string(frame), 0.5, tolerance);
            }
            Host::SetAnimation(*strands, DescID(HairFromGuidesModifier::ViewportFraction),
                               {{BaseTime(0, Fps), 0.5}, {BaseTime(30, Fps), 0.1}});
            for (const int frame : {30, 0, 20}) {
                Doc().SetTime(BaseTime(frame, Fps));
                Evaluate();
                const double share = 0.5 + (0.1 - 0.5) * frame / 30.0;
                ExpectShownAsRendered("share keyed, frame " + std::to_string(frame), share, tolerance);
            }
            Doc().SetTime(BaseTime(30, Fps));
            Evaluate();
            const Strands keyed = Rendered();

            // An override on the other clump that the blended strand draws from moves it, alike in both.
            auto& modifier = static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps));
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Clumps));
            const std::shared_ptr<Hair> input = Testing::GetPlugHair(clumps, PlugId::InputStrands);
            const std::shared_ptr<Hair> guides = Testing::GetPlugHair(groom[0], PlugId::OutputGuides);
            ASSERT_TRUE(input && guides);
            const std::vector<Quorvel::Plumara::StrandId> inputIds = input->GetStrandIds(),
                                                          guideIds = guides->GetStrandIds();
            const int blendedStrand = static_cast<int>(std::ranges::find(inputIds, blended) - inputIds.begin());
            ASSERT_LT(blendedStrand, input->GetStrandCount());
            const Quorvel::Plumara::GuideLists lists = input->ReadGuideLists();
            ASSERT_GE(lists[blendedStrand].size(), 2u);
            // The clump of its second guide, picked by its centre strand.
            const int guide =
                static_cast<int>(std::ranges::find(guideIds, lists[blendedStrand][1].guideIndex) - guideIds.begin());
            ASSERT_LT(guide, guides->GetStrandCount());
            const Geometry::Vector3f guideRoot = Clumping::GetRootPoint(*guides, guide);
            int center = 0;
            for (int strand = 1; strand < input->GetStrandCount(); ++strand)
                if (Distance(Clumping::GetRootPoint(*input, strand), guideRoot) <
                    Distance(Clumping::GetRootPoint(*input, center), guideRoot))
                    center = strand;
            modifier.SetSelectorStrandIds({inputIds[center]}, true);
            Evaluate();
            ASSERT_EQ(modifier.GetSelectedClumps().size(), 1u);
            Testing::Edit(clumps, ClumpModifier::SelectedAmount, 0.2);
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Off));
            ExpectShownAsRendered("the other clump overridden", 0.1, tolerance);
            const Strands overridden = Rendered();
            EXPECT_GT(LargestGap({{blended, overridden.at(blended)}}, keyed), 100 * tolerance)
                << "the override moves the blended strand";

            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Clumps));
            modifier.SetSelectorStrandIds({inputIds[center]}, true);
            Evaluate();
            Testing::Press(clumps, ClumpModifier::ResetClumpsButton);
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Off));
            ExpectShownAsRendered("clumps reset", 0.1, tolerance, &keyed);

            // Saved and opened again, then the other clump deleted.
            const Filename scene = folder_.File("blended.c4d");
            ASSERT_TRUE(SaveDocument(&Doc(), scene));
            ASSERT_TRUE(Host::OpenDocument(scene));
            Evaluate();
            ExpectShownAsRendered("reopened", 0.1, tolerance, &keyed);
            mesh_ = static_cast<PolygonObject*>(Doc().SearchObject(String("mesh")));
            clumps = Doc().SearchObject(String("clumped"))->GetDown();
            while (clumps && clumps->GetType() != PluginId::ClumpModifier) clumps = clumps->GetNext();
            ASSERT_TRUE(clumps);
            auto& reopened = static_cast<ClumpModifier&>(*PlModifier::FromObject(clumps));
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Clumps));
            reopened.SetSelectorStrandIds({inputIds[center]}, true);
            Evaluate();
            ASSERT_EQ(reopened.GetSelectedClumps().size(), 1u);
            Testing::Press(clumps, ClumpModifier::DeleteClumpsButton);
            Testing::Edit(clumps, ClumpModifier::Mode, int(ClumpModifier::Off));
            ExpectShownAsRendered("the other clump deleted", 0.1, tolerance);
            EXPECT_GT(LargestGap({{blended, Rendered().at(blended)}}, keyed), 100 * tolerance)
                << "the blended strand no longer draws from the deleted clump";

            Doc().SetTime(BaseTime(0, Fps));
            std::ignore = Doc().SearchObject(String("clumped"))->Remove();
            Evaluate();
        }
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
