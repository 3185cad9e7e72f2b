#pragma once

#include <vector>

#include "Geometry/Native/IPointCloud.h"

namespace Quorvel::Geometry {

/// Splines as lists of knots, kept for the host to evaluate. Indices are not checked.
class SplineMesh final : public IPointCloud {
public:
    /// A point of a spline with its left and right tangents.
    struct Knot {
        Vector3f in;
        Vector3f position;
        Vector3f out;
    };

    OwnerPtr<IGeometry> Clone() const override;
    GeometryType GetType() const override { return GeometryType_SplineMesh; }

    /// The box of the knots' positions.
    Box3f GetBoundingBox() const override;

    // Knots are not vertices: as a point cloud, the mesh is always empty.
    unsigned GetVertexCount() const override { return 0; }
    void SetVertexCount(unsigned) override {}
    const Vector3f& GetVertex(unsigned) const override;
    void SetVertex(unsigned, const Vector3f&) override {}

    unsigned GetSplineCount() const { return unsigned(splines_.size()); }

    /// New splines have no knots.
    void SetSplineCount(unsigned count) { splines_.resize(count); }

    unsigned GetKnotCount(unsigned spline) const { return unsigned(splines_[spline].size()); }

    /// New knots are all zero.
    void SetKnotCount(unsigned spline, unsigned count) { splines_[spline].resize(count); }

    void GetKnot(unsigned spline, unsigned knot, Vector3f& in, Vector3f& position, Vector3f& out) const;
    void SetKnot(unsigned spline, unsigned knot, const Vector3f& in, const Vector3f& position, const Vector3f& out);

private:
    std::vector<std::vector<Knot>> splines_;
};

}  // namespace Quorvel::Geometry
