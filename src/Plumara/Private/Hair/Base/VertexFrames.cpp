// A frame at every vertex, and their cache.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {

namespace {

/// The step along the first segment that has a length of a strand whose root is repeated, zero for one without.
[[gnu::noinline]] Vector3f GetStepPastRepeatedRoot(Span<const Vector3f> points) {
    int end = 1;
    while (end + 1 < points.size() && points[end] == points[0]) ++end;
    return points[end] - points[0];
}

/// The step along the strand's first segment that has a length: points that repeat the root have none.
Vector3f GetFirstStep(Span<const Vector3f> points) {
    return points[1] == points[0] ? GetStepPastRepeatedRoot(points) : points[1] - points[0];
}

}  // namespace

Vector3f HairBaseSA::GetUpDirection(int strandIndex, Span<const Vector3f> points, const IPolygonMeshSA* mesh) const {
    constexpr Vector3f Fallback(0, 0, 1);
    if (usesStrandToObjectTransforms_) {
        return points.size() < 2 ? Fallback : GetUpDirectionFor(GetDirectionOrXAxis(GetFirstStep(points)));
    }

    MeshSurfacePosition root;
    if (!mesh || !usesSurfaceDependency_ || !GetSurfaceDependencies(strandIndex, 1, &root) ||
        !IsRootedOnMesh(root, mesh->GetTriangleCount())) {
        return Fallback;
    }
    const auto corners = mesh->GetTriangleVertices(root.faceIndex);
    return GetDirectionOrXAxis(corners[0] - corners[1]);
}

Vector3f HairBaseSA::GetStrandTransformUpDirection(int strandIndex, const IPolygonMeshSA* mesh) const {
    // The whole strand is read only where its root is repeated.
    Vector3f points[2];
    const bool hasSegment = GetStrandPoints(strandIndex, 0, 2, points, Strand);
    if (hasSegment && points[1] == points[0] && GetStrandPointCount(strandIndex) > 2)
        return GetUpDirection(strandIndex, GetStrandPoints(strandIndex, Strand), mesh);
    return GetUpDirection(strandIndex, {points, hasSegment ? 2 : 0}, mesh);
}

void HairBaseSA::ComputeVertexFrames(int strandIndex, Span<const Vector3f> points, Span<Xform3f> frames,
                                     const IPolygonMeshSA* mesh) const {
    QV_REQUIRE_ARGUMENT(frames.size() >= points.size());
    Span<const float> twists;
    if (strandRotationsDataType_ == PerVertex) {
        twists = SliceOrEmpty(ReadStrandRotations(), GetStrandLayout()[strandIndex]);
    }
    GetVertexToStrandTransforms(points.data(), points.size(), frames.data(), GetUpDirection(strandIndex, points, mesh),
                                useFixedUpAxis_, twists.size() >= points.size() ? twists.data() : nullptr);
}

void HairBaseSA::ValidateVertexToObjectTransformsSize() const {
    const std::lock_guard lock(vertexFramesMutex_);
    ResizeUninitialized(vertexToObjectTransforms_, GetVertexCount());
    vertexToObjectTransforms_.Write();
    vertexFrameCount_ = GetVertexCount();
}

void HairBaseSA::ValidateVertexToObjectTransformsSA(const IPolygonMeshSA* mesh) const {
    const std::lock_guard lock(vertexFramesMutex_);
    BuildVertexFrames(mesh);
}

void HairBaseSA::BuildVertexFrames(const IPolygonMeshSA* mesh) const {
    if (NeedsConversion(Strand)) ValidateStrandToObjectTransformsImpl(nullptr, false);
    if (vertexToObjectTransforms_.IsShared() || !HasVertexFrames()) {
        vertexToObjectTransforms_.Replace(Core::Array<Xform3f>::Uninitialized(GetVertexCount()));
    }

    const Span<Xform3f> frames = vertexToObjectTransforms_.Write();
    const StrandLayout layout = GetStrandLayout();
    ParallelFor(0, layout.GetStrandCount(), [&](int first, int last) {
        std::vector<Vector3f> scratch;
        for (int strand = first; strand < last; ++strand) {
            ComputeVertexFrames(strand, ReadStrandSpacePoints(strand, scratch), SliceOrEmpty(frames, layout[strand]),
                                mesh);
        }
    });
    vertexFrameCount_ = frames.size();
}

void HairBaseSA::UpdateVertexToObjectTransformsForStrand(int strandIndex, const IPolygonMeshSA* mesh) const {
    std::vector<Vector3f> scratch;
    UpdateVertexToObjectTransformsForStrand(strandIndex, scratch, mesh);
}

void HairBaseSA::UpdateVertexToObjectTransformsForStrand(int strandIndex, std::vector<Vector3f>& scratch,
                                                         const IPolygonMeshSA* mesh) const {
    if (NeedsConversion(Strand)) ValidateStrandToObjectTransformsImpl(nullptr, false);
    if (!HasVertexFrames()) ValidateVertexToObjectTransformsSize();
    const Span<Xform3f> frames = GetStrandLayout().Slice<Xform3f>(vertexToObjectTransforms_.Write(), strandIndex);
    ComputeVertexFrames(strandIndex, ReadStrandSpacePoints(strandIndex, scratch), frames, mesh);
}

void HairBaseSA::ResetVertexToObjectTransforms() {
    vertexToObjectTransforms_.Reset();
    vertexFrameCount_ = 0;
}

Span<const Xform3f> HairBaseSA::ReadVertexToObjectTransforms() const {
    if (!HasVertexFrames()) {
        const std::lock_guard lock(vertexFramesMutex_);
        if (!HasVertexFrames()) BuildVertexFrames(nullptr);
    }
    return vertexToObjectTransforms_.Read();
}

const Xform3f& HairBaseSA::GetVertexToObjectTransform(int vertexIndex) const {
    const Span<const Xform3f> frames = ReadVertexToObjectTransforms();
    if (vertexIndex < 0 || vertexIndex >= frames.size()) {
        QV_THROW(OutOfRange, "vertexIndex < int( vertexToObjectTransforms_.Read().size() )");
    }
    return frames[vertexIndex];
}

void HairBaseSA::GetStrandVertexTransforms(int strandIndex, std::vector<Xform3f>& result, const Xform3f* strandToObject,
                                           CoordinateSpace space) const {
    const Span<const Xform3f> frames = GetStrandLayout().Slice(ReadVertexToObjectTransforms(), strandIndex);
    result.assign(frames.begin(), frames.end());
    if (space == Strand) return;

    const Xform3f transform =
        strandToObject ? *strandToObject : GetConversion(ReadStrandToObjectTransforms(), strandIndex, Object);
    for (Xform3f& frame : result) frame = transform * frame;
}

}  // namespace Quorvel::Plumara
