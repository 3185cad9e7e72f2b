#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"

#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int NoChannel = 0;

/// The values of one kind of channel: its heading, then one for each channel.
struct ChannelKind {
    static constexpr int Capacity = 998;

    StrandChannelType type;
    IHair::StrandDataType dataType;
    int headingValue;
    const char* heading;

    constexpr int GetValue(int index) const { return headingValue + 1 + index; }
};

constexpr ChannelKind ChannelKinds[] = {
    {StrandChannelType::PerStrand, IHair::PerStrand, 1, "--- Per-Strand ---"},
    {StrandChannelType::PerVertex, IHair::PerVertex, 1001, "--- Per-Vertex ---"},
};

BaseContainer GetUvChannelItems(const GeListNode* node, int plugId) {
    GeData holder;
    const Hair* hair = GetNodeHair(node, plugId, holder);
    const TriangleMeshAccess* mesh = hair ? hair->GetDistributionMesh() : nullptr;
    BaseContainer items;
    items.SetString(0, "Default");
    for (int channel = 0; mesh && channel < mesh->GetTextureChannelCount(); ++channel)
        items.SetString(channel, mesh->GetTextureCoordinateName(channel));
    return items;
}

void MakeDropDown(BaseContainer& settings, BaseContainer items) {
    settings.SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_CYCLE);
    settings.SetContainer(DESC_CYCLE, std::move(items));
}

}  // namespace

StrandChannel GetStrandChannel(int value) {
    for (const ChannelKind& kind : ChannelKinds)
        if (value >= kind.GetValue(0) && value < kind.GetValue(ChannelKind::Capacity))
            return {kind.type, value - kind.GetValue(0)};
    return {};
}

int GetStrandChannelAttributeValue(StrandChannelType type, int index) {
    for (const ChannelKind& kind : ChannelKinds)
        if (kind.type == type) return kind.GetValue(index);
    return NoChannel;
}

bool IsStrandChannelEditable(const StrandChannel& channel) {
    if (channel.type == StrandChannelType::PerStrand) return channel.index > 0;
    return channel.type == StrandChannelType::PerVertex && channel.index >= 0;
}

std::vector<std::string> GetStrandChannelNames(const IHair& hair, IHair::StrandDataType type) {
    std::vector<std::string> names;
    for (const auto& name : hair.GetStrandChannelNames(type)) names.push_back(ToString(name.View()));
    return names;
}

std::map<int, std::string> GetStrandChannelMap(const IHair& hair, bool includeHeaders) {
    std::map<int, std::string> labels;
    for (const ChannelKind& kind : ChannelKinds) {
        const std::vector<std::string> names = GetStrandChannelNames(hair, kind.dataType);
        if (includeHeaders || !names.empty()) labels.emplace(kind.headingValue, kind.heading);
        for (int index = 0; index < std::ssize(names); ++index) labels.emplace(kind.GetValue(index), names[index]);
    }
    return labels;
}

BaseContainer GetStrandChannelItemsDescription(const GeListNode* node, int plugId) {
    BaseContainer items;
    items.SetString(NoChannel, "None");
    GeData holder;
    if (const Hair* hair = GetNodeHair(node, plugId, holder))
        for (const auto& [value, label] : GetStrandChannelMap(*hair, false)) items.SetString(value, label);
    return items;
}

void FillStrandChannelDescription(const GeListNode* node, Description* description, int plugId, int cycleParameterId) {
    if (BaseContainer* settings = GetWantedSettings(description, cycleParameterId))
        MakeDropDown(*settings, GetStrandChannelItemsDescription(node, plugId));
}

void FillUvChannelDescription(const GeListNode* node, Description* description, int plugId, int cycleParameterId) {
    if (BaseContainer* settings = GetWantedSettings(description, cycleParameterId))
        MakeDropDown(*settings, GetUvChannelItems(node, plugId));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
