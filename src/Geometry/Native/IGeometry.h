#pragma once

#include <cstdint>
#include <memory>

#include "Geometry/Native/Box.h"
#include "NativeTools/OwnerPtr.h"

namespace Quorvel::Geometry {

enum GeometryType : std::int32_t {
    GeometryType_PolygonMesh = 1,
    GeometryType_SplineMesh = 2,
    GeometryType_PolylineMesh = 7,
};

template <class T>
class ICloneable {
public:
    /// A copy that carries its own way of being deleted.
    virtual OwnerPtr<T> Clone() const = 0;

protected:
    ~ICloneable() = default;
};

/// What a geometry remembers between queries to answer nearby ones sooner. It serves one geometry and one thread.
class IGeometryEvaluationContext {
public:
    virtual ~IGeometryEvaluationContext() = default;
};

/// A shape that the library owns. The queries take a null context too; a shape without a surface throws for them.
class IGeometry : public ICloneable<IGeometry> {
public:
    virtual GeometryType GetType() const = 0;
    virtual Box3f GetBoundingBox() const = 0;

    /// The texture coordinate of a point of the surface.
    virtual Vector3f GetSurfaceCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const;

    /// The point of the surface that has a texture coordinate.
    virtual Vector3f GetObjectCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const;

    virtual Vector3f GetClosestPoint(const Vector3f& point, IGeometryEvaluationContext* context) const;

    virtual std::unique_ptr<IGeometryEvaluationContext> CreateEvaluationContext() const;

protected:
    ~IGeometry() = default;
};

}  // namespace Quorvel::Geometry
