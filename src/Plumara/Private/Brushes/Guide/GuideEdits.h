#pragma once

#include <set>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Brushes/ModifierButtons.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/StrandId.h"

/// What the select, cut, revert and paint brushes do to one strand or one selection. Weights are one a point.
namespace Quorvel::Plumara::Brushes::GuideEdits {

/// Shortens a strand to where its first weighted segment is crossed: the weight is the share of that segment, from
/// its far end, that is cut away. The root stays, the point count too, and the points spread evenly up to the cut.
/// False, with nothing changed, for fewer than two points or no weighted point past the root.
bool CutStrand(Span<Vector3f> points, Span<const float> weights);

/// Blends each point towards the reference point by its weight times `strength`, root included.
void RevertStrand(Span<Vector3f> points, Span<const Vector3f> reference, Span<const float> weights, float strength);

/// The buttons that the select brush answers to.
struct SelectButtons {
    ModifierButtons add = Control;
    ModifierButtons remove = Alternate;
};

/// The selection after a select step: added to with the add buttons, taken from with the remove buttons, replaced
/// with none or Shift alone, and emptied with any other combination.
std::set<StrandId> ComposeSelection(const std::set<StrandId>& selected, Span<const StrandId> affected,
                                    ModifierButtons buttons, const SelectButtons& selectButtons);

/// One component of a per-strand channel after a paint step of `amount`.
float PaintStrandValue(float value, float amount, bool additive, float paintValue);

/// One component of a per-vertex channel after a paint step of the vertex's weight times `amount`.
float PaintVertexValue(float value, float weightedAmount, bool additive, float paintValue);

/// Where a channel shown as positions ends: just past the last weighted point of the unbroken run from the root, as a
/// share of the strand.
float GetPaintedPosition(Span<const float> weights);

}  // namespace Quorvel::Plumara::Brushes::GuideEdits
