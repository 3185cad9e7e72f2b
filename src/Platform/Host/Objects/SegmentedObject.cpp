/*
 * Divides the point array into curves. Stored segments may disagree with the point count after
 * edits, so readers go through GetCurves, which fits them to the points.
 */
#include "Platform/Host/Objects/SegmentedObject.h"

#include <algorithm>

#include "Platform/Host/Values/HyperFile.h"

std::vector<Segment> SegmentedObject::GetCurves() const {
    int remaining = GetPointCount();
    if (segments_.empty()) return remaining > 0 ? std::vector{Segment{remaining}} : std::vector<Segment>();
    std::vector<Segment> curves = segments_;
    for (Segment& curve : curves) {
        // Earlier curves take their points first: with 10 points, counts of 6 and 6 become 6 and
        // 4. Negative counts become 0, and emptied curves stay in the list, so segment indices
        // still match.
        curve.count = std::clamp(curve.count, 0, remaining);
        remaining -= curve.count;
    }
    return curves;
}

bool SegmentedObject::ResizeObject(int pointCount, int segmentCount) {
    if (pointCount < 0 || segmentCount < 0) return false;
    ResizePoints(pointCount);
    segments_.resize(segmentCount);
    return true;
}

void SegmentedObject::CopyContents(BaseList2D& destination) const {
    PointObject::CopyContents(destination);
    static_cast<SegmentedObject&>(destination).segments_ = segments_;
}

bool SegmentedObject::WriteContents(HyperFile& file) const {
    // GetCurves would invent a segment for an object that has none, so an empty list is written as
    // it is.
    return PointObject::WriteContents(file) && file.WriteArray(GetSegmentCount() > 0 ? GetCurves() : segments_);
}

bool SegmentedObject::ReadContents(HyperFile& file) {
    // A file is refused if its segments would need cutting.
    return PointObject::ReadContents(file) && file.ReadArray(segments_) &&
           (segments_.empty() || segments_ == GetCurves());
}
