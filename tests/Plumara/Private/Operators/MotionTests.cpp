/*
 * Steps Oscillator and AdoptExternalGuides through small scenes and compares where the strand
 * points end up. The oscillator keeps its springs between calls while the hair is passed in afresh
 * at its rest pose, so a test plays a motion by calling Apply repeatedly on one oscillator,
 * starting with a step of no duration. The guide tests first bind a hair to reference strands and
 * then apply moved control strands through that binding.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Operators/Motion/AdoptExternalGuides.h"
#include "Plumara/Private/Operators/Motion/Oscillator.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

Xform3f MovedInY(float y) {
    // The first nine numbers are the unturned axes and the last three the translation, of which
    // just y is set.
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, y, 0};
}

/// Steps a fresh copy of the hair, and gives how far the first tip is off to the side.
float Step(Oscillator& oscillator, TestHair hair, float objectY, float deltaTime) {
    // The hair is a copy at rest on each call, so whatever deflection comes back stems from the
    // springs that the oscillator keeps and does not build up in the points.
    EXPECT_TRUE(oscillator.Apply(hair, MovedInY(objectY), deltaTime, 0, nullptr));
    return GetAllStrands(hair)[0].back().y();
}

TEST(Oscillator, LagsSwingsBackAndSettles) {
    const TestHair hair = TestHair::Uniform(1, 5);
    Oscillator oscillator;
    oscillator.SetParameterValue(Oscillator::Stiffness, 40.0f);
    oscillator.SetParameterValue(Oscillator::Damping, 2.0f);
    EXPECT_EQ(Step(oscillator, hair, 0, 0), 0);

    std::vector<float> swing;
    // The object jumps to y = 3 in the first frame and then stands still. In its own space the tip
    // is first left behind, on the negative side, then overshoots to the positive side, and has
    // come to rest after 150 steps of 0.04.
    for (int frame = 0; frame < 150; ++frame) swing.push_back(Step(oscillator, hair, 3, 0.04f));
    EXPECT_LT(swing[0], -0.1f);
    EXPECT_GT(std::ranges::max(swing), 0.05f);
    EXPECT_LT(std::abs(swing.back()), 0.002f);

    TestHair copy = hair;
    // A step back in time is refused.
    EXPECT_FALSE(oscillator.Apply(copy, MovedInY(0), -1, 0, nullptr));
    // With so stiff a spring and a whole unit of time per step, a plain explicit integration would
    // grow without bound, so the tip is checked to stay finite.
    oscillator.SetParameterValue(Oscillator::Stiffness, 1e12f);
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(std::isfinite(Step(oscillator, hair, frame, 1)));
}

// A hair object scaled by its matrix, moving by as many of its own lengths, swings as far in its own space.
TEST(Oscillator, SwingsAlikeUnderAScaledMatrix) {
    const TestHair hair = TestHair::Uniform(1, 5);
    const auto swing = [&](float scale) {
        Oscillator oscillator;
        oscillator.SetParameterValue(Oscillator::Stiffness, 40.0f);
        oscillator.SetParameterValue(Oscillator::Damping, 2.0f);
        std::vector<float> found;
        for (int frame = 0; frame < 30; ++frame) {
            TestHair copy = hair;
            // At scale 7.3 the object moves by 21.9 in the world, which is still 3 in its own
            // space. The points are read in that space, so the results need no division by the
            // scale.
            const float y = frame == 0 ? 0.0f : 3 * scale;
            EXPECT_TRUE(oscillator.Apply(copy, {scale, 0, 0, 0, scale, 0, 0, 0, scale, 0, y, 0}, frame ? 0.04f : 0, 0,
                                         nullptr));
            found.push_back(GetAllStrands(copy)[0].back().y());
        }
        return found;
    };
    const std::vector<float> unscaled = swing(1);
    // Makes sure that there is a swing to compare, as strands that never moved would agree at any
    // scale.
    EXPECT_LT(unscaled[1], -0.1f);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_THAT(swing(scale), testing::Pointwise(testing::FloatNear(1e-4f), unscaled)) << scale;
}

// Short strands and their copies at another size, moving by as many of their lengths, with an inertia for a unit of
// that size, swing alike: nothing that the swing measures is in the scene's units.
TEST(Oscillator, SwingsShortStrandsAlikeAtAnySizeOfTheirPoints) {
    const auto swing = [](float scale) {
        StrandPoints strands;
        for (int strand = 0; strand < 3; ++strand) {
            std::vector<Vector3f> points;
            for (int point = 0; point < 5; ++point)
                points.push_back(Vector3f(0.02f * strand, 0.003f * point * strand, 0.0125f * point) * scale);
            strands.push_back(points);
        }
        const TestHair hair = TestHair::FromStrands(strands);
        Oscillator oscillator;
        oscillator.SetParameterValue(Oscillator::Stiffness, 40.0f);
        oscillator.SetParameterValue(Oscillator::Damping, 2.0f);
        // The strands are 0.05 long at scale 1. Inertia is divided by the scale because it goes
        // with one over a length: at scale 100 it is 0.4 for strands of length 5.
        oscillator.SetParameterValue(Oscillator::Inertia, 40 / scale);
        StrandPoints found;
        for (int frame = 0; frame < 12; ++frame) {
            TestHair copy = hair;
            EXPECT_TRUE(
                oscillator.Apply(copy, MovedInY(frame == 0 ? 0.0f : 0.03f * scale), frame ? 0.04f : 0, 0, nullptr));
            for (auto& points : GetAllStrands(copy)) {
                // Brings the points back to the size at scale 1, so that one tolerance serves for
                // every scale.
                for (Vector3f& point : points) point /= scale;
                found.push_back(points);
            }
        }
        return found;
    };
    const StrandPoints unscaled = swing(1);
    // Each frame adds three strands, so entry 3 * 5 + 2 is the last strand in frame 5, and it is
    // compared with the same strand in frame 0.
    ASSERT_GT(GetLargestDistance(unscaled[3 * 5 + 2], unscaled[2]), 0.005f) << "The strands swing";
    for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
        const StrandPoints scaled = swing(scale);
        ASSERT_EQ(scaled.size(), unscaled.size());
        float largest = 0;
        for (std::size_t strand = 0; strand < scaled.size(); ++strand)
            largest = std::max(largest, GetLargestDistance(scaled[strand], unscaled[strand]));
        EXPECT_LE(largest, 1e-6f) << "at scale " << scale;
    }
}

TEST(Oscillator, AFrozenOrHiddenStrandKeepsItsStateAndRestrictionsHold) {
    const TestHair hair = TestHair::Uniform(2, 5);
    TestHair frozen = hair;
    frozen.SetFrozenStrandIdSet(std::vector<StrandId>{0});
    TestHair hidden = hair;
    hidden.SetHiddenStrandIdSet(std::vector<StrandId>{0});
    Oscillator steady, interrupted;
    for (Oscillator* oscillator : {&steady, &interrupted})
        for (const float y : {0, 3}) Step(*oscillator, hair, y, 0.1f);
    // Strand 0 is passed over in these two steps, so its tip stays exactly at rest, although the
    // object moves far and much time passes.
    EXPECT_EQ(Step(interrupted, frozen, 9, 5), 0);
    EXPECT_EQ(Step(interrupted, hidden, -4, 5), 0);
    // Exact equality with the uninterrupted oscillator shows that the two steps changed neither
    // the springs of strand 0 nor the place from which its next motion is measured.
    EXPECT_EQ(Step(interrupted, hair, 3, 0.1f), Step(steady, hair, 3, 0.1f));

    ExpectRestrictionsSplitStrands(hair, [](TestHair& restricted, const Restriction& restriction) {
        Oscillator oscillator;
        oscillator.amountMap = restriction.map;
        oscillator.amountChannel = restriction.channel;
        oscillator.SetParameterValue(Oscillator::StrandGroupPattern, restriction.groupPattern.c_str());
        // Gravity pulls sideways, so that strands under the oscillator's influence bend in a
        // single step without any motion of the object.
        oscillator.SetParameterValue(Oscillator::Gravity, Vector3f(0, -1, 0));
        oscillator.Apply(restricted, Xform3f::Identity(), 1, 0, nullptr);
    });
}

// A new strand took the springs of its nearest known strands, also of those that the oscillator passes over, whose
// springs stand where it last advanced them: beside one of them, it swung by all the way that strand had come since.
// With no known strand at all, the springs stood at the origin.
TEST(Oscillator, ANewStrandTakesTheSpringsOfTheNeighboursThatSwingOrStartsAtRest) {
    // Strands at x = 0, 1, 2 and 3 in the groups 1, 2, 1 and 2, and a new one of group 1 beside the second.
    const StrandPoints points = GetAllStrands(TestHair::Uniform(4, 5, 4));
    StrandPoints more = points;
    more.push_back(points[1]);
    // The new strand stands at x = 1.1. Its nearest neighbour is strand 1, at 0.1, which is passed
    // over in the cases below; the nearest that swings is strand 2, at 0.9.
    for (Vector3f& point : more.back()) point += Vector3f(0.1f, 0, 0);
    const int groups[] = {1, 2, 1, 2, 1};
    const TestHair known = TestHair::FromStrands(points).WithIdsFrom(0).WithGroups(Span(groups).first(4));
    const TestHair grown = TestHair::FromStrands(more).WithIdsFrom(0).WithGroups(groups);
    // The strands after four steps of one hair and a fifth of another, as the object moves in y.
    const auto play = [](const TestHair& first, const TestHair& then, const std::function<void(TestHair&)>& restrict,
                         const wchar_t* pattern) {
        Oscillator oscillator;
        oscillator.SetParameterValue(Oscillator::StrandGroupPattern, pattern);
        for (int step = 0; step <= 4; ++step) {
            // Each step starts from a fresh copy, so the restriction has to be set again on it. At
            // step 4, with the object at y = 1.2, the second hair takes over.
            TestHair hair = step < 4 ? first : then;
            restrict(hair);
            oscillator.Apply(hair, MovedInY(0.3f * step), step ? 0.04f : 0, 0, nullptr);
            if (step == 4) return GetAllStrands(hair);
        }
        return StrandPoints();
    };
    // These are the strands of group 2, so the three cases keep the same two strands from
    // swinging: by group pattern, by hiding and by freezing.
    const std::vector<StrandId> others = {1, 3};
    const std::pair<const wchar_t*, std::function<void(TestHair&)>> cases[] = {
        {L"1", [](TestHair&) {}},
        {L"", [&](TestHair& hair) { hair.SetHiddenStrandIdSet(others); }},
        {L"", [&](TestHair& hair) { hair.SetFrozenStrandIdSet(others); }}};
    for (int kind = 0; kind < std::ssize(cases); ++kind) {
        const auto& [pattern, restrict] = cases[kind];
        // In carried the fifth strand appears at the last step, while in whole it has swung from
        // the start. The strands are alike and share one motion, so a new strand with its swinging
        // neighbours' springs must match.
        const StrandPoints carried = play(known, grown, restrict, pattern),
                           whole = play(grown, grown, restrict, pattern);
        // The swing must be clearly visible at this step, or a new strand left at rest would pass
        // as well.
        EXPECT_GT(Distance(whole[4].back(), more[4].back()), 0.1f);
        EXPECT_THAT(carried[4].back(), IsNear(whole[4].back(), 1e-4)) << "case " << kind;
    }

    const auto asTheyAre = [](TestHair&) {};
    // Ids 10 to 14 match none of the known 0 to 3, so no strand has a neighbour to take springs
    // from, and the points must equal the rest pose exactly.
    TestHair renamed = grown;
    renamed.WithIdsFrom(10);
    EXPECT_EQ(play(known, renamed, asTheyAre, L""), more) << "every strand new";
}

TEST(AdoptExternalGuides, FollowsReorderedControlStrandsByWeightAndPosition) {
    const TestHair reference =
        TestHair::FromStrands({{{0, 0, 0}, {0, 0, 2}}, {{4, 0, 0}, {4, 0, 2}}, {{0, 4, 0}, {0, 4, 2}}})
            .WithIds({1, 2, 3});
    // The control strands come in another order than the reference, and just the tip of the one at
    // x = 4 has moved, by 8 in x.
    const StrandPoints moved{{{4, 0, 0}, {12, 0, 2}}, {{0, 4, 0}, {0, 4, 2}}, {{0, 0, 0}, {0, 0, 2}}};
    for (const bool byDistance : {false, true}) {
        // When matching by distance, the moved strand gets id 9, which the reference does not
        // have, so the pair can be found by position alone.
        const TestHair control = TestHair::FromStrands(moved).WithIds({byDistance ? 9u : 2u, 3, 1});
        TestHair hair = TestHair::FromStrands({{{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}});
        AdoptExternalGuides adopter;
        adopter.SetParameterValue(AdoptExternalGuides::MatchControlStrandsByDistance, byDistance);
        ASSERT_TRUE(adopter.CreateBindings(hair, reference, control, Xform3f::Identity()));
        ASSERT_TRUE(adopter.Apply(hair, control, nullptr, Xform3f::Identity()));
        // The hair at (1, 1) weighs the strands at (0, 0), (4, 0) and (0, 4) by 0.5, 0.25 and
        // 0.25. Its tip moves by 0.25 * 8 = 2, its middle by half of that, and its root stays.
        EXPECT_LT(GetLargestDistance(GetAllVertices(hair), {{1, 1, 0}, {2, 1, 1}, {3, 1, 2}}), 1e-5);

        // The binding was made for a strand of three points, so a hair whose strand has four is
        // refused.
        TestHair other = TestHair::Uniform(1, 4);
        EXPECT_FALSE(adopter.Apply(other, control, nullptr, Xform3f::Identity()));
    }
}

TEST(AdoptExternalGuides, WeighsCollinearStrandsAlikeAndRefusesWhatCannotBeBound) {
    const TestHair row = TestHair::Uniform(3, 2);
    TestHair hair = TestHair::Uniform(1, 2);
    AdoptExternalGuides adopter;
    // A single reference strand is too few to bind to. The next call is refused too, where ids are
    // given to the control strands but not to the reference.
    EXPECT_FALSE(adopter.CreateBindings(hair, hair, hair, Xform3f::Identity()));
    EXPECT_FALSE(adopter.CreateBindings(hair, row, TestHair(row).WithIdsFrom(0), Xform3f::Identity()));
    ASSERT_TRUE(adopter.CreateBindings(hair, row, row, Xform3f::Identity()));
    ASSERT_TRUE(adopter.Apply(hair, row, nullptr, MovedInY(3)));
    // Three strands in a row span no triangle to take weights from. Weights that add up to one
    // still pass on the whole shift of 3, so the tip goes from (0, 0, 1) to (0, 3, 1).
    EXPECT_THAT(GetAllVertices(hair)[1], IsNear(Vector3f(0, 3, 1)));
}

}  // namespace
}  // namespace Quorvel::Plumara
