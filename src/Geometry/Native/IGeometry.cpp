/*
 * Gives the optional queries of a geometry a default that throws, so a shape overrides just those
 * it supports.
 */
#include "Geometry/Native/IGeometry.h"

#include <stdexcept>

namespace Quorvel::Geometry {
namespace {

// The attribute tells the compiler that control does not come back, so callers with a return type
// need no return statement.
[[noreturn]] void ThrowNotImplemented() {
    throw std::runtime_error("Not implemented");
}

}  // namespace

Vector3f IGeometry::GetSurfaceCoordinate(const Vector3f&, IGeometryEvaluationContext*) const {
    ThrowNotImplemented();
}

Vector3f IGeometry::GetObjectCoordinate(const Vector3f&, IGeometryEvaluationContext*) const {
    ThrowNotImplemented();
}

Vector3f IGeometry::GetClosestPoint(const Vector3f&, IGeometryEvaluationContext*) const {
    ThrowNotImplemented();
}

std::unique_ptr<IGeometryEvaluationContext> IGeometry::CreateEvaluationContext() const {
    ThrowNotImplemented();
}

}  // namespace Quorvel::Geometry
