#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {
class IGuidesEditor;
class IHair;
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara::Brushes {

class Parameters;

/// A brush that someone else supplies, such as a user's script: it is handed the strands under the brush, the drag
/// direction in the guides' object space and a strength.
class IBrush {
public:
    virtual ~IBrush() = default;

    /// Edits one strand of `hair` by the weights of its points. False when the brush did nothing.
    virtual bool ApplyToStrand(IHair& hair, int strandIndex, const Parameters& parameters, const Vector3f& direction,
                               float strength, Span<const float> weights) = 0;

    /// Edits the listed strands of the editor's guides. False when the brush did nothing.
    virtual bool ApplyToStrandList(IGuidesEditor& editor, const Parameters& parameters, const Vector3f& direction,
                                   float strength, Span<const int> strandIndices) = 0;
};

}  // namespace Quorvel::Plumara::Brushes
