#pragma once

#include <cstdint>

namespace Quorvel::Plumara::Brushes {

/// The keys held during a stroke, as a bit set. The numbers are those that the editing tool sends.
enum ModifierButtons : std::int32_t {
    NoButtons = 0,
    Alternate = 1,
    Control = 2,
    Shift = 4,
};

constexpr ModifierButtons operator|(ModifierButtons a, ModifierButtons b) {
    return static_cast<ModifierButtons>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr bool HasButton(ModifierButtons buttons, ModifierButtons button) {
    return (buttons & button) != 0;
}

}  // namespace Quorvel::Plumara::Brushes
