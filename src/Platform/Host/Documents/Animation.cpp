#include "Platform/Host/Documents/Animation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Host {
namespace {

struct Track {
    BaseLink node;
    DescID id;
    /// The parameter as its node describes it, for its type, cycle and limits.
    DescriptionEntry entry;
    std::vector<AnimationKey> keys;
    /// The time and the value of the animation pass that last set the parameter, so that a node that corrects what
    /// it was set to is not set again until the time or the keys change.
    std::optional<BaseTime> appliedTime;
    GeData appliedValue;
};

std::mutex mutex;
std::vector<Track> tracks;

/// Whether the values between two keys run from one to the other; a choice or a check box has nothing in between.
bool IsInterpolated(const DescriptionEntry& entry) {
    const int type = entry.GetType();
    const bool isChoice = entry.settings.GetContainerInstance(DESC_CYCLE) != nullptr;
    return type == DTYPE_REAL || type == DTYPE_VECTOR || type == DTYPE_COLOR || (type == DTYPE_LONG && !isChoice);
}

GeData Blend(const DescriptionEntry& entry, const GeData& a, const GeData& b, double t) {
    if (!IsInterpolated(entry) || a.GetType() != b.GetType()) return a;
    if (a.GetType() == DA_REAL) return a.GetFloat() + (b.GetFloat() - a.GetFloat()) * t;
    if (a.GetType() == DA_LONG) return int(std::lround(a.GetFloat() + (b.GetFloat() - a.GetFloat()) * t));
    if (a.GetType() == DA_VECTOR) return a.GetVector() + (b.GetVector() - a.GetVector()) * t;
    return a;
}

GeData ValueAt(const DescriptionEntry& entry, const std::vector<AnimationKey>& keys, const BaseTime& time) {
    if (keys.empty()) return {};
    const auto after = std::ranges::upper_bound(keys, time, {}, &AnimationKey::time);
    if (after == keys.begin()) return keys.front().value;
    if (after == keys.end()) return keys.back().value;
    const AnimationKey& before = *(after - 1);
    const double t = (time - before.time).Get() / (after->time - before.time).Get();
    return Blend(entry, before.value, after->value, t);
}

}  // namespace

bool SetAnimation(BaseList2D& node, const DescID& id, std::vector<AnimationKey> keys, String* error) {
    Description description;
    const DescriptionEntry* entry = node.GetDescription(&description) ? description.Find(id) : nullptr;
    if (!entry)
        return Fail(error, "\"" + node.GetName() + "\" has no parameter " + String::IntToString(id.GetLast().id));
    for (AnimationKey& key : keys)
        if (!ConvertToParameterType(node, *entry, key.value, error)) return false;
    std::ranges::stable_sort(keys, {}, &AnimationKey::time);
    const BaseLink link(&node);
    const std::scoped_lock lock(mutex);
    std::erase_if(tracks, [&](const Track& track) { return track.node == link && track.id == id; });
    if (!keys.empty()) tracks.push_back({link, id, *entry, std::move(keys), std::nullopt, {}});
    return true;
}

GeData GetAnimatedValue(const BaseList2D& node, const DescID& id, const BaseTime& time) {
    const BaseLink link(&node);
    const std::scoped_lock lock(mutex);
    for (const Track& track : tracks)
        if (track.node == link && track.id == id) return ValueAt(track.entry, track.keys, time);
    return {};
}

void Animate(BaseDocument& doc) {
    std::vector<std::pair<BaseList2D*, std::pair<DescID, GeData>>> changes;
    {
        const std::scoped_lock lock(mutex);
        std::erase_if(tracks, [](const Track& track) { return !track.node.ForceGetLink(); });
        for (Track& track : tracks) {
            BaseList2D* node = track.node.ForceGetLink();
            if (node->GetDocument() != &doc) continue;
            GeData value = ValueAt(track.entry, track.keys, doc.GetTime());
            if (track.appliedTime == doc.GetTime() && track.appliedValue == value) continue;
            track.appliedTime = doc.GetTime();
            track.appliedValue = value;
            changes.push_back({node, {track.id, std::move(value)}});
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
