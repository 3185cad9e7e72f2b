/*
 * Holds polylines as one shared array of points, cut into strips by a second array with one offset
 * per strip. The strip count is therefore the length of the offset array, with no closing entry in
 * it. The two arrays are set separately, and nothing in the inline methods keeps them in step.
 */
#pragma once

#include <vector>

#include "Geometry/Native/IPolylineMesh.h"

namespace Quorvel::Geometry {

/// Strips of points in memory. Offsets and indices are not checked.
class PolylineMesh final : public IPolylineMesh {
public:
    OwnerPtr<IGeometry> Clone() const override;
    GeometryType GetType() const override { return GeometryType_PolylineMesh; }
    // Covers every stored point, whether or not a strip uses it.
    Box3f GetBoundingBox() const override { return GetBoundsOfPoints(vertices_); }

    unsigned GetVertexCount() const override { return unsigned(vertices_.size()); }
    // Resizing may move the array, which invalidates pointers from `GetVertices` and references
    // from `GetVertex`.
    void SetVertexCount(unsigned count) override { vertices_.resize(count); }
    const Vector3f& GetVertex(unsigned index) const override { return vertices_[index]; }
    void SetVertex(unsigned index, const Vector3f& position) override { vertices_[index] = position; }

    unsigned GetStripCount() const override { return unsigned(offsets_.size()); }
    const Vector3f* GetVertices() const override { return vertices_.data(); }
    void SetVertices(const Vector3f* vertices, unsigned count) override;
    const int* GetOffsets() const override { return offsets_.data(); }
    void SetOffsets(const int* offsets, unsigned count) override;
    void Set(std::vector<Vector3f>& vertices, std::vector<int>& offsets) override;
    int GetOffset(unsigned strip) const override { return offsets_[strip]; }
    unsigned GetPointCount(unsigned strip) const override;
    bool HasStripRootOrientations() const override { return !stripRootOrientations_.empty(); }
    void SetHasStripRootOrientations(bool has) override;
    const Vector3f& GetStripRootOrientation(unsigned strip) const override;
    void SetStripRootOrientation(unsigned strip, const Vector3f& orientation) override;

private:
    // Being empty is what says that the strips have no orientations; there is no separate flag.
    std::vector<Vector3f> stripRootOrientations_;
    std::vector<Vector3f> vertices_;
    std::vector<int> offsets_;
};

}  // namespace Quorvel::Geometry
