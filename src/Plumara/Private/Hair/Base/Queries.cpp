// Channel values at a point, strand lengths and nearest roots.

#include <numeric>

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

/// The colour of the mesh at a strand's root; black when it has none there.
Vector3f GetRootColor(const IHair& hair, int channelIndex, int strandIndex, const IPolygonMeshSA* distributionMesh) {
    // The mesh must be checked first, since the channel check below reads from it. A failed check
    // gives black rather than an exception.
    if (!QV_VERIFY(distributionMesh != nullptr)) return {};
    if (!QV_VERIFY_AS(hair.HasSurfaceDependency(), "HasSurfaceDependency()")) return {};
    if (!QV_VERIFY_AS(channelIndex >= 0 && channelIndex < distributionMesh->GetVertexColorChannelCount(),
                      "vertexColorCount > 0 && channelIndex < vertexColorCount")) {
        return {};
    }

    MeshSurfacePosition root;
    if (!hair.GetSurfaceDependencies(strandIndex, 1, &root)) return {};
    // Roots on base strands and faces outside the mesh stop here, before the face is used as a
    // triangle index.
    if (!IsRootedOnMesh(root, distributionMesh->GetTriangleCount())) return {};
    Vector3f colors[3];
    // Fetches the colours at the triangle's three corners, which the root's barycentric coordinate
    // then weights.
    distributionMesh->GetVertexColors(root.faceIndex, channelIndex, 0, 3, colors);
    return root.Interpolate(colors);
}

float GetChannelValue(const IHair& hair, StrandChannelType type, int channelIndex, int strandIndex, int pointIndex) {
    if (type == StrandChannelType::PerStrand) return hair.GetStrandChannelData(channelIndex, strandIndex);
    if (type == StrandChannelType::PerVertex) return hair.GetStrandChannelData(channelIndex, strandIndex, pointIndex);
    // Vertex colours need the mesh and are dealt with by the callers, so this is reached only for
    // a type that none of them handles.
    QV_THROW(Logic, nullptr);
}

/// Truncates towards zero, within the range of the result; NaN gives 0.
int ToGroup(float value) {
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined.
    if (std::isnan(value)) return 0;
    // Clamped as double because float cannot hold the largest int: 2147483647 would round up to
    // 2147483648 and overflow in the cast. 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

float HairBaseSA::GetPointData(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex,
                               const IPolygonMeshSA* distributionMesh) const {
    if (!QV_VERIFY_AS(strandIndex < GetStrandCount(), "int( strandIndex ) < GetStrandCount()")) return 0;
    // A colour is reduced to a single grey value here; GetPointData3 returns its three components.
    if (type == StrandChannelType::VertexColor) {
        return GetGreyValue(GetRootColor(*this, channelIndex, strandIndex, distributionMesh));
    }
    return GetChannelValue(*this, type, channelIndex, strandIndex, pointIndex);
}

Vector3f HairBaseSA::GetPointData3(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex,
                                   const IPolygonMeshSA* distributionMesh) const {
    if (!QV_VERIFY(strandIndex < GetStrandCount())) return {};
    if (type == StrandChannelType::VertexColor) return GetRootColor(*this, channelIndex, strandIndex, distributionMesh);

    // The components come from three consecutive channels, so 4 reads 4, 5 and 6. If these do not
    // form a proper range, -1 is passed for all three, and channelIndex + k is never computed.
    const bool canExist = IsWellFormedRange(channelIndex, 3);
    return Vector3f::Generate(
        [&](int k) { return GetChannelValue(*this, type, canExist ? channelIndex + k : -1, strandIndex, pointIndex); });
}

float HairBaseSA::GetStrandLength(int strandIndex, float* segmentLengths) const {
    StrandTopology topology;
    if (!GetStrandTopologies(strandIndex, 1, &topology)) return 0;
    const Span<const Vector3f> points = SliceOrEmpty(ReadVertices(), topology);

    float length = 0;
    // Starts at 1, as a segment ends at point i: four points give three lengths, in entries 0 to
    // 2. `segmentLengths` may be null, otherwise it needs room for one less than the point count.
    // Strands with fewer than two points have length 0.
    for (int i = 1; i < points.size(); ++i) {
        const float segmentLength = Distance(points[i], points[i - 1]);
        if (segmentLengths) segmentLengths[i - 1] = segmentLength;
        length += segmentLength;
    }
    return length;
}

bool HairBaseSA::GetClosestRoots(const Vector3f& point, int* strandIndices, float* distances, int count,
                                 Span<const StrandId> ids) const {
    const int strandCount = GetStrandCount();
    if (strandCount == 0) return true;

    std::vector<int> strands(ids.begin(), ids.end());
    // No ids means that all strands are searched. Ids given to a hair that does not use strand ids
    // are taken as strand indices directly.
    if (ids.empty()) {
        strands.resize(strandCount);
        std::iota(strands.begin(), strands.end(), 0);
    } else if (usesStrandIds_) {
        GetStrandIndices(ids.data(), ids.size(), strands.data());
    }

    // For a single query a scan is quicker than building a tree.
    constexpr float Farthest = std::numeric_limits<float>::max();
    std::vector<std::pair<float, int>> candidates;
    candidates.reserve(strands.size());
    for (const int strand : strands) {
        Vector3f root;
        // Roots are compared in object space, so `point` must be in it too. One strand that cannot
        // be resolved fails the whole query before any result is written.
        if (!GetRootPositionsInObjectSpace(strand, 1, &root)) return false;
        const float distance = DistanceSquared(root, point);
        // NaN and infinite distances become the farthest value. NaN in particular must not reach
        // the sort, which needs a consistent order.
        candidates.emplace_back(distance < Farthest ? distance : Farthest, strand);
    }

    const int foundCount = std::clamp(count, 0, static_cast<int>(candidates.size()));
    // Pairs compare by distance first and strand index second, so the lower index wins a tie. Only
    // the part that is returned gets sorted.
    std::partial_sort(candidates.begin(), candidates.begin() + foundCount, candidates.end());
    for (int i = 0; i < count; ++i) {
        // Entries beyond the strands found are filled in: asking for 5 among 3 strands gives two
        // trailing -1 with the farthest distance. The distances returned are squared.
        strandIndices[i] = i < foundCount ? candidates[i].second : -1;
        if (distances) distances[i] = i < foundCount ? candidates[i].first : Farthest;
    }
    return true;
}

bool HairBaseSA::ConvertGuideRootChannelToStrandGroups() {
    const int channel = GetChannelIndex(PerStrand, L"Groups");
    const Span<const float> values = ReadStrandChannel(PerStrand, channel);
    // The channel must hold exactly one value per strand, and nothing is changed before that is
    // known. The channel itself stays in place after the conversion.
    if (channel < 0 || values.size() != GetStrandCount()) return false;

    SetUsesStrandGroups(true);
    std::ranges::transform(values, WriteStrandGroups().begin(), ToGroup);
    return true;
}

}  // namespace Quorvel::Plumara
