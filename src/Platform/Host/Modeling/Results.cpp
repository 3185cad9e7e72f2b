/*
 * Follows an object's caches down to the point objects it evaluated to; `ForEachResult` and
 * `VisitTree` call each other until an object has no cache left.
 */
#include "Platform/Host/Modeling/Results.h"

namespace Host {
namespace {

void VisitTree(BaseObject& root, const std::function<void(PointObject&)>& visit) {
    // A control object is passed over itself, but its children are still visited.
    if (!root.GetBit(BIT_CONTROLOBJECT)) ForEachResult(root, visit);
    for (BaseObject& child : root.Children()) VisitTree(child, visit);
}

}  // namespace

void ForEachResult(BaseObject& object, const std::function<void(PointObject&)>& visit) {
    if (BaseObject* deformed = object.GetDeformCache())
        ForEachResult(*deformed, visit);
    else if (BaseObject* cache = object.GetCache())
        VisitTree(*cache, visit);
    else if (auto* points = object.As<PointObject>())
        visit(*points);
}

}  // namespace Host
