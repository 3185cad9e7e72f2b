#pragma once

// How the clump operator records places, and finds them again on another hair.

#include <optional>
#include <vector>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Clumping {

/// The face index of a position whose weights hold a point in object space.
inline constexpr int ObjectSpaceFace = -2;

inline constexpr std::uint32_t NoBaseStrand = 0xFFFFFFFF;

/// Tells the strands that grow on one base strand from those on another; `NoBaseStrand` for any other root.
std::uint32_t GetBaseStrandId(const MeshSurfacePosition& root);
std::uint32_t GetBaseStrandId(const IHair& hair, int strand);

Vector3f GetRootPoint(const IHair& hair, int strand);
std::vector<Vector3f> GetRootPoints(const IHair& hair);

/// A strand's root on the mesh or, when it has none there, in object space.
MeshSurfacePosition RecordRoot(const IHair& hair, int strand);

/// The space in which places are compared: that of the object, or a texture channel.
struct MatchingSpace {
    std::optional<int> textureChannel;

    /// A face that is not on the mesh gives zero. Nothing when the mesh, or its channel, is needed and missing.
    std::optional<std::vector<Vector3f>> Locate(Span<const MeshSurfacePosition> positions,
                                                const IPolygonMeshSA* mesh) const;

    /// The roots of a hair; nothing when it lacks the channel.
    std::optional<std::vector<Vector3f>> Locate(const IHair& hair) const;

    /// The roots of a hair where they stand on the mesh, and in object space those that are not on it, as they are
    /// recorded: the same wherever the hair object stands.
    std::optional<std::vector<Vector3f>> LocateRoots(const IHair& hair, const IPolygonMeshSA* mesh) const;
};

/// Regions are told apart by colours, or by numbers taken as greys. The threshold is a share of the colour cube's
/// diagonal.
inline bool IsSameRegion(const Vector3f& a, const Vector3f& b, float threshold) {
    constexpr float MaximumDistance = 1.7320508f;
    return DistanceSquared(a, b) <= (threshold * MaximumDistance) * (threshold * MaximumDistance);
}

inline Vector3f ToRegion(std::uint32_t baseStrandId) {
    return Vector3f::Filled(static_cast<float>(baseStrandId));
}

/// For each query, the indices of its nearest points, nearest first.
class NearestPoints {
public:
    /// Finds `count` for each query, but at least one and no more than there are. There must be points.
    NearestPoints(Span<const Vector3f> points, Span<const Vector3f> queries, int count = 1);

    /// All -1 for a query that is not finite.
    Span<const int> operator[](int query) const {
        return {indices_.data() + static_cast<size_t>(query) * count_, count_};
    }

    /// The nearest for which `accept(index)` holds, or -1.
    template <class Predicate>
    int FindFirst(int query, Predicate accept) const {
        for (const int index : (*this)[query])
            if (index >= 0 && accept(index)) return index;
        return -1;
    }

private:
    void SearchBlocks(Span<const Vector3f> points, Span<const Vector3f> queries, int blockSize);

    int count_;
    std::vector<int> indices_;
};

/// The position of the point nearest to `point`: of those that only rounding could tell apart from the nearest, the
/// first, so that the same points at another size or place give the same one. -1 when none is finite.
int FindNearestSettlingTies(Span<const Vector3f> points, const Vector3f& point);

/// How strongly a clump whose centre is `distance` from a root draws it, when the nearest of the clumps that may draw
/// it is `nearest` from it: 1 for the nearest, falling to 0 across a band past it. The band is a share of the distance
/// and of the root's coordinates, so that it scales with the groom, and is far wider than their rounding, so that
/// rounding moves a strand that two clumps draw by a negligible share of the way between them.
float GetClumpBlendStrength(float distance, float nearest, const Vector3f& root);

/// The strand, among those given, whose root is nearest to the point; ties as `FindNearestSettlingTies` settles them.
int FindStrandNearestTo(const IHair& hair, Span<const int> strands, const Vector3f& point);

Vector3f GetAverageRoot(const IHair& hair, Span<const int> strands);

/// The list, or every strand when there is none.
std::vector<int> GetStrandIndicesSet(const IHair& hair, const std::vector<int>* strands);

/// Every strand that is not in the list, in ascending order.
std::vector<int> GetInverseIndices(const IHair& hair, Span<const int> strands);

/// The frames at a strand's points, in object space.
std::vector<Xform3f> GetObjectFrames(const IHair& hair, int strand, const IPolygonMeshSA* mesh);

/// The segment of the line through the frames' origins that is nearest to a point, and how far along it that is; of
/// places apart from each other that only rounding could tell apart, the first: within the distance's share of the
/// nearest-neighbour finder's tie bound, and for places on two sides of the point within its coordinates' share too,
/// in full from half a degree past a right angle apart as seen from the point.
/// With one frame it is 0, and the parameter is not written. `measuresFromStarts` measures each distance from the
/// point's offset from the segment's start, which far from the origin tells near segments apart where a distance from
/// the foot's coordinates does not.
int FindClosestSegmentIndex(Span<const Xform3f> frames, const Vector3f& point, float* parameter = nullptr,
                            bool measuresFromStarts = false);

}  // namespace Quorvel::Plumara::Clumping
