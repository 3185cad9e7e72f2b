#pragma once

#include <memory>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The way that strands run through space, on a sparse grid of cubic cells.
class DirectionField {
public:
    explicit DirectionField(float cellSize);
    ~DirectionField();

    /// Adds each segment to the cells that it passes, in proportion to its way through them.
    void AddStrand(Span<const Vector3f> points);

    /// Gives every cell's direction unit length, then takes the mean over `radius` cells that many times.
    void Finish(int radius, int iterations);

    /// The field at each of the points, interpolated; zero away from all strands. Any number of threads may ask.
    void Sample(Span<const Vector3f> points, Span<Vector3f> directions) const;

private:
    struct Grid;

    void AddSegment(const Vector3f& start, const Vector3f& segment);

    float cellSize_;
    std::unique_ptr<Grid> grid_;
};

}  // namespace Quorvel::Plumara
