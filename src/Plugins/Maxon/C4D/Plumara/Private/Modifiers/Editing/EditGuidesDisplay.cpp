// What the strand display of the edit-guides modifier shows: the editing state of its guides.

#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plumara/Private/Strands/RandomRealArray.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::StrandChannelType;

namespace {

/// One colour for each of 100 groups; higher groups repeat them.
const Quorvel::Plumara::RandomRealArray& GetGroupColors() {
    // Built on first use and kept, so a group has the same colour in each modifier and on each
    // redraw.
    static const Quorvel::Plumara::RandomRealArray colors(RandomGeneratorContext(ProjectId::Host, AlgorithmId{1}, 0, 1),
                                                          100, 3);
    return colors;
}

}  // namespace

// In brush mode with the paint brush this holds whatever channel is chosen; otherwise the current
// channel must be an editable one.
bool EditGuidesModifier::DisplayChannelColors() const {
    return IsStrandChannelEditable(GetCurrentStrandChannel()) ||
           (GetInt(EditingMode) == 3 && GetInt(BrushType) == PaintBrush);
}

void EditGuidesModifier::SetCurrentChannelIndex(StrandChannelType type, int index) {
    Get()->SetParameter(DescID(CurrentChannel), GetStrandChannelAttributeValue(type, index), DESCFLAGS_SET::NONE);
    EventAdd();
}

bool EditGuidesModifier::IsUsingElasticCompatibleBrush(const BaseList2D* node) {
    const int type = node->GetDataInstance()->GetInt32(BrushType);
    return type == CombBrush || type == RotateBrush || type == ScaleBrush || type == GrabBrush;
}

bool EditGuidesModifier::DisplayStrandGroupsColors() const {
    return GetBool(ShowGroupColors) && GetBool(UseStrandGroups);
}

// The flags add up by mode and selection. In mode 2 with the object selected and nothing hidden,
// the result is strands, selection, influence, control points and editing. `HideOwnDisplay` takes
// away only the first block, so vertices, channel colours and the editing flag can still be drawn.
int EditGuidesModifier::GetHairDrawFlags() {
    const int mode = GetInt(EditingMode);
    const bool selected = IsSelected(GetObject());
    int flags = 0;
    if (!GetBool(HideOwnDisplay)) {
        flags |= DrawStrands;
        if (selected) flags |= DrawSelection;
        if (mode == 2) flags |= DrawInfluence | DrawControlPoints;
        if (mode == 1) flags |= DrawSelectedRoots;
    }
    if (GetBool(ShowExtraDisplay)) flags |= DrawVertices;
    if (DisplayChannelColors()) flags |= DrawChannel;
    if (mode != 0 && selected) flags |= DrawEditing;
    return flags;
}

double EditGuidesModifier::GetStrandWidth() const {
    return OutputHoldsGuides() ? Get()->GetDataInstance()->GetFloat(StrandDisplayWidth) : 1.0;
}

// Fills one group per strand and a colour table indexed by group. When group colours are off or
// there is no output, `groups` is empty and the result is false, so the caller must not rely on
// the colours then.
bool EditGuidesModifier::GetCustomStrandColors(std::vector<int>& groups, std::vector<Vector32>& colors) {
    GeData holder;
    const HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    const int count = DisplayStrandGroupsColors() && output ? output->GetHair().GetStrandCount() : 0;
    groups.assign(count, -1);
    colors.clear();
    if (count == 0 || !output->GetHair().GetStrandGroups(0, count, groups.data())) return false;
    const auto& table = GetGroupColors();
    for (const int group : groups) {
        // The table grows until the group is a valid index: for groups 2, 0 and -1, the first adds
        // colours 0, 1 and 2, and the others add none. A strand with a negative group therefore
        // has no entry in the table.
        while (group >= static_cast<int>(colors.size())) {
            const int k = static_cast<int>(colors.size());
            colors.emplace_back(table.GetNumber(k, 0, true), table.GetNumber(k, 1, true), table.GetNumber(k, 2, true));
        }
    }
    return true;
}

// False means that there is no output or that the chosen channel lies past the last one. Hair
// without strands gives true with no values. `perVertex` tells the caller whether `values` runs
// over vertices or over strands.
bool EditGuidesModifier::GetCurrentChannelData(std::vector<float>& values, bool& perVertex) {
    perVertex = false;
    values.clear();
    GeData holder;
    const HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) return false;
    const Hair& hair = output->GetHair();
    const int strandCount = hair.GetStrandCount();
    if (strandCount == 0) return true;
    const StrandChannel channel = GetCurrentStrandChannel();
    if (channel.type == StrandChannelType::PerVertex) {
        if (channel.index >= static_cast<int>(hair.GetStrandChannelCount(IHair::PerVertex))) return false;
        values.resize(hair.GetVertexCount());
        hair.GetStrandChannelData(IHair::PerVertex, channel.index, 0, static_cast<int>(values.size()), values.data());
        perVertex = true;
    } else if (channel.type == StrandChannelType::PerStrand) {
        if (channel.index >= static_cast<int>(hair.GetStrandChannelCount(IHair::PerStrand))) return false;
        values.resize(strandCount);
        if (channel.index == 0) {
            // The first per-strand channel shows the selection.
            const HairSelectionStatus status(hair, true, false, false);
            for (int i = 0; i < strandCount; ++i) values[i] = status.IsSelected(i) ? 1.0f : 0.0f;
        } else {
            hair.GetStrandChannelData(IHair::PerStrand, channel.index, 0, strandCount, values.data());
        }
    }
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
