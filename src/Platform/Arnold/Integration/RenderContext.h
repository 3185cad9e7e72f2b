#pragma once

#include "Platform/Arnold/Renderer/AtUniverse.h"

/// What the translators of one render share.
struct RenderContext {
    AtUniverse universe;
    /// The renderer's units in one of the host's.
    double scale = 1;
    /// The steps of an export. They all sample the document's present time.
    std::uint8_t motionStepCount = 1;
};
