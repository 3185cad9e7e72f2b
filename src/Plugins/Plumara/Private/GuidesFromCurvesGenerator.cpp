#include "Plugins/Plumara/Private/GuidesFromCurvesGenerator.h"

#include <climits>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plugins::Plumara {

const Core::OperatorDefinition& GuidesFromCurvesGenerator::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition(
        OperatorName, Quorvel::Plumara::OperatorType::GuidesFromCurves,
        {{PointCountParameterName, Core::ParameterType::Int, DefaultPointCountValue, Core::ParameterUnits::Count}});
    return definition;
}

GuidesFromCurvesGenerator::GuidesFromCurvesGenerator(IHair* guides, int pointCount)
    : guides_(guides), pointCount_(pointCount) {
    QV_REQUIRE_ARGUMENT(guides_ != nullptr, "guides");
}

bool GuidesFromCurvesGenerator::UpdateState() const {
    if (!QV_VERIFY(guides_ != nullptr) || !QV_VERIFY(curves_ != nullptr)) return false;
    QV_PROFILE_FUNCTION();
    const int pointCount = pointCount_;
    if (pointCount < 1) {
        QV_LOG_WARNING("Guides from curves need at least one point, not {}", pointCount);
        return false;
    }

    const int curveCount = GetCurveCount(*curves_);
    std::vector<int> firstStrands(curveCount + 1, 0);
    for (int c = 0; c < curveCount; ++c)
        firstStrands[c + 1] = firstStrands[c] + std::max(GetSplineCount(GetCurve(*curves_, c)), 0);
    const int strandCount = firstStrands[curveCount];
    if (strandCount > INT_MAX / pointCount) {
        QV_LOG_WARNING("Guides from curves would have too many points");
        return false;
    }

    IHair& guides = *guides_;
    guides.SetUsesStrandTopology(true);
    guides.SetUseStrandToObjectTransforms(true);
    guides.SetStrandCount(strandCount);
    guides.SetGlobalStrandPointCount(pointCount);
    guides.SetVertexCount(strandCount * pointCount);
    guides.SetUseStrandIds(true);

    std::vector<StrandId> ids(strandCount);
    std::vector<StrandTopology> topologies(strandCount);
    std::vector<Xform3f> transforms(strandCount);
    std::vector<Vector3f> vertices(size_t(strandCount) * pointCount);
    // One point is the start; otherwise the ends are t = 0 and t = 1.
    const float step = pointCount > 1 ? 1.0f / float(pointCount - 1) : 0.0f;
    for (int c = 0; c < curveCount; ++c) {
        const HostCurves& curve = GetCurve(*curves_, c);
        const int first = firstStrands[c];
        const bool hasTransform = curveTransforms_ && first < int(curveTransforms_->size());
        const Xform3f curveTransform = hasTransform ? (*curveTransforms_)[first] : Xform3f::Identity();
        ParallelForEach(0, firstStrands[c + 1] - first, [&](int spline) {
            const int strand = first + spline;
            topologies[strand] = {strand * pointCount, pointCount};
            const Xform3f start = GetSplineStartTransform(curve, spline);
            const Xform3f toStrand = Inverse(start, true) * transform_;
            for (int point = 0; point < pointCount; ++point) {
                const float t = float(point) * step;
                vertices[size_t(strand) * pointCount + point] =
                    toStrand * GetCommonValue(EvaluateSpline(curve, spline, t, isNormalized_));
            }
            transforms[strand] = curveTransform * start;
            ids[strand] = StrandId(strand);
        });
    }

    if (guides.GetStrandChannelCount(IHair::PerStrand) > 0) {
        const std::vector<float> zeros(strandCount, 0.0f);
        guides.SetStrandChannelData(IHair::PerStrand, 0, 0, strandCount, zeros.data());
    }
    guides.SetStrandIds(0, strandCount, ids.data());
    guides.SetStrandTopologies(0, strandCount, topologies.data());
    if (guides.HasSurfaceDependency()) {
        const std::vector<MeshSurfacePosition> roots(strandCount, MeshSurfacePosition{0, {0, 0, 0}});
        guides.SetSurfaceDependencies(0, strandCount, roots.data());
    }
    guides.SetStrandToObjectTransforms(0, strandCount, transforms.data());
    // The points are in their strand's frame, whatever space the guides keep them in.
    guides.SetVertices(0, int(vertices.size()), vertices.data(), IHair::Strand);
    if (auto* legacy = dynamic_cast<IHair__deprecated*>(&guides)) legacy->UpdateVertexLookupTable();
    return true;
}

}  // namespace Quorvel::Plugins::Plumara
