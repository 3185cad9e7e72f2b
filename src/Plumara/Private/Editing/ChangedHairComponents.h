#pragma once

namespace Quorvel::Plumara {

/// What an edit of guides changes, and so what is compared when it is recorded.
struct ChangedHairComponents {
    /// Point positions.
    bool shape = false;
    /// Created, deleted and moved roots.
    bool roots = false;
    /// The selected, hidden and frozen sets.
    bool selection = false;
    /// Channels, their values, and strand groups.
    bool channels = false;
    bool strandRotations = false;

    static const ChangedHairComponents None;
    static const ChangedHairComponents All;

    friend bool operator==(const ChangedHairComponents&, const ChangedHairComponents&) = default;
};

inline constexpr ChangedHairComponents ChangedHairComponents::None{};
inline constexpr ChangedHairComponents ChangedHairComponents::All{true, true, true, true, true};

}  // namespace Quorvel::Plumara
