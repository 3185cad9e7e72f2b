/*
 * Derives the ids of created guides from their roots, and applies, merges and renumbers the
 * recorded changes to points and channels. A list recorded at one point count is fitted to another
 * by one shared resampling helper, which shape offsets and per-vertex deltas both go through. Ids
 * and resampled values must come out the same for saved edits, so the arithmetic here is part of
 * the format. Channel maps are keyed by output channel and are renumbered when a channel is
 * dropped.
 */
#include "Plumara/Private/Editing/Delta/DeltaRecords.h"

#include <bit>
#include <cmath>

#include "NativeTools/HashCombine.h"
#include "NativeTools/Log.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara::Delta {
namespace {

// Two roots that round to the same steps share a hash, and the count tells them apart. Coordinates
// 0.25 and 0.250001 both become 25000, so the first root gets the hash and the second the hash
// plus one. The ids therefore depend on the order in which the roots are visited.
StrandId DeriveStrandId(const MeshSurfacePosition& root, CreatedRoot::IdCounts& counts,
                        void (*combine)(std::uint64_t&, const int&)) {
    constexpr float StepsPerUnit = 100000;
    std::uint64_t seed = 0;
    combine(seed, root.faceIndex);
    for (const int corner : {0, 1}) {
        combine(seed, TruncateOr(std::round(root.barycentricCoordinate[corner] * StepsPerUnit), 0));
    }
    const auto id = static_cast<StrandId>(seed);
    return id + counts[id]++;
}

/// The value for one of `count` points, from a list that was recorded on a strand of any length. Saved edits rely on
/// the details: when resampling, the first value counts as zero and the last is never quite reached.
template <class T>
T Resample(Span<const T> values, int point, int count) {
    if (values.size() == count) return values[point];
    if (values.size() < 2) return T();
    // With 3 values and 4 points, t runs 0, 0.5, 1, 1.5. Point 1 gets half of values[1], as
    // values[0] counts as zero, and point 3 gets the mean of values[1] and values[2].
    const float t = static_cast<float>(point) * static_cast<float>(values.size() - 1) / static_cast<float>(count);
    const int lower = std::min(static_cast<int>(t), values.size() - 2);
    const float fraction = t - static_cast<float>(lower);
    return (lower > 0 ? values[lower] : T()) * (1 - fraction) + values[lower + 1] * fraction;
}

template <class T>
bool DeleteChannel(std::map<int, T>& byChannel, int channel) {
    const bool wasThere = byChannel.erase(channel) > 0;
    // Going upwards, each key moves into a slot that is already free: deleting 2 from 1, 2, 4
    // leaves 1, 3. The iterator advances before the extraction, which would invalidate it.
    for (auto higher = byChannel.upper_bound(channel); higher != byChannel.end();) {
        auto node = byChannel.extract(higher++);
        --node.key();
        byChannel.insert(std::move(node));
    }
    return wasThere;
}

}  // namespace

StrandId CreatedRoot::GetStrandId(IdCounts& counts) const {
    return DeriveStrandId(surfacePosition, counts, HashCombine<int>);
}

StrandId CreatedRoot::GetStrandId__deprecated2(IdCounts& counts) const {
    return DeriveStrandId(surfacePosition, counts, HashCombineStl<int>);
}

StrandId CreatedRoot::GetStrandId__deprecated() const {
    std::uint64_t seed = 0;
    HashCombine(seed, surfacePosition.faceIndex);
    // The exact bits are hashed, with no rounding and no count, so guides with identical roots get
    // identical ids.
    for (const int corner : {0, 1})
        HashCombine(seed, std::bit_cast<int>(surfacePosition.barycentricCoordinate[corner]));
    return static_cast<StrandId>(seed);
}

bool GuideShapeChangeData::Apply(Span<Vector3f> points, Span<const float> weights, float amount,
                                 const RampFunction* curve) const {
    const int count = points.size();
    if (count < 2 || offsets.size() < 2 || amount < Negligible) return false;

    bool hasMoved = false;
    // Starting at 1 keeps the root in place. The curve is read at the point's share of the strand,
    // so point 1 of 5 reads it at 0.25.
    for (int point = 1; point < count; ++point) {
        float weight = weights.empty() ? 1 : weights[point];
        if (curve) weight *= curve->Evaluate(static_cast<float>(point) / static_cast<float>(count - 1));
        if (weight < Negligible) continue;
        points[point] += Resample<Vector3f>(offsets, point, count) * (weight * amount);
        hasMoved = true;
    }
    return hasMoved;
}

void VertexDataChange::Change(int channel, Span<const float> deltas) {
    channelValueDeltas[channel].assign(deltas.begin(), deltas.end());
}

bool VertexDataChange::DeleteDataForChannel(int channel) {
    return DeleteChannel(channelValueDeltas, channel);
}

void VertexDataChange::Combine(const VertexDataChange& later) {
    for (const auto& [channel, laterDeltas] : later.channelValueDeltas) {
        std::vector<float>& longer = channelValueDeltas[channel];
        std::vector<float> shorter = laterDeltas;
        // Addition works either way round, so the longer list can take the sum and keep its
        // detail. For a channel that is new here the list is empty, and the swap turns this into a
        // plain copy.
        if (longer.size() < shorter.size()) longer.swap(shorter);
        AddValuesDelta(longer, shorter);
    }
}

bool VertexDataChange::Apply(IHair& guides) const {
    const int strand = FindStrandByKey(guides, strandId);
    const int channelCount = guides.GetStrandChannelCount(IHair::PerVertex);
    if (strand < 0 || channelCount == 0) return false;
    const StrandTopology topology = guides.GetStrandLayout()[strand];
    if (topology.vertexCount < 2) return false;

    for (const auto& [channel, deltas] : channelValueDeltas) {
        if (channel < 0 || channel >= channelCount) {
            QV_LOG_WARNING("Cannot apply vertex data to channel {}, only {} channels are present", channel,
                           channelCount);
            continue;
        }
        AddValuesDelta(SliceOrEmpty(guides.WriteStrandChannel(IHair::PerVertex, channel), topology), deltas);
    }
    // Skipped channels do not make this false.
    return true;
}

void VertexDataChange::AddValuesDelta(Span<float> values, Span<const float> deltas) {
    for (int point = 0; point < values.size(); ++point) values[point] += Resample(deltas, point, values.size());
}

bool StrandDataChange::DeleteDataForChannel(int channel) {
    return DeleteChannel(channelValues, channel);
}

CreatedChannel CreatedChannel::FromName(const StrandChannelName& name) {
    CreatedChannel channel;
    std::ranges::transform(name.View(), channel.name, [](wchar_t c) { return static_cast<char16_t>(c); });
    return channel;
}

StrandChannelName CreatedChannel::GetName() const {
    // The search stops at MaxLength, so a name that fills the whole array is read without needing
    // a terminator inside that range.
    return StrandChannelName(std::wstring(name, std::find(name, name + StrandChannelName::MaxLength, u'\0')));
}

}  // namespace Quorvel::Plumara::Delta
