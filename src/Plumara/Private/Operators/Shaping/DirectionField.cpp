// The only file that includes OpenVDB, which is slow to compile.

#include "Plumara/Private/Operators/Shaping/DirectionField.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/Filter.h>
#include <openvdb/tools/Interpolation.h>

namespace Quorvel::Plumara {
namespace {

/// A cell whose summed directions are shorter than this share of a cell has no direction, and keeps its sum: a share,
/// so that the field of hair at another size is the same field, scaled.
constexpr float ShortestDirectionSumShare = 1e-7f;

/// Whether a position in cells has a grid coordinate, with room to spare for the filter.
bool IsOnGrid(const Vector3f& position) {
    return position.length() < 0x1p30f;
}

}  // namespace

struct DirectionField::Grid {
    openvdb::Vec3SGrid cells{openvdb::Vec3s(0)};
    openvdb::Vec3SGrid::Accessor accessor = cells.getAccessor();
};

DirectionField::DirectionField(float cellSize) : cellSize_(cellSize), grid_(std::make_unique<Grid>()) {}

// The tree's own clear gathers its nodes into lists before it frees them, which takes memory: where the field is given
// up because memory ran out, that would throw again on the way out. Its root frees them one by one instead.
DirectionField::~DirectionField() {
    grid_->accessor.clear();
    grid_->cells.tree().root().clear();
}

void DirectionField::AddStrand(Span<const Vector3f> points) {
    for (int i = 1; i < points.size(); ++i)
        if (IsOnGrid(points[i - 1] / cellSize_) && IsOnGrid(points[i] / cellSize_))
            AddSegment(points[i - 1], points[i] - points[i - 1]);
}

void DirectionField::AddSegment(const Vector3f& start, const Vector3f& segment) {
    // Carries the walk over a boundary, and is also the least share of a cell that a segment must move along an axis to
    // cross one.
    constexpr float Nudge = 1e-4f;
    const float leastMove = Nudge * cellSize_;
    for (float t = 0; t < 1;) {
        const float enter = t + Nudge;
        const Vector3f position = (start + enter * segment) / cellSize_;
        float leave = 1;
        openvdb::Coord cell;
        for (int axis = 0; axis < 3; ++axis) {
            cell[axis] = static_cast<int>(std::floor(position[axis] + 0.5f));
            if (std::abs(segment[axis]) <= leastMove) continue;
            const float boundary = (std::floor(position[axis]) + (segment[axis] > 0 ? 1.0f : 0.0f)) * cellSize_;
            leave = std::min(leave, (boundary - start[axis]) / segment[axis]);
        }
        const Vector3f share = segment * (leave - enter);
        grid_->accessor.setValue(cell, grid_->accessor.getValue(cell) + openvdb::Vec3s(share.data()));
        t = std::max(enter, leave);
    }
}

void DirectionField::Finish(int radius, int iterations) {
    for (auto cell = grid_->cells.beginValueOn(); cell; ++cell) {
        openvdb::Vec3s direction = *cell;
        if (direction.normalize(ShortestDirectionSumShare * cellSize_)) cell.setValue(direction);
    }
    if (iterations > 0) openvdb::tools::Filter<openvdb::Vec3SGrid>(grid_->cells).mean(radius, iterations);
}

void DirectionField::Sample(Span<const Vector3f> points, Span<Vector3f> directions) const {
    // An accessor that is not registered with the tree takes no lock to make.
    const auto accessor = grid_->cells.getConstUnsafeAccessor();
    for (int i = 0; i < points.size(); ++i) {
        const Vector3f position = points[i] / cellSize_;
        openvdb::Vec3s value(0);
        if (IsOnGrid(position)) value = openvdb::tools::BoxSampler::sample(accessor, openvdb::Vec3R(position.data()));
        directions[i] = {value.x(), value.y(), value.z()};
    }
}

}  // namespace Quorvel::Plumara
