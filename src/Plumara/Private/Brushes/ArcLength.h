#pragma once

#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara::Brushes {

/// A polyline with the length up to each point, so that many points along it cost one walk.
class ArcLength {
public:
    ArcLength() = default;
    explicit ArcLength(Span<const Vector3f> points) { Assign(points); }

    void Assign(Span<const Vector3f> points);

    float GetLength() const { return prefix_.empty() ? 0 : prefix_.back(); }
    /// The length up to point `index`.
    float GetLengthTo(int index) const { return prefix_[index]; }
    int GetPointCount() const { return static_cast<int>(points_.size()); }

    /// The point at a length along the polyline, clamped to its ends. A polyline of fewer than two points, or without
    /// length, gives its first point (the origin when it has none). It keeps each coordinate that the ends of its
    /// segment share where points about a segment apart must, as `MustKeepShared` asks.
    Vector3f GetPointAtLength(float length) const { return GetPointAtLength(length, keepsShared_); }
    /// The same, keeping each coordinate that the ends of its segment share where `keepShared` asks it to.
    Vector3f GetPointAtLength(float length, bool keepShared) const;
    /// The same at a share of the whole length.
    Vector3f GetPointAtShare(float share) const { return GetPointAtLength(share * GetLength()); }
    Vector3f GetPointAtShare(float share, bool keepShared) const {
        return GetPointAtLength(share * GetLength(), keepShared);
    }
    /// Whether points along it, `share` of its length apart, must keep each coordinate that the ends of their segment
    /// share, as `MustKeepShared` asks: finer points than a segment apart, as on a strand shortened, may have to where
    /// those a segment apart need not.
    bool MustKeepSharedAt(float share) const;

private:
    std::vector<Vector3f> points_;
    std::vector<float> prefix_;
    /// Whether a point along it keeps each coordinate that the ends of its segment share, as `MustKeepShared` asks.
    bool keepsShared_ = false;
};

}  // namespace Quorvel::Plumara::Brushes
