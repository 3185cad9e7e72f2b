#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Turns the strands that reach it, render hair or any others, into guides, one a strand, so that operators that shape
/// guides can follow. It starts no stack: the cache comes from the operators above it.
class GuidesFromHairModifier : public ShapingModifier {
public:
    GuidesFromHairModifier() : ShapingModifier(Table()) {}

    /// Every strand that reaches it is a guide of the hair that Hair from Guides grows after it: hair grown from the
    /// guides of a share would be other hair than a render's.
    bool NeedsEveryStrand() const override;

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterGuidesFromHairModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
