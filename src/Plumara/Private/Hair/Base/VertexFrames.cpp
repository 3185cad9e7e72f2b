// A frame at every vertex, and their cache.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/FirstFrameUp.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plumara {

// Picks the up vector of a strand's first frame from points the caller has already read in strand
// space. GetStrandTransformUpDirection has no points to hand and reads them through the hair's
// virtual operations. For points (0,0,0), (0,0,0), (0,1,0) on a hair with strand frames, the first
// step with a length runs along Y, so the up vector is Z.
Vector3f HairBaseSA::GetUpDirection(int strandIndex, Span<const Vector3f> points, const IPolygonMeshSA* mesh) const {
    return usesStrandToObjectTransforms_ ? GetUpInOwnFrame(points) : GetUpOnRoot(*this, strandIndex, mesh);
}

Vector3f HairBaseSA::GetStrandTransformUpDirection(int strandIndex, const IPolygonMeshSA* mesh) const {
    return GetFirstFrameUp(*this, strandIndex, mesh);
}

void HairBaseSA::ComputeVertexFrames(int strandIndex, Span<const Vector3f> points, Span<Xform3f> frames,
                                     const IPolygonMeshSA* mesh) const {
    QV_REQUIRE_ARGUMENT(frames.size() >= points.size());
    Span<const float> twists;
    // Per-strand rotations are not applied here. Twists that number fewer than the points are
    // passed on as null rather than read past their end.
    if (strandRotationsDataType_ == PerVertex) {
        twists = SliceOrEmpty(ReadStrandRotations(), GetStrandLayout()[strandIndex]);
    }
    GetVertexToStrandTransforms(points.data(), points.size(), frames.data(), GetUpDirection(strandIndex, points, mesh),
                                useFixedUpAxis_, twists.size() >= points.size() ? twists.data() : nullptr);
}

void HairBaseSA::ValidateVertexToObjectTransformsSize() const {
    const std::lock_guard lock(vertexFramesMutex_);
    ResizeUninitialized(vertexToObjectTransforms_, GetVertexCount());
    // Write makes this hair the sole owner of the array before frames are stored strand by strand.
    // No frame is computed here.
    vertexToObjectTransforms_.Write();
    vertexFrameCount_ = GetVertexCount();
}

void HairBaseSA::ValidateVertexToObjectTransformsSA(const IPolygonMeshSA* mesh) const {
    const std::lock_guard lock(vertexFramesMutex_);
    BuildVertexFrames(mesh);
}

// Expects the caller to hold vertexFramesMutex_, as both callers do, and rebuilds every strand
// even when frames exist.
void HairBaseSA::BuildVertexFrames(const IPolygonMeshSA* mesh) const {
    if (NeedsConversion(Strand)) ValidateStrandToObjectTransformsImpl(nullptr, false);
    // Every frame is about to be overwritten, so a shared array is replaced rather than copied.
    if (vertexToObjectTransforms_.IsShared() || !HasVertexFrames()) {
        vertexToObjectTransforms_.Replace(Core::Array<Xform3f>::Uninitialized(GetVertexCount()));
    }

    // Write is called once, before the threads start. They then fill separate slices, one per
    // strand.
    const Span<Xform3f> frames = vertexToObjectTransforms_.Write();
    const StrandLayout layout = GetStrandLayout();
    ParallelFor(0, layout.GetStrandCount(), [&](int first, int last) {
        std::vector<Vector3f> scratch;
        for (int strand = first; strand < last; ++strand) {
            ComputeVertexFrames(strand, ReadStrandSpacePoints(strand, scratch), SliceOrEmpty(frames, layout[strand]),
                                mesh);
        }
    });
    // Set after the loop has finished, because ReadVertexToObjectTransforms tests HasVertexFrames
    // before it takes the lock.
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
        // The second test catches a build that another thread finished during the wait. With no
        // mesh, a hair without strand frames starts its frames against Z. To use the root's
        // triangle edge, call ValidateVertexToObjectTransformsSA with the mesh beforehand.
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
    // The cached frames lead from vertex to strand space, so a request for Strand is a plain copy.
    const Span<const Xform3f> frames = GetStrandLayout().Slice(ReadVertexToObjectTransforms(), strandIndex);
    result.assign(frames.begin(), frames.end());
    if (space == Strand) return;

    const Xform3f transform =
        strandToObject ? *strandToObject : GetConversion(ReadStrandToObjectTransforms(), strandIndex, Object);
    // The strand's transform goes on the left: a point passes from vertex to strand space first,
    // then to object space.
    for (Xform3f& frame : result) frame = transform * frame;
}

}  // namespace Quorvel::Plumara
