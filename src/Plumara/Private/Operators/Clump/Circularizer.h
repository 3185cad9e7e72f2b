#pragma once

#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A star-shaped cross-section: a centre, and the distance to the boundary in each of some equal sectors around it.
class Circularizer {
public:
    /// y = slope * x + intercept
    struct Line {
        float slope, intercept;
    };

    /// Throws for fewer than one sector.
    explicit Circularizer(int angularSampleCount);

    void AddSample(const Vector2f& point) { samples_.push_back(point); }

    /// Becomes the outline of the samples around their mean.
    void Finalize();

    /// Becomes the cell that the lines leave around `center`. The first sector starts at `direction`.
    void FinalizeFromVoronoiDiagram(const Vector2f& center, const Vector2f& direction, Span<const Line> lines,
                                    float maximumDistance);

    /// The distance of the farthest sample.
    float GetRadius() const { return radius_; }

    int GetCoordinateAngularIndex(const Vector2f& direction) const;
    float GetLinearlyInterpolatedDistance(const Vector2f& direction) const;

    /// Where a point goes, relative to the centre, when the boundary is stretched onto a circle of that radius.
    Vector2f GetCircularizedCoordinate(const Vector2f& point, float radius) const;

    /// The point, or the place where the way to it from the centre leaves the cross-section.
    Vector2f GetConstrainedCoordinate(const Vector2f& point) const;

    /// Logs the corners of the boundary.
    void PrintToLog(float maximumDistance) const;

private:
    int GetSectorCount() const { return static_cast<int>(angularDistances_.size()); }
    float GetSectorAngle(int sector) const;

    /// The least distance to the boundary, and the least offset or radius that a point is circularized by.
    float GetSmallestDistance() const;

    /// The direction's angle, counted in sectors.
    float GetSectorPosition(const Vector2f& direction) const;

    std::vector<Vector2f> samples_;
    std::vector<float> angularDistances_;
    Vector2f center_;
    float radius_ = 0;
};

}  // namespace Quorvel::Plumara
