#include "Plugins/Plumara/Private/GuidesFromCurvesGenerator.h"

#include <climits>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plugins::Plumara {

namespace {

/// Where each curve's splines start in the list of guides; the last entry is the number of guides.
std::vector<int> ListFirstStrands(const std::vector<HostCurves>& curves) {
    const int curveCount = GetCurveCount(curves);
    std::vector<int> firstStrands(curveCount + 1, 0);
    for (int c = 0; c < curveCount; ++c)
        firstStrands[c + 1] = firstStrands[c] + std::max(GetSplineCount(GetCurve(curves, c)), 0);
    return firstStrands;
}

/// Gives the guides one strand of `pointCount` points for each spline, each with its id and frame.
void LayOutGuides(IHair& guides, int strandCount, int pointCount) {
    guides.SetUsesStrandTopology(true);
    guides.SetUseStrandToObjectTransforms(true);
    guides.SetStrandCount(strandCount);
    guides.SetGlobalStrandPointCount(pointCount);
    guides.SetVertexCount(strandCount * pointCount);
    guides.SetUseStrandIds(true);
}

/// The guides sampled from the splines, before they are written to the hair.
struct SampledGuides {
    std::vector<StrandId> ids;
    std::vector<StrandTopology> topologies;
    std::vector<Xform3f> transforms;
    /// The points in their strand's frame.
    std::vector<Vector3f> vertices;
};

/// Samples every spline at `pointCount` even steps of its parameter, each in the frame of its start.
SampledGuides SampleCurves(const std::vector<HostCurves>& curves, const std::vector<int>& firstStrands,
                           const std::vector<Xform3f>* curveTransforms, const Xform3f& transform, bool isNormalized,
                           int pointCount) {
    const int curveCount = int(firstStrands.size()) - 1;
    const int strandCount = firstStrands.back();
    SampledGuides sampled{std::vector<StrandId>(strandCount), std::vector<StrandTopology>(strandCount),
                          std::vector<Xform3f>(strandCount), std::vector<Vector3f>(size_t(strandCount) * pointCount)};
    // One point is the start; otherwise the ends are t = 0 and t = 1.
    const float step = pointCount > 1 ? 1.0f / float(pointCount - 1) : 0.0f;
    for (int c = 0; c < curveCount; ++c) {
        const HostCurves& curve = GetCurve(curves, c);
        const int first = firstStrands[c];
        const bool hasTransform = curveTransforms && first < int(curveTransforms->size());
        const Xform3f curveTransform = hasTransform ? (*curveTransforms)[first] : Xform3f::Identity();
        ParallelForEach(0, firstStrands[c + 1] - first, [&](int spline) {
            const int strand = first + spline;
            sampled.topologies[strand] = {strand * pointCount, pointCount};
            const Xform3f start = GetSplineStartTransform(curve, spline);
            const Xform3f toStrand = Inverse(start, true) * transform;
            for (int point = 0; point < pointCount; ++point) {
                const float t = float(point) * step;
                sampled.vertices[size_t(strand) * pointCount + point] =
                    toStrand * GetCommonValue(EvaluateSpline(curve, spline, t, isNormalized));
            }
            sampled.transforms[strand] = curveTransform * start;
            sampled.ids[strand] = StrandId(strand);
        });
    }
    return sampled;
}

/// Writes the sampled guides, with cleared strand data and roots on no mesh.
void StoreGuides(IHair& guides, const SampledGuides& sampled) {
    const int strandCount = int(sampled.ids.size());
    if (guides.GetStrandChannelCount(IHair::PerStrand) > 0) {
        const std::vector<float> zeros(strandCount, 0.0f);
        guides.SetStrandChannelData(IHair::PerStrand, 0, 0, strandCount, zeros.data());
    }
    guides.SetStrandIds(0, strandCount, sampled.ids.data());
    guides.SetStrandTopologies(0, strandCount, sampled.topologies.data());
    if (guides.HasSurfaceDependency()) {
        const std::vector<MeshSurfacePosition> roots(strandCount, MeshSurfacePosition{0, {0, 0, 0}});
        guides.SetSurfaceDependencies(0, strandCount, roots.data());
    }
    guides.SetStrandToObjectTransforms(0, strandCount, sampled.transforms.data());
    // The points are in their strand's frame, whatever space the guides keep them in.
    guides.SetVertices(0, int(sampled.vertices.size()), sampled.vertices.data(), IHair::Strand);
    if (auto* legacy = dynamic_cast<IHair__deprecated*>(&guides)) legacy->UpdateVertexLookupTable();
}

}  // namespace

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

    const std::vector<int> firstStrands = ListFirstStrands(*curves_);
    const int strandCount = firstStrands.back();
    if (strandCount > INT_MAX / pointCount) {
        QV_LOG_WARNING("Guides from curves would have too many points");
        return false;
    }

    IHair& guides = *guides_;
    LayOutGuides(guides, strandCount, pointCount);
    const SampledGuides sampled =
        SampleCurves(*curves_, firstStrands, curveTransforms_, transform_, isNormalized_, pointCount);
    StoreGuides(guides, sampled);
    return true;
}

}  // namespace Quorvel::Plugins::Plumara
