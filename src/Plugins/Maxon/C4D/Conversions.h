#pragma once

// Between the host's doubles and the engine's floats. Vectors convert in HostVector.h.

#include "Geometry/Native/Box.h"
#include "Platform/Host/Values/Matrix.h"
#include "Plugins/HostVector.h"

namespace Quorvel::Plugins {

inline Geometry::Xform3f GetCommonValue(const Matrix& m) {
    return Geometry::Xform3f::FromColumns(GetCommonValue(m.v1), GetCommonValue(m.v2), GetCommonValue(m.v3),
                                          GetCommonValue(m.off));
}

inline Matrix GetHostValue(const Geometry::Xform3f& transform) {
    const auto column = [&](int index) -> Vector { return GetHostValue(transform.column(index)); };
    return {column(3), column(0), column(1), column(2)};
}

/// The host's four vectors become the rows.
Geometry::Matrix4f GetCommonValue(const Matrix4d& matrix);
Matrix4d GetHostValue(const Geometry::Matrix4f& matrix);

// This host has no box of its own.
inline Geometry::Box3f GetCommonValue(const Geometry::Box3f& box) {
    return box;
}
inline Geometry::Box3f GetHostValue(const Geometry::Box3f& box) {
    return box;
}

/// A box as its centre and half its extents. Writes nothing unless both are wanted.
void GetHostBoundingBox(const Geometry::Box3f& box, Vector* center, Vector* radius);

inline void MatrixSetIdentity(Matrix& matrix) {
    matrix = {};
}

}  // namespace Quorvel::Plugins
