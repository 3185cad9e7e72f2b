/*
 * Checks how guides keep per-strand states, root channels and vertex channels, and how a clone and
 * the index helpers behave. The fixture builds its strands in a fixed order: first the counts,
 * then the topology, then the ids. The tests then change states, delete strands or channels and
 * read the result back. Several of them pass lists that are too long or too short, or indices one
 * past the end, to pin down what is dropped, what falls back to a default and what is reported.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"

#include <gmock/gmock.h>

#include "Plugins/ElementSelection.h"
#include "Plugins/Plumara/Private/StrandChannel.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using namespace Plugins::Plumara;

/// Three guides of two points with the ids 30, 20 and 10, built through the older interface.
struct GuidesTest : Test {
    GuidesTest() {
        guides.SetUseStrandIds(true);
        guides.SetStrandCount__deprecated(3);
        guides.SetVertexCount__deprecated(6);
        // Strand s starts at vertex 2 * s and has two points, so strand 2 takes vertices 4 and 5,
        // the last of the six.
        for (int strand = 0; strand < 3; ++strand) guides.SetStrandTopology(strand, {2 * strand, 2});
        guides.SetStrandIds(0, 3, std::vector<StrandId>{30, 20, 10}.data());
    }

    Guides guides;
};

TEST_F(GuidesTest, StatesAreStoredByIdAndFollowTheirStrands) {
    // Four flags meet three strands: the fourth is dropped, so two strands count as selected,
    // those with the ids 20 and 10.
    guides.SetStrandSelection({false, true, true, true});
    guides.SetStrandVisibility({true, true, false});
    // A list that is too short leaves the strands it does not reach selectable.
    guides.SetStrandSelectability({false});
    EXPECT_EQ(guides.GetSelectedStrandCount(), 2);
    EXPECT_THAT(guides.GetStrandSelectability(), ElementsAre(false, true, true));

    // Strand 30 goes, so 20 and 10 move to indices 0 and 1 and take their states along: both
    // selected, and 10 still hidden. Growing back to three adds a strand with the defaults, which
    // are unselected, visible and selectable. The false selectability went away with strand 30.
    guides.DeleteStrands__deprecated({true, false, false});
    guides.SetStrandCount__deprecated(3);
    EXPECT_THAT(guides.GetStrandSelection(), ElementsAre(true, true, false));
    EXPECT_THAT(guides.GetStrandVisibility(), ElementsAre(true, false, true));
    EXPECT_THAT(guides.GetStrandSelectability(), Each(true));

    // The set replaces the old selection. No strand has the id 77, so it adds nothing, and 10 now
    // sits at index 1.
    guides.SetSelectedStrandIdSet(std::vector{77u, 10u});
    EXPECT_THAT(guides.GetStrandSelection(), ElementsAre(false, true, false));
}

TEST_F(GuidesTest, RootDataStartsWithTheSelectionAndIsHashed) {
    EXPECT_STREQ(guides.GetRootChannelName(0), L"Selection");
    guides.SetRootDataCount(2);
    // Sixteen characters go in and fifteen come back, so longer names are cut.
    guides.SetRootChannelName(1, L"0123456789abcdef");
    EXPECT_STREQ(guides.GetRootChannelName(1), L"0123456789abcde");

    const std::uint64_t hash = guides.GetPerStrandDataHash();
    // Strands run from 0 to 2 and root channels from 0 to 1, so both writes are one past the end
    // and must leave the hash as it was.
    guides.SetStrandSelectionWeight(3, 9);
    guides.SetRootData(2, 0, 9);
    EXPECT_EQ(guides.GetPerStrandDataHash(), hash) << "there are no such values";
    guides.SetRootData(1, 0, 4);
    EXPECT_NE(guides.GetPerStrandDataHash(), hash);
    EXPECT_EQ(guides.GetStrandSelectionWeight(3) + guides.GetRootData(5, 0), 0);

    // Channel 0 goes and channel 1 moves down into its place, which is why the 4 is now read from
    // channel 0. The third flag has no channel to delete. One channel is left, and asking for none
    // is refused with an error.
    guides.DeleteRootChannels({true, false, true});
    EXPECT_EQ(guides.GetRootData(0, 0), 4);
    const LogCapture log;
    guides.SetRootDataCount(0);
    EXPECT_EQ(guides.GetRootDataCount(), 1u);
    EXPECT_THAT(log.Errors(), ElementsAre("RootDataCount: Can't have fewer than GRDATA_USER channels!"));
}

TEST_F(GuidesTest, ChannelReferencesReadRootAndVertexData) {
    const StrandChannel secondVertexChannel{StrandChannelType::PerVertex, 1};
    EXPECT_FALSE(IsApplicableTo(secondVertexChannel, guides));
    guides.SetVertexDataCount(2);
    EXPECT_TRUE(IsApplicableTo(secondVertexChannel, guides));
    guides.SetAllVertexData(1, 3);
    // The arguments are channel, strand, point and value, so only the second point of strand 2
    // differs from the 3 set everywhere in channel 1.
    guides.SetVertexData(1, 2, 1, 8);
    guides.SetStrandSelectionWeight(2, 0.5f);

    const auto read = [&](StrandChannelType type, int index, unsigned point) {
        // The start value of -1 tells a channel that reads as 0 from one that leaves the output
        // untouched: VertexColor writes 0, None writes nothing.
        float value = -1;
        GetGuideChannelValue(GetStrandChannelIdentifier(type, index), guides, 2, point, value);
        return value;
    };
    EXPECT_EQ(read(StrandChannelType::PerVertex, 1, 0), 3);
    EXPECT_EQ(read(StrandChannelType::PerVertex, 1, 1), 8);
    // Root channel 0 is the selection, so the selection weight set above comes back here,
    // whichever point is asked for.
    EXPECT_EQ(read(StrandChannelType::PerStrand, 0, 1), 0.5f);
    EXPECT_EQ(read(StrandChannelType::VertexColor, 0, 0), 0);
    EXPECT_EQ(read(StrandChannelType::None, 0, 0), -1);

    const AssertionCounter assertions;
    // Strand 3 and, on the next line, channel 2 do not exist. Each raises one assertion, and the
    // read still returns 0.
    EXPECT_EQ(guides.GetVertexData(1, 3, 0), 0);
    guides.SetAllVertexData(2, 1);
    EXPECT_EQ(assertions.Count(), 2);
}

TEST_F(GuidesTest, ACloneIsGuidesWithTheDisplayedChannel) {
    guides.SetDisplayedChannel(StrandChannelType::PerStrand, 4, 0);
    // The thickness is not carried over: the clone reports 1 although the source has 3, while the
    // displayed channel does go along.
    guides.SetGuidesThickness(3);
    const std::unique_ptr<IHair__deprecated> clone(guides.Clone());
    ASSERT_NE(clone->AsGuides(), nullptr);
    EXPECT_EQ(clone->AsGuides()->AsHair(), clone.get());
    const auto& copy = dynamic_cast<const Guides&>(*clone);
    EXPECT_EQ(copy.GetStrandIds(), guides.GetStrandIds());
    EXPECT_EQ(copy.GetDisplayedChannel().index, 4);
    EXPECT_EQ(copy.GetGuidesThickness(), 1);
}

TEST(SelectionIndices, ConvertBothWaysWithoutLosingAny) {
    std::vector<bool> selection(9, true);
    // The highest index sets the size, so nine flags shrink to three and the old values are
    // cleared. The negative index is skipped.
    GetSelectionFromIndices(std::vector{2, -1, 0}, selection);
    EXPECT_THAT(selection, ElementsAre(true, false, true));
    // Indices are appended, so the 7 stays in front. The result is false when no flag is set.
    std::vector indices{7};
    EXPECT_FALSE(GetIndicesFromSelection({false}, indices));
    EXPECT_TRUE(GetIndicesFromSelection(selection, indices));
    EXPECT_THAT(indices, ElementsAre(7, 0, 2));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
