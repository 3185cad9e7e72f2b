/*
 * Moves strand data between a hair and the forms that operators work with: cached texture
 * coordinates, polyline strips, lengths and extra channels. Curves are sampled into strips, and
 * strips are appended to a hair as new strands. Lengths are measured by `HairBaseSA`;
 * `StrandLengths` pairs them with the reference length that `SetReferenceLength` stores, and
 * `FitsStrands` judges whether a candidate for that length is plausible.
 */
#include "Plumara/Private/Strands/StrandUtilities.h"

#include <cmath>

#include "Geometry/Native/IPolylineMesh.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/ICurves.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

namespace Quorvel::Plumara {

const std::vector<Vector3f>* GetTextureCoordinates(const IHair& hair, TextureCoordinateCache& cache, int channel) {
    // A cached channel is returned before the hair is looked at, so a hair that changes later
    // needs a fresh cache.
    if (const std::vector<Vector3f>* cached = GetTextureCoordinates(cache, channel)) return cached;
    // Checked before `cache[channel]` below, which would otherwise leave an empty entry for a
    // channel that does not exist.
    if (hair.GetStrandCount() == 0 || channel < 0 || channel >= hair.GetTextureCoordinateChannelCount()) return nullptr;
    // The cache owns the vector; the returned pointer lasts while the entry does, even if the map
    // rehashes.
    return (cache[channel] = std::make_shared<std::vector<Vector3f>>(hair.GetStrandTextureCoordinates(channel))).get();
}

const std::vector<Vector3f>* GetTextureCoordinates(const TextureCoordinateCache& cache, int channel) {
    const auto found = cache.find(channel);
    return found == cache.end() ? nullptr : found->second.get();
}

void GetPolylineMeshFromCurves(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms,
                               int pointsPerCurve, Geometry::IPolylineMesh& mesh) {
    std::vector<Vector3f> vertices;
    std::vector<int> offsets;
    for (size_t set = 0; set < std::min(curves.size(), transforms.size()); ++set) {
        // A strip starts where the vertices so far end: with 4 points a curve, the offsets are 0,
        // 4, 8.
        offsets.push_back(static_cast<int>(vertices.size()));
        for (int point = 0; point < pointsPerCurve; ++point)
            vertices.push_back(curves[set]->GetPoint(0, GetPointPosition(point, pointsPerCurve), false));
    }
    mesh.Set(vertices, offsets);
}

void GetHairFromPolylineMesh(const Geometry::IPolylineMesh& polylines, IHair& hair) {
    const int firstStrand = hair.GetStrandCount(), firstVertex = hair.GetVertexCount();
    const int stripCount = static_cast<int>(polylines.GetStripCount());
    const int vertexCount = static_cast<int>(polylines.GetVertexCount());

    // Strips differ in length, so the strands that are there already need stored topologies too.
    std::vector<StrandTopology> topologies(firstStrand);
    // Read before the counts and the topology setting change below, while the hair still describes
    // its old strands.
    hair.GetStrandTopologies(0, firstStrand, topologies.data());
    // Strip offsets count from the mesh's first vertex, so they are shifted past the hair's own:
    // with 10 vertices present, a strip at offset 4 starts at vertex 14.
    for (int strip = 0; strip < stripCount; ++strip)
        topologies.push_back(
            {firstVertex + polylines.GetOffset(strip), static_cast<int>(polylines.GetPointCount(strip))});

    hair.SetVertexCount(firstVertex + vertexCount);
    hair.SetVertices(firstVertex, vertexCount, polylines.GetVertices(), hair.GetCoordinateSpace());
    if (!hair.HasStrandTopology()) {
        hair.SetUsesStrandTopology(true);
        hair.SetStrandCount(firstStrand);
    }
    hair.SetStrandCount(firstStrand + stripCount);
    // Writes the old strands' topologies back along with the new ones, since the hair may only now
    // have begun to store them.
    hair.SetStrandTopologies(0, firstStrand + stripCount, topologies.data());

    // Only entries from `firstStrand` on are filled, so the earlier strands keep their surface
    // positions and, below, their frames.
    if (hair.HasSurfaceDependency())
        std::ranges::fill(hair.WriteSurfaceDependencies().subspan(firstStrand), MeshSurfacePosition());
    if (hair.HasStrandToObjectTransforms())
        std::ranges::fill(hair.WriteStrandToObjectTransforms().subspan(firstStrand), Xform3f::Identity());
    hair.InvalidateGeometryCache();
}

void GetStrandLengths(const IHair& hair, std::vector<float>& lengths) {
    // The cast to a reference throws `std::bad_cast` for a hair that is not a `HairBaseSA`.
    const auto& base = dynamic_cast<const HairBaseSA&>(hair);
    lengths.resize(hair.GetStrandCount());
    // Each iteration writes only its own element, and the vector already has its full size, so the
    // loop needs no lock.
    ParallelForEach(0, hair.GetStrandCount(), [&](int strand) { lengths[strand] = base.GetStrandLength(strand); });
}

StrandLengths::StrandLengths(const IHair& hair) {
    GetStrandLengths(hair, lengths);
    longest = dynamic_cast<const HairBaseSA&>(hair).GetReferenceLength();
    if (longest > 0) return;
    // Without a positive reference length the longest strand serves. A NaN length is passed over,
    // because `std::max` keeps its first argument when the comparison fails.
    for (const float length : lengths) longest = std::max(longest, length);
}

// With a longest strand of 2, lengths from about 0.002 to 2000 fit. With a longest strand of 0
// none does, as the length must be both positive and at most 0.
bool FitsStrands(float referenceLength, float longestStrand) {
    // Each bound is the strand's length scaled and rounded as a stored length at that bound was, so that one there
    // fits whatever the size: a thousandth scaled back up may round below the strand.
    return std::isfinite(referenceLength) && referenceLength > 0 &&
           longestStrand / LargestShareOfReferenceLength <= referenceLength &&
           referenceLength <= LargestShareOfReferenceLength * longestStrand;
}

void SetReferenceLength(IHair& hair, float length) {
    if (auto* measured = dynamic_cast<HairBaseSA*>(&hair)) measured->SetReferenceLength(length);
}

int AddStrandChannel(IHair& hair, IHair::StrandDataType type, std::wstring_view name, Span<const float> values) {
    // The old count is the new channel's index; the count must grow before the name and data can
    // be set there.
    const int channel = hair.GetStrandChannelCount(type);
    hair.SetStrandChannelCount(type, channel + 1);
    hair.SetUniqueStrandChannelName(type, channel, name);
    hair.SetStrandChannelData(type, channel, 0, values.size(), values.data());
    return channel;
}

}  // namespace Quorvel::Plumara
