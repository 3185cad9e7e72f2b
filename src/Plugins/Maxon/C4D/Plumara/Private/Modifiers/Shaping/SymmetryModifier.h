#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Hair/NewStrandIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Mirrors strands across a plane through the hair object's origin.
class SymmetryModifier : public ShapingModifier {
public:
    enum Parameter {
        UseIgnoreDistance = 2100,
        IgnoreDistance = 2101,
        ReGround = 2102,
        Axis = 2103,
        // The values of `Axis`.
        AxisX = 2104,
        AxisY = 2105,
        AxisZ = 2106,
        StrandGroupPattern = 2107,
    };

    SymmetryModifier() : ShapingModifier(Table()) {}

    /// The mirrored strands follow every strand of the input.
    bool PlacesShareApartFromRender() const override { return true; }

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
    /// Whether every strand that a share lacks has an image, so that the share knows their ids: where neither groups
    /// nor the distance from the mirror leave strands out.
    bool CountsImagesOfAbsentStrands() const;

    /// The ids of a share's images, kept while the strands that they come from stay.
    Quorvel::Plumara::NewStrandIdCache imageIds_;
};

bool RegisterSymmetryModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
