// Texture coordinates one at a time, and where they come from when the hair has none.

#include <utility>

#include "Plugins/Plumara/Private/HairBase.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plugins::Plumara {

// An index beyond int's range or a failed read gives a default HostVector, so callers can pass a
// 64-bit sum without checking it first.
HostVector HairBase::ReadTextureCoordinate(int channelIndex, std::int64_t index, StrandDataType type) const {
    Vector3f coordinate;
    if (!std::in_range<int>(index) ||
        !GetTextureCoordinates(channelIndex, static_cast<int>(index), 1, &coordinate, type)) {
        return {};
    }
    return GetHostValue(coordinate);
}

HostVector HairBase::GetCustomTextureCoordinate(unsigned vertexIndex) const {
    return ReadTextureCoordinate(0, vertexIndex, PerVertex);
}

// Tries what can be read straight by vertex first: a stored channel, then custom coordinates. Only
// then does it look for the strand, as the overload below works from a strand and a point within
// it. Vertex 12 in a strand whose first vertex is 10 becomes point 2.
HostVector HairBase::GetTextureCoordinate(unsigned vertexIndex, int channelIndex) const {
    if (channelIndex < GetTextureCoordinateChannelCount()) {
        return ReadTextureCoordinate(channelIndex, vertexIndex, PerVertex);
    }
    if (IsUsingCustomTextureCoordinates()) return GetCustomTextureCoordinate(vertexIndex);

    const int strand = GetVertexStrandIndex(static_cast<int>(vertexIndex));
    if (strand == -1) return {};
    return GetTextureCoordinate(strand, vertexIndex - GetFirstVertexIndex(strand), channelIndex);
}

HostVector HairBase::GetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, int channelIndex) const {
    // Compares by value, without turning the signed count unsigned. An index that passes is below
    // an int, so the cast that follows cannot change it.
    if (std::cmp_greater_equal(strandIndex, GetStrandCount())) return {};
    const int strand = static_cast<int>(strandIndex);

    if (channelIndex < GetTextureCoordinateChannelCount()) {
        if (pointIndex == 0) return ReadTextureCoordinate(channelIndex, strand, PerStrand);
        // Held in 64 bits so that adding the point cannot wrap: 2147483640 + 10 gives 2147483650,
        // which ReadTextureCoordinate refuses.
        const std::int64_t firstVertex = GetStrandFirstVertexIndex(strand);
        return firstVertex < 0 ? HostVector()
                               : ReadTextureCoordinate(channelIndex, firstVertex + pointIndex, PerVertex);
    }
    if (IsUsingCustomTextureCoordinates()) return GetCustomTextureCoordinate(GetFirstVertexIndex(strand) + pointIndex);

    // The order of the tests ranks the substitutes for a coordinate that the hair does not hold:
    // the mesh at the root, then the guide, then the strand's transform, and last the point's own
    // position.
    if (const auto mesh = GetNonEmptyMesh();
        mesh && KeepsSurfaceDependency() && mesh->HasTextureChannel(channelIndex)) {
        return GetMeshTextureCoordinate(*mesh, strandIndex, pointIndex, channelIndex);
    }
    if (guides_ && KeepsGuideDependency()) {
        const int guide = GetFirstGuideIndex(dynamic_cast<const IHair&>(*guides_), strandIndex);
        return guide == -1 ? HostVector() : guides_->GetTextureCoordinate(guide, pointIndex, 0);
    }
    if (UsesPerStrandTransformations()) return GetStrandTransform(strandIndex).off;

    Vector3f point;
    GetStrandPoints(strand, static_cast<int>(pointIndex), 1, &point, Strand);
    return GetHostValue(point);
}

HostVector HairBase::GetMeshTextureCoordinate(const IPolygonMeshSA& mesh, unsigned strandIndex, unsigned pointIndex,
                                              int channelIndex) const {
    const Span<const MeshSurfacePosition> roots = ReadSurfaceDependencies();
    const auto getRoot = [&](int strand) {
        return strand >= 0 && strand < roots.size() ? roots[strand]
                                                    : MeshSurfacePosition{Quorvel::Plumara::NoRootFace, {}};
    };

    // A strand on another takes the root of that one. A chain longer than the hair is a loop.
    MeshSurfacePosition root = getRoot(static_cast<int>(strandIndex));
    int depth = 0;
    for (; Quorvel::Plumara::IsRootedOnStrand(root) && depth < roots.size(); ++depth) root = getRoot(root.faceIndex);
    // The face must be one that the mesh has, since the next line reads that triangle's
    // coordinates.
    if (!Quorvel::Plumara::IsRootedOnMesh(root, mesh.GetTriangleCount())) return {};

    const Vector3f onMesh = root.Interpolate(mesh.GetTriangleTextureCoordinates(channelIndex, root.faceIndex).data());
    const int segmentCount = GetStrandPointCount__deprecated(strandIndex) - 1;
    // The third component grows from 0 at the first point to 1 at the last: point 2 of 5 gives 2 /
    // 4 = 0.5. A strand rooted on another gets 0, as does one of a single point, which has no
    // segment to divide by.
    const double alongStrand = depth == 0 && segmentCount > 0 ? static_cast<double>(pointIndex) / segmentCount : 0;
    return {onMesh.x(), onMesh.y(), alongStrand};
}

bool HairBase::GetTextureCoordinates__deprecated2(HostVector* result, int channelIndex) const {
    std::vector<Vector3f> coordinates(GetStrandCount());
    // Nothing reaches result unless the whole read succeeds. The caller must then have room for
    // one value per strand.
    if (!GetTextureCoordinates(channelIndex, 0, GetStrandCount(), coordinates.data(), PerStrand)) return false;
    for (const Vector3f& coordinate : coordinates) *result++ = GetHostValue(coordinate);
    return true;
}

// Writes to channel 0. A strand without a first vertex leaves the coordinates as they are.
void HairBase::SetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, const HostVector& coordinate) {
    const int firstVertex = GetStrandFirstVertexIndex(static_cast<int>(strandIndex));
    const Vector3f value = GetCommonValue(coordinate);
    if (firstVertex >= 0) SetTextureCoordinates(0, static_cast<int>(firstVertex + pointIndex), 1, &value, PerVertex);
}

int HairBase::GetMappingChannelCount() const {
    // A mesh decides the count alone, even when the hair has custom coordinates.
    if (const auto mesh = GetNonEmptyMesh()) return mesh->GetTextureChannelCount();
    return IsUsingCustomTextureCoordinates() ? 1 : 0;
}

}  // namespace Quorvel::Plugins::Plumara
