#pragma once

#include <optional>

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Motion/AdoptExternalGuides.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Makes the strands follow the guides of another hair object, with the engine's `AdoptExternalGuides`: they are
/// bound once to the reference guides, their rest, and every evaluation moves them as the control guides have moved.
///
/// The bindings outlive evaluations until a setting that they depend on changes, or the hair object invalidates the
/// modifier.
class AdoptExternalGuidesModifier : public ShapingModifier {
public:
    enum Parameter {
        /// Kept for the scenes that store it; the engine acts on every strand.
        StrandGroup = 2001,
        /// Kept with the scene; the engine has no use for it.
        Label = 2002,
        Amount = 2003,
        ControlPoint = 2004,
        /// Hair objects; an operator dropped here stands for its hair object.
        ControlHair = 2005,
        ReferenceHair = 2006,
        MatchByDistance = 2007,
    };

    /// The invalidation level of the settings that the bindings depend on.
    static constexpr int Bindings = Row::Output + 1;

    AdoptExternalGuidesModifier() : ShapingModifier(Table()) {}

    /// Drops the bindings as well, whatever the flags.
    void InvalidateOperator(int flags) override;
    void InvalidateBinding();

protected:
    void Invalidate(int level) override;
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    /// Prints that the strands could not follow, and gives false.
    bool ReportBindingFailure();

    /// Made at the first evaluation that has both guides; it holds the bindings.
    std::optional<Quorvel::Plumara::AdoptExternalGuides> adopter_;
    bool bindingValid_ = false;
};

bool RegisterAdoptExternalGuidesModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
