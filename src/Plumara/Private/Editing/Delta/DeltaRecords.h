#pragma once

// The records that a `GuidesDelta` is made of.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandChannelName.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {
class IHair;
}

namespace Quorvel::Plumara::Delta {

/// Angles, amounts, weights and differences of channel values up to this count as zero.
inline constexpr float Negligible = 1e-5f;

/// The surface position of a record that has none.
inline constexpr MeshSurfacePosition NoSurfacePosition{NoRootFace, {}};

/// A guide that an edit adds. Its id is derived from its root, by rules that saved edits depend on.
struct CreatedRoot {
    /// How often each id has been derived. The ids of a list of roots are derived in order, with one such map.
    using IdCounts = std::unordered_map<StrandId, int>;

    MeshSurfacePosition surfacePosition;
    /// Where its points start among the created vertices.
    std::uint32_t firstVertexIndex = 0;
    std::uint32_t pointCount = 0;

    StrandId GetStrandId(IdCounts& counts) const;
    /// The rule of format versions 7 to 9.
    StrandId GetStrandId__deprecated2(IdCounts& counts) const;
    /// The rule up to format version 6.
    StrandId GetStrandId__deprecated() const;

    friend bool operator==(const CreatedRoot&, const CreatedRoot&) = default;
};
static_assert(sizeof(CreatedRoot) == 24);

/// A root that is moved, and may be turned as well.
struct RootModification {
    StrandId strandId = 0;
    bool hasBarycentricCoordinate = false;
    Vector3f barycentricCoordinate;
    bool hasFaceIndex = false;
    std::int32_t faceIndex = NoRootFace;
    /// In radians, added to the strand's rotation.
    float rotationAngleDelta = 0;

    friend bool operator==(const RootModification&, const RootModification&) = default;
};

/// How far each point of one guide moves, in the frame of the surface at its root. The root itself never moves.
struct GuideShapeChangeData {
    StrandId strandId = 0;
    std::vector<Vector3f> offsets;

    void Move(Span<const Vector3f> newOffsets) { offsets.assign(newOffsets.begin(), newOffsets.end()); }
    void Copy(const GuideShapeChangeData& other) { *this = other; }

    /// Adds the offsets, resampled to the points and scaled by the amount, by a weight for each point unless there are
    /// none, and by the curve unless it is null. True when a point moved.
    bool Apply(Span<Vector3f> points, Span<const float> weights = {}, float amount = 1,
               const RampFunction* curve = nullptr) const;

    /// Adds the other's offsets to these.
    void CombineWith(const GuideShapeChangeData& other) { other.Apply(offsets); }

    friend bool operator==(const GuideShapeChangeData&, const GuideShapeChangeData&) = default;
};

/// A value that belongs to a place on the distribution mesh.
template <class T>
struct TriangleSurfaceFeature {
    MeshSurfacePosition surfacePosition = NoSurfacePosition;
    T data{};

    friend bool operator==(const TriangleSurfaceFeature&, const TriangleSurfaceFeature&) = default;
};

using ShapeChange = TriangleSurfaceFeature<GuideShapeChangeData>;
using Deletion = TriangleSurfaceFeature<bool>;

/// An empty feature marks a place that an edit left alone, and keeps its neighbours from spreading there.
inline bool IsEmpty(const GuideShapeChangeData& change) {
    return change.offsets.empty();
}

inline bool IsEmpty(bool isDeleted) {
    return !isDeleted;
}

/// What is added to the per-vertex channels of one strand.
struct VertexDataChange {
    StrandId strandId = 0;
    /// By output channel, a value for each point.
    std::map<int, std::vector<float>> channelValueDeltas;

    /// Replaces the deltas of a channel.
    void Change(int channel, Span<const float> deltas);
    void Reset() { channelValueDeltas.clear(); }

    /// Drops a channel and renumbers those above it. True when it had deltas.
    bool DeleteDataForChannel(int channel);

    /// Adds a later change of the same strand. The shorter list of a channel is resampled to the longer.
    void Combine(const VertexDataChange& later);

    /// False when the strand is missing or has fewer than two points, or the hair has no per-vertex channels.
    bool Apply(IHair& guides) const;

    /// Adds the deltas, resampled to the values.
    static void AddValuesDelta(Span<float> values, Span<const float> deltas);

    friend bool operator==(const VertexDataChange&, const VertexDataChange&) = default;
};

/// The values that the per-strand channels of one strand take.
struct StrandDataChange {
    /// By output channel.
    std::map<int, float> channelValues;

    /// Drops a channel and renumbers those above it. True when it had a value.
    bool DeleteDataForChannel(int channel);

    friend bool operator==(const StrandDataChange&, const StrandDataChange&) = default;
};

struct CreatedChannel {
    char16_t name[StrandChannelName::MaxLength + 1] = {};

    /// Keeps the low 16 bits of each character.
    static CreatedChannel FromName(const StrandChannelName& name);
    StrandChannelName GetName() const;

    friend bool operator==(const CreatedChannel&, const CreatedChannel&) = default;
};
static_assert(sizeof(CreatedChannel) == 32);

struct NewChannelName {
    StrandChannelName name;
    bool isChanged = false;

    friend bool operator==(const NewChannelName&, const NewChannelName&) = default;
};

}  // namespace Quorvel::Plumara::Delta
