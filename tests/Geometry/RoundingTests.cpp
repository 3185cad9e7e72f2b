#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Geometry/Native/Rounding.h"
#include "NativeTools/Random.h"

namespace Quorvel::Geometry {
namespace {

// The quick answer for points well apart is the answer of the full measure, for points near and far from the origin,
// a float step apart or sharing coordinates, and for coordinates that are not numbers.
TEST(Rounding, TellsPointsBeyondTheirRoundingAsTheFullMeasureDoes) {
    UniformRandomGenerator random(11);
    const float infinity = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    int beyond = 0, within = 0;
    for (int pair = 0; pair < 200000; ++pair) {
        const float out = std::pow(10.0f, 6 * random.GetNextSignedFloatValue());
        const float apart = out * std::pow(10.0f, -8 + 4 * random.GetNextFloatValue());
        const Vector3f a = Vector3f::Generate([&](int) { return out * random.GetNextSignedFloatValue(); });
        Vector3f b = a + Vector3f::Generate([&](int) { return apart * random.GetNextSignedFloatValue(); });
        const int kind = pair % 8;
        if (kind == 1) b[pair % 3] = a[pair % 3];
        if (kind == 2) b = a, b[pair % 3] = std::nextafter(a[pair % 3], infinity);
        if (kind == 3) b = a;
        if (kind == 4) b[pair % 3] = pair % 2 ? infinity : nan;
        const float distance = Distance(a, b);
        const bool isBeyond = distance > GetRoundingBetween(a, b, 8);
        EXPECT_EQ(IsBeyondRoundingBetween(distance, a, b, 8), isBeyond) << a << " and " << b;
        (isBeyond ? beyond : within) += 1;
    }
    EXPECT_GT(within, 20000);
    EXPECT_GT(beyond, 20000);
}

// A segment's lean is judged by the rounding of the coordinates that its ends differ in: in a plane of the axes far
// out, a lean a hundred times the rounding of the coordinates that the segment runs through is a lean at any scale,
// however far out the plane lies, and one of a few of their float steps is rounding's; a segment that runs along every
// axis is judged by its farthest coordinate, as before.
TEST(Rounding, JudgesALeanByTheCoordinatesThatTheSegmentRunsThrough) {
    const struct {
        Vector3f start, end;
        float lean;
        bool isWithin;
    } cases[] = {
        {{34.758f, 1.54f, 0.52f}, {34.758f, 1.13f, 0.35f}, 2.1e-5f, false},
        {{34.758f, 1.54f, 0.52f}, {34.758f, 1.13f, 0.35f}, 3.5e-5f, false},
        {{34.758f, 1.54f, 0.52f}, {34.758f, 1.13f, 0.35f}, 4e-7f, true},
        {{1e4f, 1.54f, 0.52f}, {1e4f, 1.54f, -0.35f}, 1e-5f, false},
        {{34.758f, 1.54f, 0.52f}, {34.759f, 1.13f, 0.35f}, 2.1e-5f, true},
        {{34.758f, 34.758f, 34.758f}, {34.758f, 34.758f, 34.758f}, 0, true},
    };
    for (const auto& [start, end, lean, isWithin] : cases)
        for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f})
            EXPECT_EQ(IsLeanWithinRounding(lean * scale, start * scale, end * scale, 8), isWithin)
                << start << " to " << end << ", lean " << lean << ", scale " << scale;
}

// A segment in a plane of the axes far out whose ends share its distance from the origin but for a float step or a
// few, as a strand folded across a thin part may at one scale and not at another, gets the same verdict at every scale
// as when they share it: one that points straight into a face across that plane leans within rounding, one that leans
// by some six to eight float steps of that distance within the plane leans, however the scale rounds its ends. Ends
// as many float steps apart as half that lean may be told either way.
TEST(Rounding, JudgesALeanAlikeAtEveryScaleWhereTheEndsNearlyShareACoordinate) {
    const Vector3f normal(0, 0.9f, 0.43589f), along(0, -0.43589f, 0.9f);
    const float length = 0.45f;
    for (const float out : {34.758f, 100.3f})
        for (const float tilt : {0.0f, 5e-5f * out / 34.758f})
            for (const int steps : {0, 1, 2, 4}) {
                const Vector3f start(out, 1.54f, 0.52f);
                Vector3f end = start + length * (tilt * along - normal);
                end[0] = out;
                for (int step = 0; step < steps; ++step) end[0] = std::nextafter(end[0], 2 * out);
                if (tilt > 0 && steps == 4) continue;
                std::vector<double> scales = {0.37, 7.3, 100};
                for (double scale = 0.01; scale < 100; scale *= 1.0137) scales.push_back(scale);
                int flipped = 0;
                for (const double scale : scales) {
                    const Vector3f a = start * static_cast<float>(scale), b = end * static_cast<float>(scale);
                    const float lean = Cross(normal, Cross(b - a, normal)).length();
                    flipped += IsLeanWithinRounding(lean, a, b, 8) != (tilt == 0);
                }
                EXPECT_EQ(flipped, 0) << out << " out, tilt " << tilt << ", " << steps << " float steps across";
            }
}

// Two points in a plane of the axes far out that share their distance from the origin but for a float step or two, as
// they may at one scale and not at another, are told apart by the coordinates that they run through at every scale,
// as when they share it: a way of some two thirds of the rounding of that distance lies beyond rounding and one below
// the rounding of the others within it, however the scale rounds them, and the quick answer is the full measure's.
// Points as many float steps apart as half their distance may be told either way.
TEST(Rounding, TellsPointsApartAlikeAtEveryScaleWhereTheyNearlyShareACoordinate) {
    const Vector3f across(0, 0.9f, 0.43589f);
    for (const float out : {34.758f, 100.3f})
        for (const float apart : {4e-7f, 2.25e-5f * out / 34.758f})
            for (const int steps : {0, 1, 2, 4}) {
                const Vector3f a(out, 1.54f, 0.52f);
                Vector3f b = a + apart * across;
                for (int step = 0; step < steps; ++step) b[0] = std::nextafter(b[0], 2 * out);
                const bool isBeyond = apart > 1e-6f;
                if (isBeyond && steps == 4) continue;
                std::vector<double> scales = {0.37, 7.3, 100};
                for (double scale = 0.01; scale < 100; scale *= 1.0137) scales.push_back(scale);
                int flipped = 0, fast = 0;
                for (const double scale : scales) {
                    const Vector3f scaledA = a * static_cast<float>(scale), scaledB = b * static_cast<float>(scale);
                    const float distance = Distance(scaledA, scaledB);
                    flipped += (distance > GetRoundingBetween(scaledA, scaledB, 8)) != isBeyond;
                    fast += IsBeyondRoundingBetween(distance, scaledA, scaledB, 8) != isBeyond;
                }
                EXPECT_EQ(flipped, 0) << out << " out, " << apart << " apart, " << steps << " float steps across, of "
                                      << scales.size() << " scales";
                EXPECT_EQ(fast, 0) << out << " out, " << apart << " apart, " << steps << " float steps across";
            }
}

}  // namespace
}  // namespace Quorvel::Geometry
