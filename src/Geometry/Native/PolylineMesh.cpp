/*
 * Stores all strips of a polyline mesh in one vertex array, with the start of each strip in a
 * second array of offsets. Point counts follow from neighbouring offsets, so vertices and offsets
 * must be set to match each other.
 */
#include "Geometry/Native/PolylineMesh.h"

#include <utility>

namespace Quorvel::Geometry {

OwnerPtr<IGeometry> PolylineMesh::Clone() const {
    return MakeOwnerPtr<IGeometry, PolylineMesh>(*this);
}

void PolylineMesh::SetVertices(const Vector3f* vertices, unsigned count) {
    vertices_ = std::vector<Vector3f>(vertices, vertices + count);
}

void PolylineMesh::SetOffsets(const int* offsets, unsigned count) {
    offsets_ = std::vector<int>(offsets, offsets + count);
}

// Takes the contents over and leaves both of the caller's vectors empty.
void PolylineMesh::Set(std::vector<Vector3f>& vertices, std::vector<int>& offsets) {
    vertices_ = std::exchange(vertices, {});
    offsets_ = std::exchange(offsets, {});
}

unsigned PolylineMesh::GetPointCount(unsigned strip) const {
    // Offsets 0 and 3 with 5 vertices give 3 points, then 2 for the last strip, which ends with
    // the vertices.
    const unsigned end = strip + 1 == GetStripCount() ? GetVertexCount() : unsigned(offsets_[strip + 1]);
    return end - unsigned(offsets_[strip]);
}

void PolylineMesh::SetHasStripRootOrientations(bool has) {
    stripRootOrientations_.resize(has ? GetStripCount() : 0);
}

const Vector3f& PolylineMesh::GetStripRootOrientation(unsigned strip) const {
    // Static, so that the reference returned for a strip without an orientation stays valid.
    static constexpr Vector3f DefaultResult;
    return strip < stripRootOrientations_.size() ? stripRootOrientations_[strip] : DefaultResult;
}

void PolylineMesh::SetStripRootOrientation(unsigned strip, const Vector3f& orientation) {
    if (QV_VERIFY(HasStripRootOrientations()) && QV_VERIFY(strip < stripRootOrientations_.size()))
        stripRootOrientations_[strip] = orientation;
}

}  // namespace Quorvel::Geometry
