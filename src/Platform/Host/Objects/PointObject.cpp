/*
 * Holds the point array that meshes, splines and lines share, with its bounds, copying and
 * storage. Derived classes call these methods first and add their own arrays after, so points lead
 * in a file and must be read back first.
 */
#include "Platform/Host/Objects/PointObject.h"

#include <algorithm>

#include "Platform/Host/Nodes/VariableTag.h"

// Starting at the first point, not the origin, keeps the box tight: x from -2 to 6 gives center 2
// and radius 4.
void PointObject::GetDimension(Vector& center, Vector& radius) {
    Vector low = points_.empty() ? Vector() : points_[0], high = low;
    for (const Vector& point : points_) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point[axis]);
            high[axis] = std::max(high[axis], point[axis]);
        }
    }
    center = (low + high) / 2;
    radius = (high - low) / 2;
}

// A negative count would turn into a huge size here, so the derived classes refuse it beforehand.
void PointObject::ResizePoints(int count) {
    points_.resize(count);
    for (BaseTag& tag : Tags())
        if (auto* data = tag.As<VariableTag>(); data && data->GetDomain() == VariableTag::Domain::Points)
            data->Resize(count);
    SetDirty(DIRTYFLAGS::DATA);
}

void PointObject::CopyContents(BaseList2D& destination) const {
    BaseObject::CopyContents(destination);
    static_cast<PointObject&>(destination).points_ = points_;
}

bool PointObject::WriteContents(HyperFile& file) const {
    return BaseObject::WriteContents(file) && file.WriteArray(points_);
}

bool PointObject::ReadContents(HyperFile& file) {
    return BaseObject::ReadContents(file) && file.ReadArray(points_);
}
