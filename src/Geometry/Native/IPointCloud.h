#pragma once

#include "Geometry/Native/IGeometry.h"

namespace Quorvel::Geometry {

/// A geometry made of vertices. Indices are not checked.
class IPointCloud : public IGeometry {
public:
    virtual unsigned GetVertexCount() const = 0;
    virtual void SetVertexCount(unsigned count) = 0;
    virtual const Vector3f& GetVertex(unsigned index) const = 0;
    virtual void SetVertex(unsigned index, const Vector3f& position) = 0;

protected:
    ~IPointCloud() = default;
};

}  // namespace Quorvel::Geometry
