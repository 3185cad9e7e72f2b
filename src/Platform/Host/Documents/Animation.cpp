#include "Platform/Host/Documents/Animation.h"

#include <algorithm>
#include <mutex>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Host {
namespace {

struct Track {
    BaseLink node;
    DescID id;
    std::vector<AnimationKey> keys;
};

std::mutex mutex;
std::vector<Track> tracks;

GeData Blend(const GeData& a, const GeData& b, double t) {
    if (a.GetType() == DA_REAL && b.GetType() == DA_REAL) return a.GetFloat() + (b.GetFloat() - a.GetFloat()) * t;
    if (a.GetType() == DA_VECTOR && b.GetType() == DA_VECTOR)
        return a.GetVector() + (b.GetVector() - a.GetVector()) * t;
    return a;
}

GeData ValueAt(const std::vector<AnimationKey>& keys, const BaseTime& time) {
    if (keys.empty()) return {};
    const auto after = std::ranges::upper_bound(keys, time, {}, &AnimationKey::time);
    if (after == keys.begin()) return keys.front().value;
    if (after == keys.end()) return keys.back().value;
    const AnimationKey& before = *(after - 1);
    const double t = (time - before.time).Get() / (after->time - before.time).Get();
    return Blend(before.value, after->value, t);
}

}  // namespace

void SetAnimation(BaseList2D& node, const DescID& id, std::vector<AnimationKey> keys) {
    std::ranges::stable_sort(keys, {}, &AnimationKey::time);
    const BaseLink link(&node);
    const std::scoped_lock lock(mutex);
    std::erase_if(tracks, [&](const Track& track) { return track.node == link && track.id == id; });
    if (!keys.empty()) tracks.push_back({link, id, std::move(keys)});
}

GeData GetAnimatedValue(const BaseList2D& node, const DescID& id, const BaseTime& time) {
    const BaseLink link(&node);
    const std::scoped_lock lock(mutex);
    for (const Track& track : tracks)
        if (track.node == link && track.id == id) return ValueAt(track.keys, time);
    return {};
}

void Animate(BaseDocument& doc) {
    std::vector<std::pair<BaseList2D*, std::pair<DescID, GeData>>> changes;
    {
        const std::scoped_lock lock(mutex);
        std::erase_if(tracks, [](const Track& track) { return !track.node.ForceGetLink(); });
        for (const Track& track : tracks) {
            BaseList2D* node = track.node.ForceGetLink();
            if (node->GetDocument() == &doc) changes.push_back({node, {track.id, ValueAt(track.keys, doc.GetTime())}});
        }
    }
    // A value that is already there changes nothing, so that an unchanged frame evaluates nothing again.
    for (const auto& [node, change] : changes)
        if (node->GetParameter(change.first) != change.second) node->SetParameter(change.first, change.second);
}

void ResetAnimations() {
    const std::scoped_lock lock(mutex);
    tracks.clear();
}

}  // namespace Host
