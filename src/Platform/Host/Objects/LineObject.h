#pragma once

#include "Platform/Host/Objects/SegmentedObject.h"

/// Polylines: what a spline is drawn, deformed and rendered as.
class LineObject : public SegmentedObject {
public:
    /// Null for a negative count.
    static std::unique_ptr<LineObject> Alloc(int pointCount, int segmentCount);
};
