#pragma once

#include <vector>

#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plumara {

class IHair;

/// The id by which a strand is selected: its strand id when the hair has ids, else its index.
StrandId GetSelectionId(const IHair& hair, int strandIndex);

/// The indices of the selected strands, ascending and each once. Ids that name no strand are left out.
std::vector<int> GetSelectedStrandIndices(const IHair& hair);

/// The same, or every strand when none or all are selected.
std::vector<int> GetSelectedOrAllStrandIndices(const IHair& hair);

}  // namespace Quorvel::Plumara
