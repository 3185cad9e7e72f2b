#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Brushes/Guide/GuideEdits.h"
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"
#include "Support/Geometry/FarStrands.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using Points = std::vector<Vector3f>;
using Geometry::Vector3d;

/// Weights that differ from point to point.
std::vector<float> Weights(const Points& points) {
    std::vector<float> weights;
    for (std::size_t i = 0; i < points.size(); ++i) weights.push_back(0.1f + 0.05f * static_cast<float>(i));
    return weights;
}

/// The points moved in the plane by shares of the strand's chord, the farther the further out.
Points MovedInThePlane(const Points& points) {
    const float chord = Distance(points.front(), points.back());
    Points moved;
    for (std::size_t i = 0; i < points.size(); ++i)
        moved.push_back(points[i] + Vector3f(0, 0.2f, -0.01f * static_cast<float>(i)) * chord);
    return moved;
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, an edit along the arc
// length of a strand in a plane keeps it in that plane to the bit, as at the origin, and gives it the shape that it
// gives there, scaled and moved, within a few steps of the coordinates.
TEST(BrushEdits, EditAStrandFarFromTheOriginAsAtTheOrigin) {
    const std::pair<const char*, std::function<void(Points&)>> edits[] = {
        {"lay along", [](Points& points) { ShapeEdits::LayAlongCachedStrip(points, ArcLength(points), 0.8f, 0, {}); }},
        {"blend towards",
         [](Points& points) {
             ShapeEdits::BlendTowardsStrip(points, Weights(points), ArcLength(MovedInThePlane(points)), 0.7f);
         }},
        {"cut",
         [](Points& points) {
             GuideEdits::CutStrand(points, std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0.37f});
         }},
        {"revert",
         [](Points& points) { GuideEdits::RevertStrand(points, MovedInThePlane(points), Weights(points), 1); }},
    };
    for (const auto& [name, edit] : edits) {
        Points atOrigin = Testing::GetStrandBentInAPlane();
        edit(atOrigin);
        for (const auto& [distance, scale] : Testing::FarPlacings) {
            SCOPED_TRACE(testing::Message() << name << " at " << distance << " by " << scale);
            const Vector3d offset = Testing::GetFarOffset(distance);
            Points far = Testing::Place(Testing::GetStrandBentInAPlane(), offset, scale);
            edit(far);
            Testing::ExpectAsAtTheOrigin(far, atOrigin, offset, scale);
        }
    }
}

// A strand shortened to a share of its length takes points a share of a segment apart, which a float step rounds by
// as much nearer the origin: it keeps its plane there too, the nearer the shorter it gets.
TEST(BrushEdits, ShortenAStrandNearerTheOriginAsAtTheOrigin) {
    /// Cuts the strand on its second segment, by the share of it that goes.
    const auto cut = [](float share) {
        return [share](Points& points) {
            std::vector<float> weights(points.size());
            weights[2] = share;
            GuideEdits::CutStrand(points, weights);
        };
    };
    const auto shrink = [](float scale) {
        return [scale](Points& points) { ShapeEdits::LayAlongCachedStrip(points, ArcLength(points), scale, 0, {}); };
    };
    const struct {
        const char* name;
        std::function<void(Points&)> edit;
        double nearest;
    } edits[] = {
        {"shrink to a third", shrink(0.3f), 30},
        {"shrink to a twentieth", shrink(0.05f), 6},
        {"cut on the second segment", cut(0.3f), 30},
        {"cut near the first point", cut(0.9f), 7},
    };
    for (const auto& [name, edit, nearest] : edits) {
        Points atOrigin = Testing::GetStrandBentInAPlane();
        edit(atOrigin);
        for (const double distance : {nearest, nearest + 1, 40.0, 60.0}) {
            SCOPED_TRACE(testing::Message() << name << " at " << distance);
            const Vector3d offset = Testing::GetFarOffset(distance);
            Points far = Testing::Place(Testing::GetStrandBentInAPlane(), offset, 1);
            edit(far);
            Testing::ExpectAsAtTheOrigin(far, atOrigin, offset, 1);
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
