#pragma once

#include <bitset>

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Grows side strands along the strands that reach it, with the engine's `Propagator`.
///
/// Each side can differ from the others in twist, fanning, length and their ramps. The override controls show the
/// selected side: its own settings, or the global ones while it has none. Editing a control gives the side settings
/// of its own, which the operator keeps between computes and the node stores in array parameters for the scene. A
/// new, copied or loaded node, and one whose render starts, reads those arrays back before it shows or changes a side.
class PropagationModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroup = 2001,
        StrandGroupPattern = 2002,
        RandomSeed = 2003,
        /// "Uniform", "Random" or "Vertex".
        GenerationMethod = 2004,
        Count = 2005,
        VerticesPerRoot = 2006,
        CountPerStrand = 2007,
        LowRange = 2008,
        HighRange = 2009,
        LengthRelativeToBaseStrand = 2010,
        FaceSurface = 2011,
        SideCount = 2012,
        /// The side that the override controls show, from 1 to the side count.
        SelectedSide = 2013,
        ResultStrandGroup = 2014,
        Twist = 2015,
        TwistRandomness = 2016,
        TwistRamp = 2017,
        Fanning = 2018,
        FanningRandomness = 2019,
        FanningRamp = 2020,
        Length = 2021,
        LengthRandomness = 2022,
        LengthRamp = 2023,
        DistributionRamp = 2024,
        DistributionChannel = 2025,
        DistributionMap = 2026,
        /// Seeds the side strands' ids; a new modifier gets one of its own at its first compute.
        OperatorId = 2027,

        // The override controls of the selected side.
        SideTwist = 2100,
        SideTwistRandomness = 2101,
        SideTwistRamp = 2102,
        SideFanning = 2103,
        SideFanningRandomness = 2104,
        SideFanningRamp = 2105,
        SideLength = 2106,
        SideLengthRandomness = 2107,
        SideLengthRamp = 2108,
        SideDistributionRamp = 2109,

        // The settings of all sides, as arrays that the modifier writes.
        SideIndices = 2200,
        SideTwists = 2201,
        SideTwistsRandomness = 2202,
        SideFannings = 2204,
        SideFanningsRandomness = 2205,
        SideLengths = 2207,
        SideLengthsRandomness = 2208,
        SideTwistKnotCounts = 2211,
        SideTwistKnotPositions = 2212,
        SideTwistKnotValues = 2213,
        SideTwistKnotInterpolations = 2214,
        SideFanningKnotCounts = 2215,
        SideFanningKnotPositions = 2216,
        SideFanningKnotValues = 2217,
        SideFanningKnotInterpolations = 2218,
        SideLengthKnotCounts = 2219,
        SideLengthKnotPositions = 2220,
        SideLengthKnotValues = 2221,
        SideLengthKnotInterpolations = 2222,
        SideDistributionKnotCounts = 2223,
        SideDistributionKnotPositions = 2224,
        SideDistributionKnotValues = 2225,
        SideDistributionKnotInterpolations = 2226,

        UniformRandomness = 2227,
        AddRootPositionChannel = 2228,
        /// "None", "InheritFromBaseStrand" or "FlatMap".
        TextureMapping = 2229,

        /// Drops the selected side's own settings.
        ResetSide = 3001,
    };

    PropagationModifier();

    /// Also finds the roots again.
    void InvalidateOperator(int flags) override;
    /// The override controls show and edit the selected side, whose settings the side arrays keep.
    bool IsShaping(int id) const override;
    /// A count spread over the strands that reach it, not given to each, gives each a share that depends on how many
    /// of them grow.
    bool NeedsEveryStrand() const override;
    /// The side that a candidate takes and the draws that accept it and jitter its place run on over the base strands.
    bool ReadsStrandPlaces() const override;
    /// The side strands follow every base strand.
    bool PlacesShareApartFromRender() const override { return true; }

    // The host's callbacks

    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    /// The side selector goes up to the side count.
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;

protected:
    bool Apply(const Evaluation& evaluation) override;
    void Invalidate(int level) override;

private:
    /// Whether a distribution ramp, channel or map may refuse a candidate, which the acceptance draws then decide.
    bool MayRefuseCandidates() const;
    /// Whether a share knows how many side strands each strand that it lacks gets: not at vertices, whose count is
    /// the strand's, nor where groups choose the strands or a draw can turn a candidate away.
    bool CountsSideStrandsOfAbsentStrands() const;
    static const ModifierTable& Table();

    void OnParameterSet(int id);
    /// Reads the settings of all sides from the arrays, unless the operator has them already. False when it had.
    bool LoadSidesIfPending();
    /// Writes the settings of all sides into the arrays.
    void SaveDataToAttributes();
    /// Gives a side the values of the controls that the artist has edited since they were last taken.
    void TakeEditedControls(int side);
    /// Shows the selected side's settings in the override controls.
    void UpdateOverrideControls();
    void ResetStrandSide();

    Quorvel::Plumara::Propagator propagator_;
    /// The override controls edited since their values were last given to the side that they show, by id less
    /// `SideTwist`.
    std::bitset<10> editedControls_;
    /// The side that the controls show; 0 until they have shown one, when it is the selected side.
    int shownSide_ = 0;
    bool loadDataPending_ = true;
    bool saveDataPending_ = false;
    /// Set while the modifier writes the controls itself, which is no edit.
    bool isShowingSide_ = false;
};

bool RegisterPropagationModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
