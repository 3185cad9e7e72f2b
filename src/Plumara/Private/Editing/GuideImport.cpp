// Curves turned into guides by the guides editor.

#include <algorithm>
#include <memory>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Grounding/HairGrounder.h"
#include "Plumara/Private/Strands/ICurves.h"

namespace Quorvel::Plumara {

namespace {

/// One curve to import: which set it is in, its index there, and the transform from its space to the guides'.
struct CurveSource {
    const ICurves* curves;
    int index;
    Xform3f toObject;

    /// `count` points at equal steps of the parameter, in the guides' object space.
    std::vector<Vector3f> Sample(int count) const {
        std::vector<Vector3f> points(std::max(count, 0));
        const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
        float t = 0;
        for (Vector3f& point : points) {
            point = toObject * curves->GetPoint(index, std::min(t, 1.0f), true);
            t += step;
        }
        return points;
    }
};

/// Makes `curveHair` one strand a curve, of `pointCount` points each, with identity frames.
void FillCurveHair(IHair& curveHair, Span<const CurveSource> sources, int pointCount) {
    std::vector<Vector3f> samples;
    for (const CurveSource& source : sources) {
        const std::vector<Vector3f> points = source.Sample(pointCount);
        samples.insert(samples.end(), points.begin(), points.end());
    }
    HairBaseSA& hair = dynamic_cast<HairBaseSA&>(curveHair);
    hair.SetUseStrandToObjectTransforms(true);
    hair.SetUsesStrandTopology(false);
    hair.SetUseSurfaceDependency(true);
    hair.SetGlobalStrandPointCount(pointCount);
    hair.SetStrandCount(static_cast<int>(sources.size()));
    hair.SetVertexCount(static_cast<int>(samples.size()));
    const std::vector<MeshSurfacePosition> roots(sources.size(), MeshSurfacePosition{0, {}});
    hair.SetSurfaceDependencies(0, static_cast<int>(roots.size()), roots.data());
    hair.ValidateStrandToObjectTransformsImpl(nullptr, false);
    const Span<Xform3f> frames = hair.WriteStrandToObjectTransforms();
    std::fill(frames.begin(), frames.end(), Xform3f::Identity());
    hair.SetVertices(0, static_cast<int>(samples.size()), samples.data(), hair.GetCoordinateSpace());
}

/// Moves the curve strands onto the mesh, where a grounder finds their roots. Returns, for each curve, whether it is
/// rooted at its end, the one nearer to the mesh.
std::vector<bool> GroundCurves(IHair& curveHair, IHair& groundingHair, const IPolygonMeshSA& mesh,
                               const IFunction<float, float>* groundingRamp) {
    HairGrounder grounder;
    grounder.rootOffsetFunction_ = groundingRamp;
    const Xform3f identity = Xform3f::Identity();
    grounder.GroundHair(curveHair, identity, mesh, identity, true);
    if (grounder.GenerateSurfaceDependencies(groundingHair)) grounder.Apply(groundingHair, curveHair, identity, mesh);
    return grounder.GetFlipStrands();
}

std::vector<Vector3f> GetRoots(const IHair& guides) {
    std::vector<Vector3f> roots(std::max(guides.GetStrandCount(), 0));
    if (!guides.GetRootPositionsInObjectSpace(0, static_cast<int>(roots.size()), roots.data())) return {};
    return roots;
}

Xform3f GetFrame(const IHair& guides, int strand) {
    Xform3f frame = Xform3f::Identity();
    return guides.GetStrandToObjectTransforms(strand, 1, &frame) ? frame : Xform3f::Identity();
}

/// Gives a guide the curve's shape, resampled to its points and moved to start at its root, in its own frame. A curve
/// rooted at its end grows from there, as it does when it becomes a guide of its own.
void ReplaceShape(IHair& guides, int guide, const CurveSource& source, bool fromEnd) {
    const int count = guides.GetStrandPointCount(guide);
    if (count < 1) return;
    const Xform3f toStrand = Inverse(GetFrame(guides, guide));
    std::vector<Vector3f> points = source.Sample(count);
    if (fromEnd) std::ranges::reverse(points);
    for (Vector3f& point : points) point = toStrand * point;
    const Vector3f first = points[0];
    for (Vector3f& point : points) point -= first;
    guides.SetStrandPoints(guide, 0, count, points.data(), IHair::Strand);
}

/// Gives each guide a stored topology, the one that the guides' common point count gave it, so that guides of other
/// lengths can follow.
void StoreTopologies(HairBaseSA& guides) {
    const int count = guides.GetStrandCount();
    std::vector<StrandTopology> topologies(count);
    guides.GetStrandTopologies(0, count, topologies.data());
    guides.SetUsesStrandTopology(true);
    guides.SetStrandCount(count);
    guides.SetStrandTopologies(0, count, topologies.data());
}

/// Appends a guide rooted where the curve strand is, with its shape.
void AddGuide(HairBaseSA& guides, const IHair& curveHair, int curve, const MeshSurfacePosition& root,
              const IPolygonMeshSA* mesh) {
    std::vector<Vector3f> points = curveHair.GetStrandPoints(curve, IHair::Strand);
    const int pointCount = static_cast<int>(points.size());
    if (!guides.HasStrandTopology() && guides.GetGlobalStrandPointCount() != pointCount) StoreTopologies(guides);
    const int strand = guides.GetStrandCount();
    const int firstVertex = guides.GetVertexCount();
    guides.SetStrandCount(strand + 1);
    if (guides.HasStrandTopology()) {
        const StrandTopology topology{firstVertex, pointCount};
        guides.SetStrandTopologies(strand, 1, &topology);
    }
    guides.SetVertexCount(firstVertex + pointCount);
    if (guides.HasStrandIds()) {
        const StrandId unassigned = StrandIdInvalid;
        guides.SetStrandIds(strand, 1, &unassigned);
    }
    // The root first, so that the frame and the points in it are those of the place the guide grows from.
    guides.SetSurfaceDependencies(strand, 1, &root);
    guides.UpdateStrandTransformationsFromDistributionMesh(mesh, strand, 1, true, true);
    guides.SetStrandPoints(strand, 0, pointCount, points.data(), IHair::Strand);
}

}  // namespace

void GuidesEditor::ImportCurves(IHair& curveHair, const IPolygonMeshSA* mesh, Span<const CurvesWithTransform> curves,
                                const Xform3f& objectTransform, float replaceDistance, int pointCount,
                                const IFunction<float, float>* groundingRamp) {
    HairBaseSA& guides = dynamic_cast<HairBaseSA&>(GetEditableGuides());
    if (pointCount == 0 || pointCount < -1) return;
    TrackUnless(trackedComponents_.shape || trackedComponents_.roots, {.shape = true, .roots = true});
    if (pointCount == -1) pointCount = std::max(guides.GetStrandCount() > 0 ? guides.GetStrandPointCount(0) : -1, 3);

    const Xform3f toObject = Inverse(objectTransform);
    std::vector<CurveSource> sources;
    for (const auto& [set, transform] : curves) {
        if (!set) continue;
        for (int curve = 0; curve < set->GetCurveCount(); ++curve)
            sources.push_back({set, curve, toObject * transform});
    }

    const std::unique_ptr<IHair> groundingHair(curveHair.Instantiate());
    groundingHair->CopyFrom(curveHair, true, true, true, true, true);
    FillCurveHair(curveHair, sources, pointCount);
    std::vector<bool> fromEnd;
    if (mesh) fromEnd = GroundCurves(curveHair, *groundingHair, *mesh, groundingRamp);

    // Only the guides that were there before are reshaped; a later curve wins over an earlier one.
    const std::vector<Vector3f> roots = GetRoots(guides);
    const Geometry::NearestNeighbourFinderCommon<3> finder(roots.data(), static_cast<unsigned>(roots.size()));
    std::vector<MeshSurfacePosition> curveRoots(sources.size(), MeshSurfacePosition{NoRootFace, {}});
    curveHair.GetSurfaceDependencies(0, static_cast<int>(curveRoots.size()), curveRoots.data());
    for (int curve = 0; curve < static_cast<int>(sources.size()); ++curve) {
        Vector3f root;
        curveHair.GetStrandPoints(curve, 0, 1, &root, IHair::Object);
        std::size_t closest = 0;
        float distance = 0;
        if (!roots.empty() && finder.FindClosest(root, 1, &closest, &distance) == 1 && distance < replaceDistance) {
            const int guide = static_cast<int>(closest);
            ReplaceShape(guides, guide, sources[curve], curve < std::ssize(fromEnd) && fromEnd[curve]);
            guides.SetSurfaceDependencies(guide, 1, &curveRoots[curve]);
        } else {
            AddGuide(guides, curveHair, curve, curveRoots[curve], mesh);
        }
    }
    guides.InvalidateSurfaceTransforms();
    guides.ValidateStrandToObjectTransformsImpl(mesh, true);
    CommitChanges();
}

}  // namespace Quorvel::Plumara
