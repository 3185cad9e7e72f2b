/*
 * Maps the guides interface onto the strand channels of the hair: vertex data are the PerVertex
 * channels, root data the PerStrand ones. Names and single values pass through the helpers at the
 * top, which answer a bad element or an unknown channel name with a neutral value. Root counts and
 * values are also handed to GuidesBase, and operations that copy or delete strand data invalidate
 * the per-strand hash afterwards.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"

#include <utility>

#include "NativeTools/Log.h"
#include "Plugins/ElementSelection.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Empty for an unknown channel. Each thread has one buffer for each type.
template <IHair::StrandDataType Type>
const wchar_t* GetChannelName(const IHair& hair, unsigned channelIndex) {
    // The returned pointer leads into this buffer, so the next call for the same type on the same
    // thread overwrites the name; a caller that needs it longer has to copy it. A failed lookup
    // clears the buffer, or the name of an earlier call would come back.
    thread_local Quorvel::Plumara::StrandChannelName name;
    if (!hair.GetStrandChannelNames(Type, static_cast<int>(channelIndex), 1, &name)) name = {};
    return name.characters;
}

/// The indices below `count` whose flag is set.
std::vector<int> GetSelectedIndices(const std::vector<bool>& selection, int count) {
    std::vector<int> indices;
    GetIndicesFromSelection(selection, indices);
    // The selection may have more flags than there are elements. With flags 1 and 4 set and a
    // count of 3, just 1 remains.
    std::erase_if(indices, [&](int index) { return index >= count; });
    return indices;
}

// Channels lie back to back, so an unchecked element would reach into the next one.

float ReadChannel(const IHair& hair, IHair::StrandDataType type, unsigned channelIndex, unsigned element) {
    const Span<const float> values = hair.ReadStrandChannel(type, static_cast<int>(channelIndex));
    // std::cmp_less compares the values themselves, whatever the signedness of the two sides. An
    // element beyond the channel reads as 0.
    return std::cmp_less(element, values.size()) ? values[element] : 0;
}

void WriteChannel(IHair& hair, IHair::StrandDataType type, unsigned channelIndex, unsigned element, float value) {
    const Span<float> values = hair.WriteStrandChannel(type, static_cast<int>(channelIndex));
    // A write beyond the end of the channel is dropped without a message.
    if (std::cmp_less(element, values.size())) values[element] = value;
}

}  // namespace

Guides::Guides() {
    UsesStrandTopology(true);
    UsesPerStrandTransformations(true);
    KeepsSurfaceDependency(true);
    UsesVertexLookupTable(true);
    // The channel has to exist before the next line can name it. Selection weights are read from
    // it and written to it.
    guides_SetRootDataCount(1);
    guides_SetRootChannelName(SelectionChannel, L"Selection");
}

void Guides::CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry, bool copyTopology,
                                  bool copySelection, bool copyChannels) {
    // The cast gives null for hair that is not guides. Such a source has no display settings, so
    // those of this object stay.
    if (const auto* other = dynamic_cast<const Guides*>(&source); other && copyChannels) {
        displayedChannel_ = other->displayedChannel_;
        displayChannelGroups_ = other->displayChannelGroups_;
    }
    Hair::CopyFrom__deprecated(source, copyGeometry, copyTopology, copySelection, copyChannels);
    InvalidatePerStrandDataHash();
}

void Guides::DeleteStrands__deprecated(const std::vector<bool>& selection) {
    DeleteStrandsByIndices(GetSelectedIndices(selection, GetStrandCount()));
    InvalidatePerStrandDataHash();
}

void Guides::DeleteVertexChannels(const std::vector<bool>&) {
    QV_LOG_ERROR("!!! DeleteVertexChannels is not implemented");
}

const wchar_t* Guides::GetVertexChanName(unsigned channelIndex) const {
    return GetChannelName<PerVertex>(*this, channelIndex);
}

float Guides::GetVertexData(unsigned channelIndex, unsigned vertexIndex) const {
    return ReadChannel(*this, PerVertex, channelIndex, vertexIndex);
}

float Guides::GetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex) const {
    // The strand index is needed to find the vertex, so it is checked before the lookup. The
    // resulting vertex index is checked against the channel in ReadChannel.
    if (!QV_VERIFY_AS(std::cmp_less(strandIndex, GetStrandCount()), "int( r ) < GetStrandCount()")) return 0;
    return GetVertexData(channelIndex, GetStrandPointVertexIndex(strandIndex, pointIndex));
}

const float* Guides::GetVertexData__deprecated(unsigned) const {
    QV_THROW(Logic, nullptr);
}

void Guides::SetVertexData(unsigned channelIndex, unsigned vertexIndex, float value) {
    WriteChannel(*this, PerVertex, channelIndex, vertexIndex, value);
}

void Guides::SetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex, float value) {
    SetVertexData(channelIndex, GetStrandPointVertexIndex(strandIndex, pointIndex), value);
}

void Guides::SetAllVertexData(unsigned channelIndex, float value) {
    const unsigned vertexDataCount = GetVertexDataCount();
    if (!QV_VERIFY(channelIndex < vertexDataCount)) return;
    SetStrandChannelAllData(PerVertex, static_cast<int>(channelIndex), 1, value);
}

void Guides::SetRootDataCount(unsigned count, bool keep) {
    // Resizes the strand channels first, then passes the same count to the base class.
    guides_SetRootDataCount(count, keep);
    GuidesBase::SetRootDataCount(count, keep);
}

void Guides::DeleteRootChannels(const std::vector<bool>& selection) {
    const std::vector<int> channels = GetSelectedIndices(selection, GetStrandChannelCount(PerStrand));
    DeleteStrandChannels(PerStrand, channels.data(), static_cast<int>(channels.size()));
    InvalidatePerStrandDataHash();
}

const wchar_t* Guides::GetRootChannelName(unsigned channelIndex) const {
    return GetChannelName<PerStrand>(*this, channelIndex);
}

float Guides::GetRootData(unsigned channelIndex, unsigned strandIndex) const {
    return ReadChannel(*this, PerStrand, channelIndex, strandIndex);
}

const float* Guides::GetRootData__deprecated() const {
    QV_THROW(Logic, nullptr);
}

// Selection weights are set through here too. The value goes to the strand channel and then to the
// base class, so a write that bypasses this method reaches just one of them.
void Guides::SetRootData(unsigned channelIndex, unsigned strandIndex, float value) {
    WriteChannel(*this, PerStrand, channelIndex, strandIndex, value);
    GuidesBase::SetRootData(channelIndex, strandIndex, value);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
