// The named float channels.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/CommonHairSA.h"

namespace Quorvel::Plumara {

int CommonHairSA::GetStrandChannelCount(StrandDataType type) const {
    return static_cast<int>(ChannelInformationOf(*this, type).size());
}

void CommonHairSA::SetStrandChannelCount(StrandDataType type, int count) {
    QV_REQUIRE_ARGUMENT(count >= 0);
    // Channels lie one after another, each with `GetElementCount(type)` floats, so a change at the
    // end leaves the earlier ones in place: going from 2 to 3 channels of 100 elements takes the
    // array from 200 floats to 300, and the first 200 keep their offsets.
    Resize(ChannelDataOf(*this, type), static_cast<size_t>(count) * GetElementCount(type));
    ChannelInformationOf(*this, type).resize(count);
}

int CommonHairSA::GetStoredChannelSize(StrandDataType type) const {
    // The data knows better than the strand count, which reads 0 between switching topology on and sizing it.
    const size_t valueCount = ChannelDataOf(*this, type).Read().size();
    const size_t channelCount = GetStrandChannelCount(type);
    // Without channels there is nothing to divide by, and values that do not split evenly tell no
    // length, so both cases use the current element count. Otherwise 300 values in 3 channels give
    // 100 for each, whatever the strand count says by now.
    if (channelCount == 0 || valueCount % channelCount != 0) return GetElementCount(type);
    return static_cast<int>(valueCount / channelCount);
}

std::int64_t CommonHairSA::GetChannelOffset(StrandDataType type, int channelIndex, int element) const {
    // The -1 stands for a negative index and is no valid offset; callers must test for it or pass
    // it through a range check before they form a pointer.
    if (channelIndex < 0 || element < 0) return -1;
    // Widened before multiplying, so that a large channel index cannot overflow an int. Element 5
    // of channel 2, with 100 elements to a channel, is at 205.
    return std::int64_t{channelIndex} * GetElementCount(type) + element;
}

bool CommonHairSA::GetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                                         StrandChannelName* result) const {
    const auto& channels = ChannelInformationOf(*this, type);
    // The whole range is checked before the first name is copied, so a failed call leaves `result`
    // untouched.
    if (!IsRangeInside(firstChannel, count, channels.size())) return false;
    for (int i = 0; i < count; ++i) result[i] = channels[firstChannel + i].GetName();
    return true;
}

bool CommonHairSA::SetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                                         const StrandChannelName* names) {
    auto& channels = ChannelInformationOf(*this, type);
    if (!IsRangeInside(firstChannel, count, channels.size())) return false;
    for (int i = 0; i < count; ++i) channels[firstChannel + i].SetName(names[i]);
    return true;
}

bool CommonHairSA::GetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                                        float* result) const {
    const std::int64_t offset = GetChannelOffset(type, channelIndex, firstElement);
    return ReadRange(ChannelDataOf(*this, type).Read(), offset, count, result);
}

bool CommonHairSA::SetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                                        const float* values) {
    return WriteRange(ChannelDataOf(*this, type), GetChannelOffset(type, channelIndex, firstElement), count, values);
}

const float* CommonHairSA::GetStrandChannelDataRaw(StrandDataType type, int channelIndex, int element) const {
    const Core::Array<float>& data = ChannelDataOf(*this, type).Read();
    const std::int64_t offset = GetChannelOffset(type, channelIndex, element);
    // The offset just past the last value is allowed and gives an end pointer, which must not be
    // read: with 200 values, 200 gives that pointer and 201 gives null.
    return offset >= 0 && offset <= std::ssize(data) ? data.data() + offset : nullptr;
}

Span<const float> CommonHairSA::ReadStrandChannel(StrandDataType type, int channelIndex) const {
    const Core::Array<float>& data = ChannelDataOf(*this, type).Read();
    const std::int64_t offset = GetChannelOffset(type, channelIndex, 0);
    const int count = GetElementCount(type);
    // Checked against the stored data and not the channel count, so a channel whose values are not
    // all there yet reads as empty instead of running past the array.
    if (count == 0 || !IsRangeInside(offset, count, data.size())) return {};
    return {data.data() + offset, count};
}

Span<float> CommonHairSA::WriteStrandChannel(StrandDataType type, int channelIndex) {
    // Takes the length from the reading side first, so that a channel that does not exist returns
    // before `Write`, which may have to copy an array shared with another hair.
    const int count = ReadStrandChannel(type, channelIndex).size();
    if (count == 0) return {};
    return {ChannelDataOf(*this, type).Write().data() + GetChannelOffset(type, channelIndex, 0), count};
}

bool CommonHairSA::DeleteStrandChannels(StrandDataType type, const int* channelIndices, int count) {
    if (type != PerStrand && type != PerVertex) QV_THROW(Logic, nullptr);
    // Deleting nothing succeeds and a negative count fails. Both must leave here, since the
    // minimum and maximum below need at least one index.
    if (count <= 0) return count == 0;
    const Span<const int> doomed(channelIndices, count);
    auto& channels = ChannelInformationOf(*this, type);
    // All indices are checked before anything changes, so one bad index leaves every channel as it
    // was.
    if (std::ranges::min(doomed) < 0 || std::ranges::max(doomed) >= std::ssize(channels)) return false;

    std::vector<StrandChannelInformation> keptChannels;
    Core::Array<float> keptData;
    for (int channel = 0; channel < std::ssize(channels); ++channel) {
        // Asks of each channel whether it is listed, so the indices may come in any order and
        // repeat: of 4 channels, deleting {2, 0, 2} keeps 1 and 3, which become 0 and 1.
        if (std::ranges::find(doomed, channel) != doomed.end()) continue;
        const Span<const float> values = ReadStrandChannel(type, channel);
        keptChannels.push_back(channels[channel]);
        keptData.insert(keptData.end(), values.begin(), values.end());
    }
    // Replaced only after the loop, which reads the old list and the old data by their old
    // indices. Both must change together, as a channel's place in the list is also its place in
    // the data.
    channels = std::move(keptChannels);
    ChannelDataOf(*this, type).Replace(std::move(keptData));
    return true;
}

}  // namespace Quorvel::Plumara
