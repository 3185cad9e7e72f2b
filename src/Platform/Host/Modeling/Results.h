#pragma once

#include "Platform/Host/Objects/PointObject.h"

namespace Host {

/// Visits the point objects that one object last evaluated to: its deform cache, what its cache holds, or itself.
void ForEachResult(BaseObject& object, const std::function<void(PointObject&)>& visit);

}  // namespace Host
