/*
 * Turns host objects into lists of curves, one for each spline segment, and evaluates them for the
 * host-generic layer. `FromC4DObject` picks the route: hair and deformed objects yield a new
 * spline that the wrappers own together, while a plain spline is only pointed to and must outlive
 * them. Each wrapper counts as a single spline with index 0.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/C4DCurveWrapper.h"

#include "Platform/Host/Modeling/ModelingCommand.h"
#include "Platform/Host/Objects/GuidesObject.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"

namespace Quorvel::Plugins {

namespace {

/// Points without segments are one curve.
int CountCurves(const SplineObject& spline) {
    // Three segments give 3, five points without segments give 1, and an empty spline gives 0.
    return spline.GetSegmentCount() > 0 ? spline.GetSegmentCount() : spline.GetPointCount() > 0;
}

}  // namespace

C4DCurveWrapper::C4DCurveWrapper(const SplineObject& spline, const Matrix& transform, int segment)
    : spline_(&spline),
      startTransform_(transform.GetInverse() * spline.GetMg().GetInverse() * transform),
      segment_(segment) {}

C4DCurveWrapper::C4DCurveWrapper(std::shared_ptr<const SplineObject> spline, const Matrix& transform, int segment)
    : C4DCurveWrapper(*spline, transform, segment) {
    // `spline_` was set from the same object by the delegated constructor; moving the pointer does
    // not move the spline, so it stays valid.
    sharedSpline_ = std::move(spline);
}

bool C4DCurveWrapper::FromC4DObject(BaseObject* object, List& curves, const Matrix& transform) {
    if (!object) return false;
    if (const auto* hair = object->As<Host::GuidesObject>())
        return FromNewSpline(hair->CreateSpline(), curves, transform);

    const SplineObject* spline = object->GetRealSpline();
    if (!spline) return false;
    // Checked before the plain route, which would read the points as they are without the
    // deformers.
    if (Maxon::C4D::ObjectHasDeformCache(object)) return FromDeformedSpline(object, curves, transform);
    // An empty spline appends nothing and still counts as success.
    for (int segment = 0; segment < CountCurves(*spline); ++segment) curves.emplace_back(*spline, transform, segment);
    return true;
}

bool C4DCurveWrapper::FromDeformedSpline(const BaseObject* object, List& curves, const Matrix& transform) {
    const std::unique_ptr<BaseObject> clone = object ? object->GetClone() : nullptr;
    if (!clone) return false;
    // The clone has no parent to place it.
    clone->SetMg(object->GetMg());
    ModelingCommandData command{object->GetDocument(), clone.get()};
    // The command works on the clone, so the object in the scene keeps its modifiers.
    if (!SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, command) || command.result.empty()) return false;
    return FromNewSpline(NodeCast<SplineObject>(std::move(command.result.front())), curves, transform);
}

bool C4DCurveWrapper::FromNewSpline(std::unique_ptr<SplineObject> spline, List& curves, const Matrix& transform) {
    const std::shared_ptr<const SplineObject> shared = std::move(spline);
    if (!shared) return false;
    // Every wrapper holds a share, so the spline lasts until the last of them is gone, even if the
    // list is copied or cut down.
    for (int segment = 0; segment < CountCurves(*shared); ++segment) curves.emplace_back(shared, transform, segment);
    return true;
}

Vector C4DCurveWrapper::Evaluate(float t) const {
    return spline_->GetSplinePoint(t, segment_);
}

int GetSplineCount(const HostCurves&) {
    return 1;
}

int GetCurveCount(const std::vector<HostCurves>& list) {
    return int(list.size());
}

const HostCurves& GetCurve(const std::vector<HostCurves>& list, int index) {
    return list[index];
}

Geometry::Xform3f GetSplineStartTransform(const HostCurves& curves, int spline) {
    return GetCommonValue(spline == 0 ? curves.GetStartTransform() : Matrix());
}

HostVector EvaluateSpline(const HostCurves& curves, int spline, float t, bool) {
    return spline == 0 ? curves.Evaluate(t) : Vector();
}

HostVector EvaluateSplineTangent(const HostCurves&, int, float, bool) {
    Maxon::C4D::PlPrintf("NOT IMPLEMENTED::EvaluateSplineTangent( const HostCurves&, unsigned, float, bool )");
    return {};
}

}  // namespace Quorvel::Plugins
