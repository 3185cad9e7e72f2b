/*
 * Creates polylines through their registered node type and drops them when the counts are refused.
 */
#include "Platform/Host/Objects/LineObject.h"

std::unique_ptr<LineObject> LineObject::Alloc(int pointCount, int segmentCount) {
    auto line = NodeCast<LineObject>(BaseList2D::Alloc(Oline));
    return line->ResizeObject(pointCount, segmentCount) ? std::move(line) : nullptr;
}
