#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using Points = std::vector<Vector3f>;
using Geometry::Vector3d;

/// A strand about 1 long in the plane x = 0, bent, of uneven segments.
Points BentInAPlane() {
    Points points;
    for (int i = 0; i < 17; ++i) {
        const double along = i / 16.0 + 0.05 * std::sin(7.0 * i / 16.0);
        points.emplace_back(0, 0.3 * std::sin(2.5 * along) + 0.01 * (i % 3), along);
    }
    return points;
}

/// Weights that differ from point to point.
std::vector<float> Weights(const Points& points) {
    std::vector<float> weights;
    for (std::size_t i = 0; i < points.size(); ++i) weights.push_back(0.1f + 0.05f * static_cast<float>(i));
    return weights;
}

Points Placed(const Points& points, const Vector3d& offset, double scale) {
    Points placed;
    for (const Vector3f& point : points) placed.emplace_back(Vector3f(offset + Vector3d(point) * scale));
    return placed;
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, an edit along the arc
// length of a strand in a plane keeps it in that plane to the bit, as at the origin, and gives it the shape that it
// gives there, scaled and moved, within a few steps of the coordinates.
TEST(BrushEdits, EditAStrandFarFromTheOriginAsAtTheOrigin) {
    const std::pair<const char*, std::function<void(Points&)>> edits[] = {
        {"lay along", [](Points& points) { ShapeEdits::LayAlongCachedStrip(points, ArcLength(points), 0.8f, 0, {}); }},
        {"blend towards",
         [](Points& points) {
             Points straight;
             for (int i = 0; i < std::ssize(points); ++i)
                 straight.push_back(Lerp(points.front(), points.back(), static_cast<float>(i) / 16));
             ShapeEdits::BlendTowardsStrip(points, Weights(points), ArcLength(straight), 0.7f);
         }},
        {"cut",
         [](Points& points) {
             GuideEdits::CutStrand(points, std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0.37f});
         }},
        {"revert",
         [](Points& points) {
             Points reference = points;
             for (std::size_t i = 1; i < points.size(); ++i) reference[i] = Lerp(points[i - 1], points[i], 0.3f);
             GuideEdits::RevertStrand(points, reference, Weights(points), 1);
         }},
    };
    const std::pair<double, double> placings[] = {{360, 0.01}, {360, 0.37}, {1e3, 0.37}, {1e3, 7.3},
                                                  {1e4, 0.37}, {1e4, 7.3},  {1e4, 100}};
    for (const auto& [name, edit] : edits) {
        Points atOrigin = BentInAPlane();
        edit(atOrigin);
        for (const auto& [distance, scale] : placings) {
            SCOPED_TRACE(testing::Message() << name << " at " << distance << " by " << scale);
            const Vector3d offset(distance, 0.61 * distance, -0.37 * distance);
            Points far = Placed(BentInAPlane(), offset, scale);
            const float plane = far.front().x();
            edit(far);
            const double steps = 4 * std::numeric_limits<float>::epsilon() * 1.01 * distance;
            for (std::size_t i = 0; i < far.size(); ++i) {
                EXPECT_EQ(far[i].x(), plane) << "point " << i;
                EXPECT_LT(Distance(Vector3d(far[i]), offset + Vector3d(atOrigin[i]) * scale), steps) << "point " << i;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
