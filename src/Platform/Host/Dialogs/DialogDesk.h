#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/String.h"

namespace Host {

/// What the dialogs share with whoever works them.
struct DialogDesk {
    std::vector<GeDialog*> open;
    std::function<void(GeDialog&)> modalHandler;
    std::deque<std::optional<String>> names;

    /// It is never destroyed, since plug-ins' dialogs may be destroyed at any time.
    static DialogDesk& Get() {
        static DialogDesk* const desk = new DialogDesk;
        return *desk;
    }
};

}  // namespace Host
