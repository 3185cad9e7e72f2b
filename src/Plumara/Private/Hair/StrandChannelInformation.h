#pragma once

#include <cstdint>
#include <vector>

#include "Plumara/Private/Hair/StrandChannelName.h"

namespace Quorvel {
class IInputChunk;
}

namespace Quorvel::Plumara {

/// The record of one float channel, as scenes store it.
struct StrandChannelInformation {
    char16_t name[StrandChannelName::MaxLength + 1] = u"Unnamed";
    /// Carried with the channel and never interpreted.
    std::int32_t attribute = 1;

    StrandChannelName GetName() const;
    /// Keeps the low 16 bits of each character.
    void SetName(const StrandChannelName& newName);
};
static_assert(sizeof(StrandChannelInformation) == 36);

/// Reads the channel records of an older scene, whose names have 16-bit or 32-bit characters.
/// False, with `result` unchanged, when the chunk holds neither form.
bool ReadDeprecatedChannelDescriptions(IInputChunk& chunk, std::vector<StrandChannelInformation>& result);

}  // namespace Quorvel::Plumara
