#pragma once

// The integer parameters with which the artist picks a strand channel or a UV channel, and their drop-down lists.
// The value of a UV channel is its index.

#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Values/BaseContainer.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::IHair;
using Quorvel::Plumara::StrandChannel;
using Quorvel::Plumara::StrandChannelType;

/// The channel that a parameter's value stands for; none for "None", a heading and any unknown value.
StrandChannel GetStrandChannel(int value);
/// The value that stands for a channel; 0 for what is neither per strand nor per vertex.
int GetStrandChannelAttributeValue(StrandChannelType type, int index);

/// False for the first per-strand channel, which is the selection.
bool IsStrandChannelEditable(const StrandChannel& channel);

std::vector<std::string> GetStrandChannelNames(const IHair& hair, IHair::StrandDataType type);
/// The label of each value. A kind of which the hair has no channels gets its heading only with `includeHeaders`.
std::map<int, std::string> GetStrandChannelMap(const IHair& hair, bool includeHeaders);
/// "None", then the channels of the strands in one of the node's plugs.
BaseContainer GetStrandChannelItemsDescription(const GeListNode* node, int plugId);

// For `GetDDescription`: make a parameter a drop-down list of what the strands in a plug have.
void FillStrandChannelDescription(const GeListNode* node, Description* description, int plugId, int cycleParameterId);
void FillUvChannelDescription(const GeListNode* node, Description* description, int plugId, int cycleParameterId);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
