#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Turns the strands that reach it, render hair or any others, into guides, one a strand, so that operators that shape
/// guides can follow. It starts no stack: the cache comes from the operators above it.
class GuidesFromHairModifier : public ShapingModifier {
public:
    GuidesFromHairModifier() : ShapingModifier(Table()) {}

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterGuidesFromHairModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
