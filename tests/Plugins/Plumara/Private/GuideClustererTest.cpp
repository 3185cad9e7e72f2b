/*
 * Checks how the clusterer pulls, offsets and twists strands about the guides that they follow.
 * The fixture links one clusterer to a hair and a guide hair; a test fills the hair, sets the
 * clusterer's fields, calls Apply and compares the points, which Apply changes in place. Expected
 * positions are worked out in the tests from the guide's shape, the amount and the strand's random
 * number. Because Apply overwrites its input, the hair is filled again before another run. The
 * last tests cover strands that cannot follow, refused input and the parameter list.
 */
#include "Plugins/Plumara/Private/GuideClusterer.h"

#include <cmath>

#include "Core/OperatorDefinition.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Plumara/Private/OperatorType.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Guides;
using Maxon::C4D::Plumara::Hair;

/// A ramp of a constant value.
struct Constant : Quorvel::Plumara::RampFunction {
    explicit Constant(float value) : value(value) {}
    float Evaluate(float) const override { return value; }
    float value;
};

/// Where along its guide a point at t lies, with the guide's points spread evenly over [0, 1].
Vector3f OnGuide(const std::vector<Vector3f>& guide, float t) {
    const float u = t * float(guide.size() - 1);
    // The limit keeps k + 1 inside the guide at t = 1: with three points u is 2, k is 1 and the
    // fraction 1, which gives the last point. The guide needs at least two points.
    const int k = std::min(int(u), int(guide.size()) - 2);
    return guide[k] * (1 - (u - k)) + guide[k + 1] * (u - k);
}

// The clusterer holds plain pointers to guides_ and hair_. Both are declared before it, so they
// outlive it.
class GuideClustererTest : public PluginTest {
protected:
    GuideClustererTest() {
        Fill(guides_, TestHair::FromStrands({bentGuide_, straightGuide_}));
        clusterer_.guideHair_ = &guides_;
        clusterer_.hair_ = &hair_;
    }

    /// Strands that follow the guides of `followed`.
    void SetHair(const TestHair& strands, const std::vector<int>& followed) {
        Fill(hair_, strands);
        std::vector<GuideDependency> records(followed.size());
        // One guide with the full weight, and the other two slots marked as unused, so a strand's
        // target is a point on a single guide.
        for (int strand = 0; strand < int(followed.size()); ++strand)
            records[strand] = {{followed[strand], GuideDependency::NoGuide, GuideDependency::NoGuide}, {1, 0, 0}};
        hair_.SetUsesGuideDependency(true);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(hair_.SetGuideDependencies(0, int(records.size()), records.data()));
    }

    /// The random number that sets a strand's phase and wisp distance.
    float Random(int strand) const {
        const int count = hair_.GetStrandCount();
        // The context must be built from the same operator type and strand count as in the
        // clusterer, or the numbers differ. Call it after SetHair, because the count comes from
        // the hair.
        return Quorvel::Plumara::RandomRealArray(
                   MakeRandomContext(Quorvel::Plumara::OperatorType::GuideCluster, 0, count), count, 2)
            .GetNumber(strand, 1, true);
    }

    // This guide has three points and its strand five, so odd strand points fall between guide
    // points. The straight guide and its strand have four each, so point i meets guide point i.
    const std::vector<Vector3f> bentGuide_ = {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}};
    const std::vector<Vector3f> straightGuide_ = {{5, 0, 0}, {5, 0, 1}, {5, 0, 2}, {5, 0, 3}};
    const StrandPoints strands_ = {
        {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 1.5f}, {0.5f, 0.5f, 2}},
        {{5.3f, 0, 0}, {5.3f, 0, 1}, {5.3f, 0, 2}, {5.3f, 0, 3}}};
    Guides guides_;
    Hair hair_;
    GuideClusterer clusterer_;
};

TEST_F(GuideClustererTest, AFullAmountPutsEveryPointOnTheGuideWhateverTheStrandsFrames) {
    const Xform3f placed =
        Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(2, 3, 4));
    // The first strand's frame is a quarter turn about Z with a shift, the second's the identity,
    // so results left in a strand's own space would miss the guide.
    SetHair(TestHair::FromStrands(strands_).WithTransforms(std::vector{placed, Xform3f::Identity()}), {0, 1});
    Xform3f lifted = Xform3f::Identity();
    lifted.setTranslation({0, 0, 7});
    Fill(guides_, TestHair::FromStrands({bentGuide_, straightGuide_}).WithTransforms(std::vector{lifted, lifted}));
    // No amount is set in this test, so it relies on the clusterer's default being a full pull.
    ASSERT_TRUE(clusterer_.Apply(nullptr));

    const StrandPoints result = GetAllStrands(hair_), guides = GetAllStrands(guides_);
    // Confirms that the guide points read here include the guides' frames: the root at the origin
    // is lifted to 7.
    ASSERT_EQ(guides[0][0], Vector3f(0, 0, 7));
    for (int strand = 0; strand < 2; ++strand) {
        const int n = int(result[strand].size());
        for (int i = 0; i < n; ++i)
            EXPECT_THAT(result[strand][i], IsNear(OnGuide(guides[strand], float(i) / float(n - 1)), 1e-5))
                << strand << " " << i;
    }
}

TEST_F(GuideClustererTest, MapsCurvesGroupsAndAmountsScaleThePull) {
    struct Case {
        const char* name;
        float amount;
        float curve;  // -1 for none
        int group;
        float expectedPull[2];
    };
    // The curve's value is taken away from 1, so 0.75 leaves a pull of 0.25. Group 0 stands for
    // every strand, while group 2 leaves the first strand, of group 1, in place.
    const Case cases[] = {
        {"no amount", 0, -1, 0, {0, 0}},
        {"half", 0.5f, -1, 0, {0.5f, 0.5f}},
        {"curve", 1, 0.75f, 0, {0.25f, 0.25f}},
        {"group 2 only", 1, -1, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        // The previous case has moved the points, so the hair starts afresh.
        SetHair(TestHair::FromStrands(strands_).WithGroups(std::vector{1, 2}), {0, 1});
        const Constant curve(c.curve);
        clusterer_.clusterAmount_ = c.amount;
        // The curve lives for one round of the loop. The last case sets null, so no pointer to it
        // is left behind.
        clusterer_.clusterCurve_ = c.curve >= 0 ? &curve : nullptr;
        clusterer_.SetValue(GuideClusterer::StrandGroupParameterIndex, c.group);
        clusterer_.SetValue(0, 99);  // Only the group is set this way.
        ASSERT_TRUE(clusterer_.Apply(nullptr));

        const StrandPoints result = GetAllStrands(hair_);
        const Vector3f onStraightGuide(5, 0, 1);
        // At half the amount, for example, X goes from 5.3 to 5.15.
        EXPECT_THAT(result[1][1], IsNear(strands_[1][1] + c.expectedPull[1] * (onStraightGuide - strands_[1][1])))
            << c.name;
        // Point 2 of five lies at t = 0.5, which is the guide's middle point (0, 0, 1).
        const Vector3f onBentGuide = OnGuide(bentGuide_, 0.5f);
        EXPECT_THAT(result[0][2], IsNear(strands_[0][2] + c.expectedPull[0] * (onBentGuide - strands_[0][2])))
            << c.name;
    }
    EXPECT_EQ(clusterer_.strandGroup_, 2);
}

TEST_F(GuideClustererTest, ChannelsOfTheGuidesScaleThePullAtTheMatchingGuidePoint) {
    Fill(guides_, TestHair::FromStrands({bentGuide_, straightGuide_}));
    guides_.SetVertexDataCount(1);
    // The guide's four points carry 0, 0.25, 0.5 and 0.75, so the pull differs from point to
    // point: at point 2, X goes from 5.3 to 5.15.
    for (unsigned point = 0; point < 4; ++point) guides_.SetVertexData(0, 1, point, 0.25f * float(point));
    SetHair(TestHair::FromStrands(strands_), {0, 1});
    clusterer_.clusterChannel_ = {StrandChannelType::PerVertex, 0};
    ASSERT_TRUE(clusterer_.Apply(nullptr));

    const StrandPoints result = GetAllStrands(hair_);
    for (int i = 0; i < 4; ++i) {
        const Vector3f guidePoint = straightGuide_[i];
        EXPECT_THAT(result[1][i], IsNear(strands_[1][i] + 0.25f * float(i) * (guidePoint - strands_[1][i]))) << i;
    }
}

TEST_F(GuideClustererTest, WispsHoldStrandsAtTheirDistanceFromTheGuide) {
    StrandPoints strands = strands_;
    strands[1][2] = straightGuide_[2];  // On the guide: the offset runs along X.
    SetHair(TestHair::FromStrands(strands), {0, 1});
    clusterer_.isUsingWisps_ = true;
    clusterer_.wispAmount_ = 2;
    clusterer_.wispOffset_ = 0.5f;
    clusterer_.clusterAmount_ = 3;  // Blends no further than onto the target.
    ASSERT_TRUE(clusterer_.Apply(nullptr));

    // The distance depends on the random number, the offset and the amount, not on where the
    // strand was. With a random number of 0.25 it would be 0.75 * 0.5 * 2 = 0.75.
    const float distance = (1 - Random(1)) * 0.5f * 2;
    const StrandPoints result = GetAllStrands(hair_);
    for (int i = 0; i < 4; ++i)
        EXPECT_THAT(result[1][i], IsNear(straightGuide_[i] + Vector3f(distance, 0, 0), 1e-5)) << i;

    // A negative amount blends nothing.
    SetHair(TestHair::FromStrands(strands), {0, 1});
    clusterer_.clusterAmount_ = -1;
    ASSERT_TRUE(clusterer_.Apply(nullptr));
    // The comparison is exact: a negative amount counts as zero, so the wisps do not move the
    // points either.
    EXPECT_EQ(GetAllStrands(hair_), strands);
}

TEST_F(GuideClustererTest, TwistTurnsStrandsAboutTheGuideBySquaredAmountAndOpposedPhases) {
    // The angle about the straight guide of each point, before and after.
    const auto angles = [&](float twist) {
        SetHair(TestHair::FromStrands(strands_), {0, 1});
        // Without a pull the strand keeps its distance of 0.3 from the guide, so the angle shows
        // the twist alone.
        clusterer_.clusterAmount_ = 0;
        clusterer_.twistAmount_ = twist;
        EXPECT_TRUE(clusterer_.Apply(nullptr));
        std::vector<float> turned;
        const StrandPoints result = GetAllStrands(hair_);
        for (int i = 0; i < 4; ++i) {
            const Vector3f offset = result[1][i] - straightGuide_[i];
            EXPECT_NEAR(offset.length(), 0.3f, 1e-5) << i;
            EXPECT_NEAR(offset.z(), 0, 1e-5);
            turned.push_back(std::atan2(offset.y(), offset.x()));
        }
        return turned;
    };
    const float twist = 0.8f;
    // Both runs come before Random, which needs the strands that they put into the hair.
    const std::vector<float> forward = angles(twist), backward = angles(-twist);
    const float r = Random(1);
    for (int i = 0; i < 4; ++i) {
        // The part that grows along the strand uses the squared amount and so turns the same way
        // for both signs; the random phase changes sign. At the tip, 0.8 gives 0.64 + 0.8r and
        // -0.8 gives 0.64 - 0.8r.
        const float t = float(i) / 3;
        // std::remainder drops whole turns, since atan2 only returns angles from -Pi to Pi.
        EXPECT_NEAR(std::remainder(forward[i] - (t * twist * twist + twist * r), 2 * Geometry::Pi), 0, 1e-4) << i;
        EXPECT_NEAR(std::remainder(backward[i] - (t * twist * twist - twist * r), 2 * Geometry::Pi), 0, 1e-4) << i;
    }

    // Below the threshold there is no twist.
    EXPECT_THAT(angles(0.0005f), Each(FloatNear(0, 1e-6)));
}

TEST_F(GuideClustererTest, TheResultDoesNotDependOnTheThreads) {
    TestHair many = TestHair::Uniform(500, 6);
    std::vector<int> followed(500);
    // Neighbouring strands follow different guides, so state carried over from one strand to the
    // next would show.
    for (int strand = 0; strand < 500; ++strand) followed[strand] = strand % 2;
    clusterer_.twistAmount_ = 2;
    clusterer_.clusterAmount_ = 0.3f;
    const auto run = [&] {
        SetHair(many, followed);
        EXPECT_TRUE(clusterer_.Apply(nullptr));
        return GetAllVertices(hair_);
    };
    // The points must be equal to the last bit, so a strand's random number has to depend on its
    // index and not on the order in which threads reach it.
    EXPECT_EQ(WithThreads(1, run), WithThreads(8, run));
}

TEST_F(GuideClustererTest, StrandsThatCannotFollowAGuideStayAsTheyWere) {
    // One point, a guide that is not there, an unknown guide id, and a guide without points.
    StrandPoints strands = {{{1, 1, 1}}, strands_[1], strands_[1], strands_[1]};
    Fill(guides_, TestHair::FromStrands({bentGuide_, straightGuide_, {}}).WithIdsFrom(10));
    // Strand 0 names a guide that exists, so it is its single point that keeps it in place: i / (n
    // - 1) has no value for n = 1. Ids start at 10, so an index taken for an id would not match.
    SetHair(TestHair::FromStrands(strands), {10, 7, 99, 12});
    clusterer_.twistAmount_ = 1;
    ASSERT_TRUE(clusterer_.Apply(nullptr));
    EXPECT_EQ(GetAllStrands(hair_), strands);

    // Ids of guides that are there are followed.
    SetHair(TestHair::FromStrands(strands), {10, 11, 11, 11});
    clusterer_.twistAmount_ = 0;
    ASSERT_TRUE(clusterer_.Apply(nullptr));
    for (int i = 0; i < 4; ++i) EXPECT_THAT(GetAllStrands(hair_)[2][i], IsNear(straightGuide_[i])) << i;
}

TEST_F(GuideClustererTest, RefusesHairWithoutGuideDependenciesOrGuides) {
    Fill(hair_, TestHair::FromStrands(strands_));
    {
        // The hair was filled without SetHair, so it has no guide dependencies. This is reported
        // as a warning, whereas a missing guide hair below fails an assertion.
        const LogCapture log;
        EXPECT_FALSE(clusterer_.Apply(nullptr));
        EXPECT_TRUE(log.Contains("Cannot apply guide clustering without guide dependency info", Log::Level::Warning));
    }
    SetHair(TestHair::FromStrands(strands_), {0, 1});
    clusterer_.guideHair_ = nullptr;
    // Created after SetHair, so that it covers just the call to Apply.
    const AssertionCounter assertions;
    EXPECT_FALSE(clusterer_.Apply(nullptr));
    EXPECT_EQ(assertions.LastExpression(), "guideHair_ != nullptr");
    // The refusal comes before the first point is changed.
    EXPECT_EQ(GetAllStrands(hair_), strands_);

    // The guide hair is still null here, yet empty hair succeeds: having no strands is settled
    // before the guides are required.
    SetHair(TestHair(), {});
    EXPECT_TRUE(clusterer_.Apply(nullptr));
}

// Parameters can also be set by index, as SetValue(0, 99) does above, so a changed order would
// change what an index means.
TEST_F(GuideClustererTest, DefinitionListsTheParametersInOrder) {
    const Core::OperatorDefinition& definition = GuideClusterer::GetOperatorDefinition();
    EXPECT_EQ(definition.type, 5);
    std::vector<std::string> names;
    for (const Core::ParameterDefinition& parameter : definition.GetParameters()) names.push_back(parameter.name);
    EXPECT_THAT(names, ElementsAre("clusterAmount", "twistAmount", "wispAmount", "wispOffset", "isUsingWisps",
                                   "clusterCurve", "twistCurve", "strandGroup"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
