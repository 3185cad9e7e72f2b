/*
 * Exercises a profile of knots and the clusterer that uses it to pull hair strands toward chosen
 * centre strands. The knot test works on a profile alone. The fixture tests fill a host hair from
 * a plain test hair, give the clusterer centres or let it draw them, call Apply, and compare the
 * hair with the untouched source. Apply keeps centres and the strand-to-cluster assignment between
 * calls, so tests that want a fresh result clear or invalidate them and refill the hair first.
 * Cluster indices count positions in the list of centres, not strands.
 */
#include "Plugins/Plumara/Private/HairClusterer.h"

#include <set>

#include "Core/OperatorDefinition.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Hair;

std::vector<float> Positions(const HairCluster& cluster) {
    std::vector<float> positions;
    for (const HairCluster::Knot& knot : cluster.knots_) positions.push_back(knot.position);
    return positions;
}

/// A profile of knots at these positions, all of one value.
HairCluster Profile(std::vector<float> positions, float value) {
    // The true argument inserts a knot where none is near. Positions closer than 0.05 would share
    // one knot, so callers keep theirs further apart.
    HairCluster cluster;
    for (const float position : positions) cluster.SetCurKnot(position, value, true);
    return cluster;
}

TEST(HairClusterTest, KnotsAreFoundByPositionAndKeptInOrder) {
    HairCluster cluster;
    cluster.Alloc();
    EXPECT_EQ(cluster.distanceThreshold_, 999.0f);
    // With false nothing is inserted, so an empty profile has no knot to choose and answers -1.
    EXPECT_EQ(cluster.SetCurKnot(0.3f, 1, false), -1);
    EXPECT_EQ(cluster.SetCurKnot(0.3f, -0.5f, true), 0);
    // The value -0.5 comes out as 0.5 on the X diagonal, while Z stays 1: a knot scales across the
    // strand, not along it.
    EXPECT_EQ(cluster.knots_[0].transform(0, 0), 0.5f);
    EXPECT_EQ(cluster.knots_[0].transform(2, 2), 1);

    // Within 0.05 the knot that is there is chosen; far positions are clamped.
    EXPECT_EQ(cluster.SetCurKnot(0.33f, 1, true), 0);
    EXPECT_EQ(cluster.SetCurKnot(1.7f, 1, true), 1);
    // 0.1 is further than 0.05 from 0.3, so a new knot goes in front and takes index 0, shifting
    // the others up.
    EXPECT_EQ(cluster.SetCurKnot(0.1f, 0, true), 0);
    EXPECT_THAT(Positions(cluster), ElementsAre(0.1f, 0.3f, 1.0f));

    // Moving past another reorders the knots, and the moved one stays current.
    cluster.SetCurKnot(0.1f, 0, false);
    // 0.6 falls between 0.3 and 1.0, so the knot that was at index 0 ends at index 1.
    EXPECT_EQ(cluster.MoveCurKnot(0.6f, 2), 1);
    EXPECT_THAT(Positions(cluster), ElementsAre(0.3f, 0.6f, 1.0f));
    // Ids follow the new order after a move, so id and index stay equal.
    for (int index = 0; index < 3; ++index) EXPECT_EQ(cluster.knots_[index].id, index);

    // Erasing an inner knot makes the next one current; the last knot always stays.
    cluster.EraseCurKnot();
    EXPECT_THAT(Positions(cluster), ElementsAre(0.3f, 1.0f));
    EXPECT_EQ(cluster.currentKnot_, 1);
    cluster.EraseCurKnot();
    EXPECT_THAT(Positions(cluster), ElementsAre(0.3f, 1.0f));
    // An index past the end is treated as no selection: erasing removes nothing and resets it to
    // -1, after which a move has no knot to act on.
    cluster.currentKnot_ = 7;
    cluster.EraseCurKnot();
    EXPECT_EQ(cluster.currentKnot_, -1);
    EXPECT_EQ(cluster.MoveCurKnot(0.5f, 1), -1);
}

// Holds four strands of five points each, where strand i stands at x = i and runs along Z from 0
// to 1. Strand 0 therefore lies on the Z axis, which makes the expected results easy to state. The
// hair is what Apply changes; the source strands stay as the reference.
class HairClustererTest : public PluginTest {
protected:
    HairClustererTest() { Fill(hair_, strands_); }

    /// Every strand in the cluster of strand 0.
    void ClusterAroundFirst() {
        // Setting both the centre and the assignment leaves Apply no nearest-centre search to do,
        // so these tests depend on the profile alone.
        clusterer_.SetClusters({0});
        clusterer_.SetCachedStrandClusterIndices(std::vector<int>(hair_.GetStrandCount(), 0));
    }

    TestHair strands_ = TestHair::Uniform(4, 5);
    Hair hair_;
    HairClusterer clusterer_;
};

// The share moved is the amount times one minus the knot value. For "half" that is 1 * (1 - 0.5) =
// 0.5, so the tip of strand 2 goes from (2, 0, 1) to (1, 0, 1).
TEST_F(HairClustererTest, ProfilesPullStrandsOntoTheAxisOfTheCentreOrLeaveThem) {
    struct Case {
        const char* name;
        float knotValue;
        float amount;
        float expectedShare;  // Of the way from the strand to the centre's axis.
    };
    const Case cases[] = {
        {"collapsed", 0, 1, 1}, {"kept", 1, 1, 0}, {"half", 0.5f, 1, 0.5f}, {"weak", 0, 0.25f, 0.25f}};
    for (const Case& c : cases) {
        // The channel goes on a copy, so the reference strands stay free of it and each case
        // starts with just one.
        TestHair strands = strands_;
        const float amounts[] = {c.amount, c.amount, c.amount, c.amount};
        clusterer_.SetAmountChannel(
            {StrandChannelType::PerStrand, strands.AddChannel(IHair::PerStrand, L"a", amounts)});
        // Refilling after the channel is added hands it to the hair and also undoes the previous
        // case.
        Fill(hair_, strands);
        ClusterAroundFirst();
        clusterer_.Apply(hair_, Profile({0, 1}, c.knotValue), nullptr);

        const StrandPoints before = GetAllStrands(strands_), after = GetAllStrands(hair_);
        // The centre strand and the roots of the others are compared exactly, since clustering
        // must not move them even by rounding.
        EXPECT_EQ(after[0], before[0]) << c.name;
        for (int strand = 1; strand < 4; ++strand) {
            EXPECT_EQ(after[strand][0], before[strand][0]) << c.name;
            for (int i = 1; i < 5; ++i) {
                // Only X and Y are drawn in; each point keeps its own height along the strand.
                const Vector3f onAxis(0, 0, before[strand][i].z());
                EXPECT_THAT(after[strand][i],
                            IsNear(before[strand][i] + c.expectedShare * (onAxis - before[strand][i])))
                    << c.name << " " << strand << " " << i;
            }
        }
    }
}

TEST_F(HairClustererTest, KnotsAtOnePositionTakeTheLaterOne) {
    // Zero X and Y columns flatten a point onto the axis, and the Z column keeps its height.
    const Xform3f collapse =
        Xform3f::FromColumns(Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0));
    HairCluster cluster;
    // The knots are written directly because SetCurKnot would merge two at the same position. They
    // span an interval of zero length, where interpolation could divide by zero; the finite check
    // at the end guards against that.
    cluster.knots_ = {{collapse, 0.5f, 0}, {collapse, 0.5f, 1}};
    ClusterAroundFirst();
    clusterer_.Apply(hair_, cluster, nullptr);
    // Past both knots the strand takes the later knot's value, and lands on the centre's axis.
    const StrandPoints after = GetAllStrands(hair_);
    // Points 3 and 4 lie at 0.75 and 1 along the strand, both beyond the knots at 0.5.
    EXPECT_THAT(after[2][3], IsNear(Vector3f(0, 0, 0.75f)));
    EXPECT_THAT(after[2][4], IsNear(Vector3f(0, 0, 1)));
    for (const std::vector<Vector3f>& strand : after)
        for (const Vector3f& point : strand) EXPECT_TRUE(point.IsFinite());
}

TEST_F(HairClustererTest, CentresAreDistinctStrandsDrawnBySeed) {
    Fill(hair_, TestHair::Uniform(50, 3));
    // A new clusterer for every draw keeps earlier centres out of the result, so it depends on
    // count and seed alone.
    const auto draw = [&](int count, int seed) {
        HairClusterer clusterer;
        clusterer.SetValue(HairClusterer::ClusterCount, count);
        clusterer.SetValue(HairClusterer::RandomSeed, seed);
        clusterer.GenerateClusters(hair_);
        return clusterer.GetClusters();
    };
    const std::vector<int> centres = draw(10, 3);
    ASSERT_EQ(centres.size(), 10u);
    // A set drops duplicates, so an unchanged size proves that no strand was drawn twice.
    EXPECT_EQ(std::set(centres.begin(), centres.end()).size(), 10u);
    EXPECT_EQ(draw(10, 3), centres);
    EXPECT_NE(draw(10, 4), centres);

    // More clusters than strands: every strand is a centre, and the count stays lowered.
    const std::vector<int> all = draw(80, 1);
    EXPECT_THAT(std::set(all.begin(), all.end()), SizeIs(50));
    // This one needs the fixture's clusterer, because the lowered parameter has to be read back
    // after drawing.
    clusterer_.SetValue(HairClusterer::ClusterCount, 80);
    clusterer_.GenerateClusters(hair_);
    EXPECT_EQ(clusterer_.GetClusterCount(), 50);
    // A count of zero or less gives no centres.
    EXPECT_THAT(draw(0, 1), IsEmpty());
    EXPECT_THAT(draw(-3, 1), IsEmpty());
}

TEST_F(HairClustererTest, StrandsJoinTheCentreNearestTheirTipWithinTheThreshold) {
    clusterer_.SetClusters({0, 3});
    // A profile of one knot moves nothing, so the first runs test the assignment without
    // disturbing the tips it is measured from.
    const HairCluster near = Profile({1}, 0), far = Profile({0.5f, 1}, 0);
    HairCluster tight = near;
    // The tip of strand 1 is 1 away from centre 0 and 2 away from centre 3; strand 2 is the mirror
    // case. With 1.5 each reaches just its nearer centre.
    tight.distanceThreshold_ = 1.5f;
    clusterer_.Apply(hair_, tight, nullptr);
    EXPECT_THAT(clusterer_.GetCachedStrandClusterIndex(), ElementsAre(0, 0, 1, 1));

    // The assignment is kept until it is invalidated.
    tight.distanceThreshold_ = 0;
    clusterer_.Apply(hair_, tight, nullptr);
    EXPECT_THAT(clusterer_.GetCachedStrandClusterIndex(), ElementsAre(0, 0, 1, 1));
    clusterer_.InvalidateClusterStrandIndices();
    Fill(hair_, strands_);
    clusterer_.Apply(hair_, tight, nullptr);
    // At a threshold of 0 only the centres are near enough, each to itself. The strands between
    // get -1, meaning no cluster.
    EXPECT_THAT(clusterer_.GetCachedStrandClusterIndex(), ElementsAre(0, -1, -1, 1));
    EXPECT_EQ(GetAllStrands(hair_), GetAllStrands(strands_));

    // By texture coordinates instead: they put strand 1 next to centre 3.
    const std::vector<Vector3f> uv = {{0, 0, 0}, {0.9f, 0, 0}, {0.4f, 0, 0}, {1, 0, 0}};
    strands_.AddTextureChannel(IHair::PerStrand, uv);
    Fill(hair_, strands_);
    clusterer_.SetUseUV(true);
    clusterer_.InvalidateClusterStrandIndices();
    clusterer_.Apply(hair_, far, nullptr);
    EXPECT_THAT(clusterer_.GetCachedStrandClusterIndex(), ElementsAre(0, 1, 0, 1));
}

// Tips on a square grid away from the origin and centres on every other row and column, listed out of order: a strand
// between two or four centres lies as near to each as rounding lets it, and joins the one listed first at any size.
TEST_F(HairClustererTest, StrandsAsNearToSeveralCentresJoinTheFirstListedAtAnySize) {
    constexpr int Side = 9;
    std::vector<int> centres;
    for (int row = 0; row < Side; row += 2)
        for (int column = 0; column < Side; column += 2) centres.push_back(row * Side + column);
    // Reversing and swapping make list order differ from strand order, so picking the lowest
    // strand index on a tie would be caught.
    std::ranges::reverse(centres);
    std::swap(centres[3], centres[10]);
    std::vector<int> expected;
    for (int strand = 0; strand < Side * Side; ++strand) {
        // Whole-number squared distances make the ties exact. Strand 10, at row 1 and column 1,
        // has the squared distance 2 to centres 0, 2, 18 and 20; of these strand 20 is listed
        // first, at index 18, and is expected.
        const auto distance = [&](int centre) {
            const int dx = centre % Side - strand % Side, dy = centre / Side - strand / Side;
            return dx * dx + dy * dy;
        };
        int nearest = 0;
        // The strict comparison keeps the earlier cluster on a tie.
        for (int cluster = 1; cluster < std::ssize(centres); ++cluster)
            if (distance(centres[cluster]) < distance(centres[nearest])) nearest = cluster;
        expected.push_back(nearest);
    }
    // Each scale rounds the same grid differently, so a tie rule that relies on exact float
    // equality or on a fixed tolerance can fail at some of them.
    for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f}) {
        StrandPoints strands;
        for (int strand = 0; strand < Side * Side; ++strand) {
            const Vector3f root =
                Vector3f(3.3f + static_cast<float>(strand % Side), -1.7f + static_cast<float>(strand / Side), 0.9f) *
                scale;
            strands.push_back({root, root + Vector3f(0, 0, 2) * scale});
        }
        Fill(hair_, TestHair::FromStrands(strands));
        HairClusterer clusterer;
        clusterer.SetClusters(centres);
        HairCluster profile = Profile({1}, 0);
        // The threshold grows with the grid. The nearest centre is at most about 1.41 * scale
        // away, so no strand is left without one.
        profile.distanceThreshold_ = 3 * scale;
        clusterer.Apply(hair_, profile, nullptr);
        EXPECT_EQ(clusterer.GetCachedStrandClusterIndex(), expected) << scale;
    }
}

TEST_F(HairClustererTest, ANewStrandCountDrawsNewCentres) {
    clusterer_.SetValue(HairClusterer::ClusterCount, 2);
    const HairCluster profile = Profile({0.5f, 1}, 0.5f);
    clusterer_.Apply(hair_, profile, nullptr);
    ASSERT_TRUE(clusterer_.AreClustersValid());
    // Centres set by hand survive Apply as long as the strand count stays the same.
    clusterer_.SetClusters({1, 2});
    clusterer_.Apply(hair_, profile, nullptr);
    EXPECT_THAT(clusterer_.GetClusters(), ElementsAre(1, 2));

    Fill(hair_, TestHair::Uniform(40, 5));
    clusterer_.Apply(hair_, profile, nullptr);
    EXPECT_EQ(clusterer_.GetCachedStrandClusterIndex().size(), 40u);
    EXPECT_THAT(clusterer_.GetClusters(), SizeIs(2));
    // The seed is unchanged and draws are repeatable, so this inequality does not vary from run to
    // run.
    EXPECT_NE(clusterer_.GetClusters(), (std::vector{1, 2}));
}

TEST_F(HairClustererTest, StaleOrMissingClustersLeaveStrandsAsTheyWere) {
    const HairCluster profile = Profile({0.5f, 1}, 0);
    clusterer_.SetClusters({99, 2});
    // Entry 0 leads to centre 99, which is no strand, 7 is no cluster, -1 means none, and the list
    // is one short of the four strands. Apply must get through each without moving a point.
    clusterer_.SetCachedStrandClusterIndices({0, 7, -1});
    clusterer_.Apply(hair_, profile, nullptr);
    EXPECT_EQ(GetAllStrands(hair_), GetAllStrands(strands_));

    // A centre that names no strand is found by nobody.
    clusterer_.InvalidateClusterStrandIndices();
    clusterer_.Apply(hair_, profile, nullptr);
    // Only index 1, strand 2, remains as a usable centre, so every strand joins it.
    EXPECT_THAT(clusterer_.GetCachedStrandClusterIndex(), Each(1));

    // No clusters at all, and a profile of one knot.
    HairClusterer none;
    none.SetValue(HairClusterer::ClusterCount, 0);
    // The run before pulled strands toward strand 2, so the hair has to be restored before it can
    // be compared again.
    Fill(hair_, strands_);
    none.Apply(hair_, profile, nullptr);
    EXPECT_THAT(none.GetCachedStrandClusterIndex(), Each(-1));
    ClusterAroundFirst();
    clusterer_.Apply(hair_, Profile({1}, 0), nullptr);
    EXPECT_EQ(GetAllStrands(hair_), GetAllStrands(strands_));

    const AssertionCounter assertions;
    // Parameter 3 does not take a whole number, which shows as a single assertion. The counter is
    // created just before, so it sees this call only.
    clusterer_.SetValue(3, 5);
    EXPECT_EQ(assertions.Count(), 1);
}

TEST_F(HairClustererTest, TheResultDoesNotDependOnTheThreads) {
    const TestHair many = TestHair::Uniform(2000, 9);
    clusterer_.SetValue(HairClusterer::ClusterCount, 40);
    const HairCluster profile = Profile({0.3f, 0.7f, 1}, 0.2f);
    // Refilling the hair and clearing the centres make each run repeat the whole path, drawing and
    // assignment included.
    const auto run = [&] {
        Fill(hair_, many);
        clusterer_.ClearClusters();
        clusterer_.Apply(hair_, profile, nullptr);
        return GetAllVertices(hair_);
    };
    const std::vector<Vector3f> serial = WithThreads(1, run);
    EXPECT_EQ(serial, WithThreads(8, run));
    // Without this the comparison would also pass if Apply did nothing.
    EXPECT_NE(serial, GetAllVertices(many));
}

TEST(HairClustererDefinitionTest, ListsTheParametersInOrder) {
    const Core::OperatorDefinition& definition = HairClusterer::GetOperatorDefinition();
    // The type is the number under which the operator library lists "HairCluster".
    EXPECT_EQ(definition.type, 13);
    std::vector<std::string> names;
    for (const Core::ParameterDefinition& parameter : definition.GetParameters()) names.push_back(parameter.name);
    EXPECT_THAT(names,
                ElementsAre("clusterCount", "randomSeed", "clusterCurve", "distanceThreshold", "useUv", "strandGroup"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
