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

/// A strand as hair from guides grows it with gravity on a ground at its own size and at a hundredth of it. It stands
/// up and folds back through a segment of a few thousandths of a unit, which rounding turns by a little more or less
/// than 0.8 degrees short of a half turn at the two sizes, and lies down along the ground.
const std::vector<Vector3f> HairpinAtSize[2] = {
    {{91.6961212f, 0, 32.7793694f},
     {91.6961212f, 1.71848547f, 32.7793732f},
     {91.6961212f, 3.45794129f, 32.7793732f},
     {91.6961288f, 5.19393158f, 32.7793694f},
     {91.6961136f, 6.90622234f, 32.7793732f},
     {91.6961136f, 8.61627007f, 32.7793694f},
     {91.6961365f, 10.3663921f, 32.7793732f},
     {91.6961365f, 12.1277514f, 32.7793732f},
     {91.6961212f, 13.8118582f, 32.7793694f},
     {91.6961212f, 15.4842262f, 32.7793732f},
     {91.696106f, 17.3743687f, 32.7793732f},
     {91.695961f, 18.9675446f, 32.7793694f},
     {91.6960754f, 18.9751129f, 32.7793732f},
     {91.6965332f, 17.3297386f, 32.7793732f},
     {91.6966553f, 15.3345566f, 32.7793732f},
     {91.6959f, 13.6487389f, 32.7793732f},
     {91.6950531f, 12.0159988f, 32.7793732f},
     {91.6962891f, 10.248538f, 32.7793732f},
     {91.7009964f, 8.47280407f, 32.7793732f},
     {91.6976929f, 6.78605223f, 32.7793694f},
     {91.6662521f, 5.06989288f, 32.7793732f},
     {91.712738f, 3.28785849f, 32.7793732f},
     {92.1372604f, 1.72256815f, 32.7793694f},
     {93.182724f, 0.714407265f, 32.7793732f},
     {94.7885284f, 0.320363402f, 32.7793732f},
     {96.5966339f, 0.28225407f, 32.7793732f},
     {98.2913284f, 0.322185963f, 32.7793732f},
     {99.8817902f, 0.219658598f, 32.7793732f},
     {100.204048f, 0.106658682f, 32.7793732f},
     {101.325363f, 0.284506261f, 32.7793732f}},
    {{0.916961133f, 0, 0.327793747f},
     {0.916961133f, 0.0171848666f, 0.327793747f},
     {0.916961133f, 0.0345794372f, 0.327793747f},
     {0.916961133f, 0.0519393533f, 0.327793747f},
     {0.916961014f, 0.0690622702f, 0.327793747f},
     {0.916961074f, 0.086162746f, 0.327793777f},
     {0.916961193f, 0.103664011f, 0.327793747f},
     {0.916961193f, 0.121277615f, 0.327793747f},
     {0.916961074f, 0.138118684f, 0.327793777f},
     {0.916961253f, 0.154842362f, 0.327793777f},
     {0.916960895f, 0.173743814f, 0.327793777f},
     {0.916959584f, 0.18967557f, 0.327793777f},
     {0.916960597f, 0.189751208f, 0.327793747f},
     {0.916965246f, 0.173297375f, 0.327793747f},
     {0.916966438f, 0.15334554f, 0.327793747f},
     {0.916958869f, 0.136487409f, 0.327793747f},
     {0.916950464f, 0.120160006f, 0.327793747f},
     {0.916962802f, 0.102485389f, 0.327793747f},
     {0.917009771f, 0.0847280025f, 0.327793747f},
     {0.91697681f, 0.0678604916f, 0.327793747f},
     {0.916662395f, 0.0506988987f, 0.327793747f},
     {0.917127252f, 0.0328785218f, 0.327793747f},
     {0.921372354f, 0.0172255877f, 0.327793747f},
     {0.931827188f, 0.00714399107f, 0.327793747f},
     {0.947885156f, 0.00320360763f, 0.327793747f},
     {0.965966284f, 0.00282256049f, 0.327793747f},
     {0.982913256f, 0.00322187273f, 0.327793747f},
     {0.998817742f, 0.00219657901f, 0.327793747f},
     {1.00204027f, 0.00106662465f, 0.327793747f},
     {1.01325321f, 0.00284504914f, 0.327793747f}},
};
constexpr float HairpinSizes[2] = {1, 0.01f};

// A strand that folds right back, or nearly, is shaped as its copy at another size, scaled: its frames past the fold
// turn alike at both sizes, though rounding leaves the fold at each a little nearer to or farther from a half turn.
TEST(Shaping, ShapesAHairpinAtAnySizeAsItsCopyAtTheOwnSize) {
    const Shaper shapers[] = {
        {"Curl", 0,
         [](TestHair& hair, float scale) {
             Curler curler;
             curler.Get<CurlParameters::Magnitude>().SetValue(0.5f * scale);
             curler.Compute(hair);
         }},
        {"Frizz", 0,
         [](TestHair& hair, float scale) {
             Frizzer frizzer(hair, nullptr);
             frizzer.SetParameterValue(Frizzer::Amount, 1.0f);
             frizzer.SetParameterValue(Frizzer::Scale, 2 / scale);
             frizzer.SetParameterValue(Frizzer::IsLengthDependent, true);
             frizzer.Compute(nullptr);
         }},
    };
    for (const Shaper& shaper : shapers) {
        StrandPoints shaped[2];
        for (const int size : {0, 1}) {
            TestHair hair = TestHair::FromStrands({HairpinAtSize[size]});
            shaper.apply(hair, HairpinSizes[size]);
            shaped[size] = GetAllStrands(hair);
        }
        ASSERT_EQ(shaped[1][0].size(), shaped[0][0].size());
        float largest = 0;
        for (std::size_t point = 0; point < shaped[0][0].size(); ++point)
            largest = std::max(largest, Distance(shaped[1][0][point] / HairpinSizes[1], shaped[0][0][point]));
        // The strand is some 20 units across.
        EXPECT_LE(largest, 2e-3f) << shaper.name;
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
