// Coordinate spaces, the points of one strand, and bounds.

#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {
namespace {

/// A hair that is larger than this on any axis has blown up.
constexpr float MaximumExtent = 9999999;

/// The target may be the source. The transform is a copy, so that it can stay in registers.
void TransformPoints(const Xform3f transform, const Vector3f* source, int count, Vector3f* target) {
    // Works in place because element i depends only on source[i]. Buffers that overlap with a
    // shift would read points already overwritten.
    for (int i = 0; i < count; ++i) target[i] = transform * source[i];
}

Box3f GetBounds(Span<const Vector3f> points) {
    // Blocks hold 32768 points, and their boxes are then joined by taking the smaller minimum and
    // larger maximum on each axis. The order of joining does not matter.
    constexpr int BlockSize = 1 << 15;
    const auto boundBlock = [&](int first, int last) { return GetBoundsOfPoints(points.subspan(first, last - first)); };
    const auto join = [](const Box3f& a, const Box3f& b) {
        return Box3f(MinElements(a.pmin(), b.pmin()), MaxElements(a.pmax(), b.pmax()));
    };
    return ParallelReduce(0, points.size(), Box3f(), boundBlock, join, BlockSize);
}

}  // namespace

Xform3f HairBaseSA::GetConversion(Span<const Xform3f> transforms, int strandIndex, CoordinateSpace space) {
    // `space` is the space to convert to. The stored transforms lead from strand to object space,
    // so only the way to strand space needs the inverse. A strand without a transform is taken to
    // have the identity.
    if (strandIndex >= transforms.size()) return Xform3f::Identity();
    return space == Strand ? Inverse(transforms[strandIndex]) : transforms[strandIndex];
}

void HairBaseSA::SetCoordinateSpace(CoordinateSpace space) const {
    // ConvertVertices uses the stored transforms as they are, so they are validated first, and
    // only when a conversion is due and there are strands to convert.
    if (NeedsConversion(space) && GetStrandCount() > 0) ValidateStrandToObjectTransformsImpl(nullptr, false);
    ConvertVertices(space);
}

void HairBaseSA::ConvertVertices(CoordinateSpace space) const {
    if (space == coordinateSpace_) return;
    const StrandLayout layout = GetStrandLayout();
    // A hair without strands merely changes its label. One with strands but no transforms returns
    // before the label is set, so coordinateSpace_ goes on describing the points as they are
    // stored. Callers cannot take it for granted that the requested space was reached.
    if (layout.GetStrandCount() > 0) {
        if (!usesStrandToObjectTransforms_) return;
        const Span<const Xform3f> transforms = ReadStoredTransforms();
        const Span<Vector3f> vertices = Mutable().WriteVertices();
        // Strands are converted in place and in parallel, so their ranges must not overlap: a
        // shared vertex would be transformed twice.
        ParallelForEach(0, layout.GetStrandCount(), [&](int strand) {
            const Span<Vector3f> points = SliceOrEmpty(vertices, layout[strand]);
            TransformPoints(GetConversion(transforms, strand, space), points.data(), points.size(), points.data());
        });
    }
    // Set last, because GetConversion and the vertices have to agree on which space the points are
    // leaving.
    SetCoordinateSpaceInternal(space);
}

int HairBaseSA::FindStrandPoints(int strandIndex, int firstPoint, int count) const {
    StrandTopology topology;
    if (!GetStrandTopologies(strandIndex, 1, &topology)) return -1;
    // The range must fit both the strand and the vertex array. For a strand {40, 8}, points 2 to 4
    // pass if 40 + 5 vertices exist, and the result is 42. A negative vertex count is treated as
    // 0.
    const bool isThere = IsRangeInside(firstPoint, count, std::max(topology.vertexCount, 0)) &&
                         IsRangeInside(topology.startingVertexIndex, firstPoint + count, GetVertexCount());
    return isThere ? topology.startingVertexIndex + firstPoint : -1;
}

bool HairBaseSA::GetStrandPoints(int strandIndex, int firstPoint, int count, Vector3f* result,
                                 CoordinateSpace space) const {
    // An empty request succeeds before the strand is looked up, so even an index that names no
    // strand gives true.
    if (count == 0) return true;
    const int firstVertex = FindStrandPoints(strandIndex, firstPoint, count);
    if (firstVertex < 0) return false;

    const Vector3f* const points = ReadVertices().data() + firstVertex;
    // The conversion is applied on the way into `result`; the hair's own vertices and its current
    // space stay as they are.
    if (NeedsConversion(space)) {
        TransformPoints(GetConversion(ReadStrandToObjectTransforms(), strandIndex, space), points, count, result);
    } else {
        std::copy_n(points, count, result);
    }
    return true;
}

bool HairBaseSA::SetStrandPoints(int strandIndex, int firstPoint, int count, const Vector3f* values,
                                 CoordinateSpace space) {
    if (count == 0) return true;
    const int firstVertex = FindStrandPoints(strandIndex, firstPoint, count);
    if (firstVertex < 0) return false;

    Vector3f* const points = WriteVertices().data() + firstVertex;
    if (NeedsConversion(space)) {
        // The values arrive in `space` and must end in the space the hair is stored in, so the
        // target here is coordinateSpace_, the reverse of GetStrandPoints. Object space values for
        // a hair stored in strand space go through the inverse transform.
        const Xform3f conversion = GetConversion(ReadStrandToObjectTransforms(), strandIndex, coordinateSpace_);
        TransformPoints(conversion, values, count, points);
    } else if (values != points) {
        // Skipped when the caller has edited the stored points themselves, as std::copy_n must not
        // be given its own source as target.
        std::copy_n(values, count, points);
    }
    return true;
}

Span<const Vector3f> HairBaseSA::ReadStrandSpacePoints(int strandIndex, std::vector<Vector3f>& scratch) const {
    const Span<const Vector3f> points = SliceOrEmpty(ReadVertices(), GetStrandLayout()[strandIndex]);
    // The result views either the hair's vertices or `scratch`, so it holds only as long as both
    // are left alone. The next call with the same scratch may overwrite it.
    if (!NeedsConversion(Strand)) return points;
    scratch.resize(points.size());
    const Xform3f conversion = GetConversion(ReadStoredTransforms(), strandIndex, Strand);
    TransformPoints(conversion, points.data(), points.size(), scratch.data());
    return scratch;
}

bool HairBaseSA::GetRootPositionsInObjectSpace(int firstIndex, int count, Vector3f* result) const {
    const StrandLayout layout = GetStrandLayout();
    if (count == 0) return true;
    if (!IsRangeInside(firstIndex, count, layout.GetStrandCount())) return false;

    // Left empty when the points are in object space already, so that the size test in the loop
    // passes roots through unchanged.
    const auto transforms = NeedsConversion(Object) ? ReadStrandToObjectTransforms() : Span<const Xform3f>();
    const Span<const Vector3f> vertices = ReadVertices();
    ForEachElement(count, [&](int i) {
        const int strand = firstIndex + i;
        const Span<const Vector3f> points = SliceOrEmpty(vertices, layout[strand]);
        // A strand without points counts as rooted at zero, which in strand space lands on the
        // origin of its transform.
        const Vector3f root = points.empty() ? Vector3f() : points.front();
        result[i] = strand < transforms.size() ? transforms[strand] * root : root;
    });
    return true;
}

void HairBaseSA::InvalidateGeometryCache() {
    strandTransformsValid_ = false;
    boundingBoxValid_ = false;
}

void HairBaseSA::ValidateBoundingBox(const IPolygonMeshSA* distributionMesh) const {
    // A valid box is kept whatever mesh is passed; the mesh matters only when the box is computed
    // anew.
    if (boundingBoxValid_) return;
    UpdateBoundingBoxInternal(distributionMesh);
    boundingBoxValid_ = true;
}

void HairBaseSA::UpdateBoundingBoxInternal(const IPolygonMeshSA* distributionMesh) const {
    boundingBox_ = Box3f(Vector3f(), Vector3f());
    if (GetStrandCount() == 0 || GetVertexCount() == 0) return;

    // The transforms are brought up to date with the mesh before the next line uses them to move
    // the vertices to object space, where the box is measured.
    if (distributionMesh) ValidateStrandToObjectTransformsImpl(distributionMesh, false);
    SetCoordinateSpace(Object);
    const Box3f bounds = GetBounds(ReadVertices());
    const Vector3f extent = bounds.dim();
    if (extent.x() > MaximumExtent || extent.y() > MaximumExtent || extent.z() > MaximumExtent) {
        QV_LOG_ERROR("Warning: Plumara hair bounding box is too big");
        // Leaves the zero box set above. ValidateBoundingBox still marks it valid, so the error is
        // not logged again until the box is next invalidated.
        return;
    }
    boundingBox_ = bounds;
}

}  // namespace Quorvel::Plumara
