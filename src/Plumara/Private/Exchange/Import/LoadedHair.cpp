/*
 * Merges named channels of one load into those of another by time, passing equal name lists
 * straight to `CombineWith` and otherwise laying each block out anew by name.
 */
#include "Plumara/Private/Exchange/Import/LoadedHair.h"

#include <algorithm>

namespace Quorvel::Plumara {

void CombineChannelSamples(TimeSamples<float>& samples, const std::vector<std::wstring>& names,
                           const TimeSamples<float>& other, const std::vector<std::wstring>& otherNames) {
    if (names == otherNames) return samples.CombineWith(other);
    if (names.empty() || otherNames.empty()) return;

    // `emplace` keeps the first channel of a repeated name, so later ones of that name are not
    // used.
    std::map<std::wstring_view, size_t> otherChannels;
    for (size_t channel = 0; channel < otherNames.size(); ++channel)
        otherChannels.emplace(otherNames[channel], channel);
    // With `otherNames` b, a and `names` a, c, the block 1 2 3 4 has size 2 and becomes 3 4 0 0.
    const auto rearrange = [&](const Core::Array<float>& values) {
        const size_t size = values.size() / otherNames.size();
        auto arranged = std::make_shared<Core::Array<float>>(size * names.size());
        for (size_t channel = 0; channel < names.size(); ++channel) {
            const auto found = otherChannels.find(names[channel]);
            if (found == otherChannels.end()) continue;
            std::copy_n(values.begin() + found->second * size, size, arranged->begin() + channel * size);
        }
        return arranged;
    };

    // Times that share one array go on sharing one: each source array is rearranged once, under
    // its address.
    std::map<const Core::Array<float>*, TimeSamples<float>::SharedValues> rearranged;
    for (const auto& [time, values] : other.GetSamples()) {
        if (samples.Find(time)) continue;
        TimeSamples<float>::SharedValues& shared = rearranged[values.get()];
        if (!shared) shared = rearrange(*values);
        samples.Set(time, shared);
    }
}

}  // namespace Quorvel::Plumara
