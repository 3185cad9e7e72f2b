/*
 * Copies hair guides into a new linear spline, whose local matrix takes over the object's global
 * one.
 */
#include "Platform/Host/Objects/GuidesObject.h"

namespace Host {

std::unique_ptr<SplineObject> GuidesObject::CreateSpline() const {
    if (GetPointCount() == 0) return nullptr;
    std::unique_ptr<SplineObject> spline = SplineObject::MakeLinear(*this);
    spline->SetMl(GetMg());
    return spline;
}

}  // namespace Host
