#pragma once

#include <algorithm>
#include <cstdint>

#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

/// One guide that a strand follows. It is named by its id when the guides have ids, otherwise by its index.
struct GuideDependency2 {
    std::uint32_t guideIndex = 0;
    float weight = 0;

    friend bool operator==(const GuideDependency2&, const GuideDependency2&) = default;
};
static_assert(sizeof(GuideDependency2) == 8);

/// The first three guides of a strand. The filled slots come first; an empty one has the index `NoGuide`.
struct GuideDependency {
    static constexpr int SlotCount = 3;
    static constexpr std::int32_t NoGuide = -1;

    std::int32_t guideIndices[SlotCount] = {};
    float guideWeights[SlotCount] = {};

    static GuideDependency FromList(Span<const GuideDependency2> guides) {
        GuideDependency record{{NoGuide, NoGuide, NoGuide}, {}};
        for (int slot = 0; slot < std::min(guides.size(), SlotCount); ++slot) {
            record.guideIndices[slot] = static_cast<std::int32_t>(guides[slot].guideIndex);
            record.guideWeights[slot] = guides[slot].weight;
        }
        return record;
    }

    int GetGuideCount() const {
        int count = 0;
        while (count < SlotCount && guideIndices[count] != NoGuide) ++count;
        return count;
    }

    friend bool operator==(const GuideDependency&, const GuideDependency&) = default;
};
static_assert(sizeof(GuideDependency) == 24);

/// A view of every strand's guides: the lists back to back, and the start of each.
struct GuideLists {
    Span<const unsigned> starts;
    Span<const GuideDependency2> entries;

    /// Where a strand's list starts; the end of the entries for the strands after the last list.
    int GetStart(int strandIndex) const {
        if (strandIndex >= starts.size()) return entries.size();
        return static_cast<int>(std::min(starts[strandIndex], static_cast<unsigned>(entries.size())));
    }

    /// The guides of `count` consecutive strands.
    Span<const GuideDependency2> GetRange(int firstIndex, int count) const {
        const int start = GetStart(firstIndex);
        return entries.subspan(start, std::max(GetStart(firstIndex + count) - start, 0));
    }

    Span<const GuideDependency2> operator[](int strandIndex) const { return GetRange(strandIndex, 1); }
};

}  // namespace Quorvel::Plumara
