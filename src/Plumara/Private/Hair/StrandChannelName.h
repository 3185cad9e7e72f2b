#pragma once

#include <algorithm>
#include <string_view>

namespace Quorvel::Plumara {

/// The name of a strand channel as it crosses `IHair`: at most 15 characters and a terminator.
struct StrandChannelName {
    static constexpr int MaxLength = 15;

    wchar_t characters[MaxLength + 1] = {};

    StrandChannelName() = default;

    /// A longer name is cut.
    explicit StrandChannelName(std::wstring_view name) { name.copy(characters, MaxLength); }

    std::wstring_view View() const { return {characters, std::find(characters, characters + MaxLength, L'\0')}; }

    friend bool operator==(const StrandChannelName& a, const StrandChannelName& b) { return a.View() == b.View(); }
};
static_assert(sizeof(StrandChannelName) == 64);

}  // namespace Quorvel::Plumara
