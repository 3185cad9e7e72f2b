/*
 * Converts channel names between the 16-bit characters of the stored record and the wide
 * characters of `StrandChannelName`, and reads lists of such records in either width. The reader
 * tells the two widths apart by size alone, so the record sizes of 68 and 36 bytes are part of the
 * format.
 */
#include "Plumara/Private/Hair/StrandChannelInformation.h"

#include <cstring>

#include "NativeTools/ChunkStreams.h"

namespace Quorvel::Plumara {
namespace {

/// The record of scenes whose channel names have 32-bit characters.
struct DeprecatedChannelDescription {
    StrandChannelName name;
    std::int32_t attribute;
};
static_assert(sizeof(DeprecatedChannelDescription) == 68);

}  // namespace

StrandChannelName StrandChannelInformation::GetName() const {
    // The characters start out as zeros, so the copied name needs no terminator of its own.
    StrandChannelName result;
    std::copy(name, std::find(name, name + StrandChannelName::MaxLength, u'\0'), result.characters);
    return result;
}

void StrandChannelInformation::SetName(const StrandChannelName& newName) {
    // Clearing the whole array first leaves no rest of a longer old name and keeps the terminator,
    // as a view has at most 15 characters.
    std::ranges::fill(name, u'\0');
    std::ranges::transform(newName.View(), name, [](wchar_t character) { return static_cast<char16_t>(character); });
}

bool ReadDeprecatedChannelDescriptions(IInputChunk& chunk, std::vector<StrandChannelInformation>& result) {
    int count = 0;
    // The width isn't known yet, so the count is read with the size of the smaller record.
    if (!ReadCount(chunk, count, sizeof(StrandChannelInformation))) return false;
    std::vector<StrandChannelInformation> channels(count);
    std::vector<DeprecatedChannelDescription> descriptions(count);

    // The form shows only in the number of bytes that arrive.
    const size_t deprecatedSize = count * sizeof(DeprecatedChannelDescription);
    // Asks for the larger form or whatever is left. Three channels take 204 bytes in the wide form
    // and 108 in the narrow one, which is recognised only if its records end the chunk.
    const auto askedSize = static_cast<ChunkSize>(std::min<size_t>(deprecatedSize, chunk.BytesLeft()));
    const ChunkSize size = count == 0 ? 0 : chunk.Read(descriptions.data(), askedSize);
    if (std::cmp_equal(size, deprecatedSize)) {
        for (int i = 0; i < count; ++i) {
            channels[i].SetName(descriptions[i].name);
            channels[i].attribute = descriptions[i].attribute;
        }
    } else if (std::cmp_equal(size, count * sizeof(StrandChannelInformation))) {
        // The narrow records were read into the buffer for wide ones, which is always large
        // enough, and already have the layout of the result.
        std::memcpy(static_cast<void*>(channels.data()), descriptions.data(), size);
    } else {
        return false;
    }
    result = std::move(channels);
    return true;
}

}  // namespace Quorvel::Plumara
