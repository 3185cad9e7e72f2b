#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <utility>

#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// Strands of eight points and about `length` long, bending and leaning a little across by turns, their roots on a
/// row; one has two points a hundred-thousandth of its length apart. All of it times `scale`.
TestHair MakeStrands(float length, float scale) {
    StrandPoints strands;
    for (int strand = 0; strand < 12; ++strand) {
        const Vector3f root(0.3f * strand, 0.013f * strand, 0);
        std::vector<Vector3f> points;
        for (int point = 0; point < 8; ++point) {
            const float t = static_cast<float>(point) / 7, turn = static_cast<float>(point + strand);
            points.push_back(root + Vector3f(0.1f * std::sin(turn), 2.5e-4f * (strand % 3) * point, t) * length);
        }
        if (strand == 5) points[4] = points[3] + Vector3f(0, 0, 1e-5f * length);
        for (Vector3f& point : points) point *= scale;
        strands.push_back(std::move(points));
    }
    return TestHair::FromStrands(strands);
}

/// A shaping operator with its lengths at `scale`.
struct Shaper {
    const char* name;
    float length;
    std::function<void(TestHair&, float scale)> apply;
};

// A shaping operator whose lengths are scaled with the hair shapes it as the hair at its own size, scaled: nothing
// that it measures is in the scene's units, neither for strands of a few units nor for those a thousandth of one.
TEST(Shaping, ShapesHairAtAnySizeAsItsCopyAtTheOwnSize) {
    const Shaper shapers[] = {
        {"Curl", 5e-4f,
         [](TestHair& hair, float scale) {
             Curler curler;
             curler.Get<CurlParameters::Magnitude>().SetValue(2e-4f * scale);
             curler.Compute(hair);
         }},
        {"Normalize", 2,
         [](TestHair& hair, float) {
             NormalizeStrands normalizer;
             bool hasChanged = false;
             normalizer.Apply(hair, nullptr, hasChanged);
         }},
        {"Detail", 2,
         [](TestHair& hair, float) {
             TestHair output;
             Detailer detailer;
             detailer.smoothing = 0.5f;
             detailer.smoothingPointCount = 12;
             detailer.Set(&hair, &output);
             detailer.SetResultPointCount(12);
             detailer.Apply(nullptr);
             hair = output;
         }},
        {"Frizz", 2,
         [](TestHair& hair, float scale) {
             Frizzer frizzer(hair, nullptr);
             frizzer.SetParameterValue(Frizzer::Amount, 0.3f);
             frizzer.SetParameterValue(Frizzer::Scale, 2 / scale);
             frizzer.SetParameterValue(Frizzer::IsLengthDependent, true);
             frizzer.Compute(nullptr);
         }},
        {"Gravity", 2,
         [](TestHair& hair, float) {
             Gravity gravity(hair, nullptr);
             gravity.SetForce(0.6f);
             gravity.Compute(nullptr);
         }},
        {"Length", 2,
         [](TestHair& hair, float) {
             Lengthener lengthener;
             lengthener.SetParameterValue(Lengthener::Value, 0.83f);
             lengthener.Apply(hair, nullptr);
         }},
    };
    for (const Shaper& shaper : shapers) {
        TestHair whole = MakeStrands(shaper.length, 1);
        shaper.apply(whole, 1);
        const StrandPoints expected = GetAllStrands(whole);
        Geometry::Box3f bounds;
        for (const auto& points : expected)
            for (const Vector3f& point : points) bounds += point;
        ASSERT_GT(bounds.dim().length(), 0) << shaper.name;
        for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
            TestHair hair = MakeStrands(shaper.length, scale);
            shaper.apply(hair, scale);
            const StrandPoints strands = GetAllStrands(hair);
            ASSERT_EQ(strands.size(), expected.size()) << shaper.name;
            float largest = 0;
            for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                ASSERT_EQ(strands[strand].size(), expected[strand].size()) << shaper.name;
                for (std::size_t point = 0; point < strands[strand].size(); ++point)
                    largest = std::max(largest, Distance(strands[strand][point] / scale, expected[strand][point]));
            }
            EXPECT_LE(largest, 1e-6f * bounds.dim().length()) << shaper.name << " at scale " << scale;
        }
    }
}

// Noise samples its field at offsets of its own in the scene's units, so that it does not scale with the hair. An
// amount below 1e-5 leaves the hair as it is, and so does one that is no number; one just above it moves the strands.
TEST(Shaping, NoiseMovesTheStrandsFromTheSmallestAmountOn) {
    const TestHair input = MakeStrands(2, 1);
    for (const auto& [amount, isMoved] : {std::pair(9.9e-6f, false), std::pair(std::nanf(""), false),
                                          std::pair(1.1e-5f, true), std::pair(5e-4f, true)}) {
        TestHair hair = input;
        Noise noise(hair, nullptr);
        noise.SetParameterValue(Noise::Amount, amount);
        noise.SetParameterValue(Noise::PreserveStrandLength, false);
        noise.Compute(nullptr);
        const float moved = GetLargestDistance(GetAllStrands(hair)[3], GetAllStrands(input)[3]);
        if (isMoved)
            EXPECT_GT(moved, amount) << amount;
        else
            EXPECT_EQ(moved, 0) << amount;
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
