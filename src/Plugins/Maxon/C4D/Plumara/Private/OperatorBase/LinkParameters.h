#pragma once

#include "Platform/Host/Forward.h"

// Tidying what the artist drops on an operator's links and lists. `value` is the value that was just set.
namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Replaces each operator in a list by its hair object, and keeps the node's own hair object out unless it is allowed.
/// Stores the list if that changed it, and gives the number of entries that were removed.
int ReplacePlumaraModifiersForHairObjectOnInExList(GeListNode* node, const BaseDocument* doc, const GeData& value,
                                                   int listParameterId, bool allowOwnHair);
/// The same for a link; true when it stored another one.
bool ReplacePlumaraModifiersForHairObjectOnBaseLink(GeListNode* node, const BaseDocument* doc, const GeData& value,
                                                    int linkParameterId, bool allowOwnHair);

/// Makes the target of a link the first entry of the node's list.
void CopyBaseLinkToInExcludeList(GeListNode* node, const GeData& value, int listParameterId);
/// Points the node's link at the first entry of a list that is switched on, or at nothing.
void CopyInExcludeListToBaseLink(GeListNode* node, const GeData& value, int linkParameterId);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
