#pragma once

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Makes `output`, which must be another hair, one whose strand i is a copy of strand `sources[i]` with all its
/// components. A strand that grows on another goes with that one's first copy, and loses its root if there is none.
/// Ids and the sets of ids are left for the caller to set.
void RepeatStrands(const IHair& input, Span<const int> sources, IHair& output);

/// Makes `output`, which must be another hair, a copy in which strand i has `pointCounts[i]` points. Each point takes
/// its position and its other values from the input point at or before its place along the strand.
/// Without `storeTopology` the counts must all be equal.
void ChangePointCounts(const IHair& input, Span<const int> pointCounts, bool storeTopology, IHair& output);

}  // namespace Quorvel::Plumara
