#pragma once

#include "Platform/Host/Objects/PointObject.h"

/// A run of consecutive points that forms one curve.
struct Segment {
    int count = 0;
    /// Not zero when the last point is joined to the first.
    int closed = 0;

    bool operator==(const Segment&) const = default;
};
static_assert(sizeof(Segment) == 8);

/// Points that are divided into curves. Without segments, all points form one open curve.
class SegmentedObject : public PointObject {
public:
    int GetSegmentCount() const { return int(segments_.size()); }
    std::span<const Segment> GetSegmentR() const { return segments_; }
    std::span<Segment> GetSegmentW() { return segments_; }

    /// One entry a curve, cut so that together they hold no more points than there are.
    std::vector<Segment> GetCurves() const;

    /// Keeps the leading points and segments; false for a negative count.
    virtual bool ResizeObject(int pointCount, int segmentCount);

protected:
    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override;
    bool ReadContents(HyperFile& file) override;

private:
    std::vector<Segment> segments_;
};
