#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Plumara/Private/GuidesBase.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Hair that can be edited and that other hair is grown from, with the settings by which it is drawn.
class Guides : public Plugins::Plumara::GuidesBase<Hair> {
public:
    /// The root channel that new guides have, "Selection".
    static constexpr unsigned SelectionChannel = 0;

    /// The channel whose values colour the guides.
    struct DisplayedChannel {
        Quorvel::Plumara::StrandChannelType type = Quorvel::Plumara::StrandChannelType::None;
        int index = 0;
        int component = 1;
    };

    /// No strands yet; topology, transforms, surface dependency and the vertex lookup table are on.
    Guides();

    IHair* Instantiate() const override { return new Guides; }

    /// With the channels of other guides come their display settings, except the thickness.
    void CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry = true, bool copyTopology = true,
                              bool copySelection = true, bool copyChannels = true) override;
    void DeleteStrands__deprecated(const std::vector<bool>& selection) override;

    // Vertex data

    unsigned GetVertexDataCount() const override { return guides_GetVertexDataCount(); }
    void SetVertexDataCount(unsigned count, bool keep = true) override { guides_SetVertexDataCount(count, keep); }
    void DeleteVertexChannels(const std::vector<bool>& selection) override;
    const wchar_t* GetVertexChanName(unsigned channelIndex) const override;
    void SetVertexChanName(unsigned channelIndex, const wchar_t* name) override {
        guides_SetVertexChanName(channelIndex, name);
    }
    float GetVertexData(unsigned channelIndex, unsigned vertexIndex) const override;
    float GetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex) const override;
    const float* GetVertexData__deprecated(unsigned channelIndex) const override;
    void SetVertexData(unsigned channelIndex, unsigned vertexIndex, float value) override;
    void SetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex, float value) override;
    void SetAllVertexData(unsigned channelIndex, float value) override;

    // Root data

    unsigned GetRootDataCount() const override { return guides_GetRootDataCount(); }
    void SetRootDataCount(unsigned count, bool keep = true) override;
    /// Whether there is such a root channel.
    bool CheckValidChannelIndex(unsigned channelIndex) const { return channelIndex < GetRootDataCount(); }
    void DeleteRootChannels(const std::vector<bool>& selection) override;
    const wchar_t* GetRootChannelName(unsigned channelIndex) const override;
    void SetRootChannelName(unsigned channelIndex, const wchar_t* name) override {
        guides_SetRootChannelName(channelIndex, name);
    }
    float GetRootData(unsigned channelIndex, unsigned strandIndex) const override;
    const float* GetRootData__deprecated() const override;
    void SetRootData(unsigned channelIndex, unsigned strandIndex, float value) override;
    void NotifyRootDataUpdated() override {}
    float GetStrandSelectionWeight(unsigned strandIndex) const override {
        return GetRootData(SelectionChannel, strandIndex);
    }
    void SetStrandSelectionWeight(unsigned strandIndex, float weight) override {
        SetRootData(SelectionChannel, strandIndex, weight);
    }

    // Display

    const DisplayedChannel& GetDisplayedChannel() const { return displayedChannel_; }
    void SetDisplayedChannel(Quorvel::Plumara::StrandChannelType type, int index, int component) {
        displayedChannel_ = {type, index, component};
    }
    bool GetDisplayChannelGroups() const { return displayChannelGroups_; }
    void SetDisplayChannelGroups(bool display) { displayChannelGroups_ = display; }
    float GetGuidesThickness() const { return guidesThickness_; }
    void SetGuidesThickness(float thickness) { guidesThickness_ = thickness; }

private:
    DisplayedChannel displayedChannel_;
    bool displayChannelGroups_ = false;
    float guidesThickness_ = 1;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
