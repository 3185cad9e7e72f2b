#pragma once

#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plugins/HostCurves.h"
#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Plugins::Plumara {

/// Turns host splines into guides: one guide a spline, each with the same number of points at equal parameter steps.
///
/// A guide's frame is its spline's start transform, after the curve's own transform when one is given, and its points
/// are kept in that frame. The owner builds one for an evaluation, writes its settings and calls `UpdateState`.
class GuidesFromCurvesGenerator {
public:
    enum Parameter {
        PointCount,
    };

    static constexpr const char* OperatorName = "GuidesFromCurves";
    static constexpr const char* PointCountParameterName = "pointCount";
    static constexpr int DefaultPointCountValue = 10;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The guides are not owned. Throws `std::invalid_argument` for null.
    GuidesFromCurvesGenerator(IHair* guides, int pointCount);

    /// Borrows the list, which must outlive `UpdateState`.
    void SetCurves(const std::vector<HostCurves>& curves) { curves_ = &curves; }

    /// Borrows the transforms, one for the first spline of each curve; a curve past the end takes the identity.
    void SetCurveTransforms(const std::vector<Xform3f>& transforms) { curveTransforms_ = &transforms; }

    /// Replaces the guides by those of the curves. False, with the guides untouched, without guides or curves, or for
    /// a point count below 1.
    bool UpdateState() const;

    /// Applied to every point of the splines before it is put in its guide's frame.
    Xform3f transform_ = Xform3f::Identity();
    IHair* guides_;
    /// One point is each spline's start.
    int pointCount_;
    /// Handed to the host with every spline query: equal steps along the curve rather than in its parameter.
    bool isNormalized_ = false;

private:
    const std::vector<HostCurves>* curves_ = nullptr;
    const std::vector<Xform3f>* curveTransforms_ = nullptr;
};

}  // namespace Quorvel::Plugins::Plumara
