#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Replaces strands by tufts of varied copies, with the engine's `Multiplier`. The viewport shows a share of the
/// copies.
class MultiplierModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2100,
        Seed = 2101,
        Probability = 2102,
        ProbabilityMap = 2103,
        /// The five switches beside the maps are kept for the scenes that store them; nothing reads them.
        ProbabilityMapSwitch = 2104,
        ProbabilityChannel = 2105,
        Copies = 2106,
        CopiesViewPercent = 2107,
        CopiesMap = 2108,
        CopiesMapSwitch = 2109,
        CopiesChannel = 2110,
        SpreadRamp = 2111,
        SpreadMap = 2112,
        SpreadMapSwitch = 2113,
        SpreadChannel = 2114,
        SpreadRoot = 2115,
        SpreadTip = 2116,
        FluffRamp = 2117,
        FluffMap = 2118,
        FluffMapSwitch = 2119,
        FluffChannel = 2120,
        FluffRoot = 2121,
        FluffTip = 2122,
        ShiftRamp = 2123,
        ShiftMap = 2124,
        ShiftMapSwitch = 2125,
        ShiftChannel = 2126,
        ShiftRoot = 2127,
        ShiftTip = 2128,
        Twist = 2129,
        PreserveStrandLengths = 2130,
        PreserveOriginalStrand = 2131,
        GroundGeneratedStrands = 2132,
        ResultStrandGroup = 2133,
        TwistRamp = 2134,
    };

    MultiplierModifier() : ShapingModifier(Table()) {}

    /// The copies follow every strand of the input.
    bool PlacesShareApartFromRender() const override { return true; }

    /// How many copies a strand gets: the value of `Copies`, or in the viewport its share of at least one.
    static int GetCopyCount(int copies, int viewPercent, bool isUsingRenderCount);

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
    /// Names the copies that the viewport's share leaves out, in hair that holds every copy for an operator below.
    void LeaveOutOfShare(Quorvel::Plumara::Multiplier& multiplier, const Evaluation& evaluation) const;

    /// The ids of the viewport's copies, kept while the strands that they come from stay.
    Quorvel::Plumara::NewStrandIdCache copyIds_;
    /// Which of the strands that the share lacks are multiplied, kept while only the number of copies changes.
    Quorvel::Plumara::Multiplier::AbsentDraws absentDraws_;
};

bool RegisterMultiplierModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
