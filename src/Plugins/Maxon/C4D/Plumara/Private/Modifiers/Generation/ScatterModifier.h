#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Replaces the strands that reach it by instances of reference strands: the hair that the hair objects in its list
/// give a render, with the engine's `Scatter`, also where they show a share of it in the viewport. The hair object
/// computes it again when one of those changes.
class ScatterModifier : public ShapingModifier {
public:
    enum Parameter {
        /// Hair objects; an operator dropped here stands for its hair object.
        References = 2001,
        StrandGroupPattern = 2002,
        DistributionMethod = 2003,
        Seed = 2004,
        DistributionChannel = 2005,
        DistributionMap = 2006,
        TargetWidthMethod = 2007,
        UseBaseStrandShape = 2008,
        PerStrandChannels = 2009,
        PerStrandTextureCoordinates = 2010,
        PerVertexChannels = 2011,
        PerVertexTextureCoordinates = 2012,
        SeparatePerStrandTextureCoordinates = 2013,
        SeparatePerVertexTextureCoordinates = 2014,
        IgnoredStrandsChannels = 2015,
        IgnoredStrandsTextureCoordinates = 2016,
        TextureCoordinateGeneration = 2017,
        TextureAtlasGeneration = 2018,
        TextureAtlasChannel = 2019,
        TextureAtlasMaxIslandCount = 2020,
        TextureAtlasScaling = 2021,
        UseInputStrandGroups = 2022,
        OutputShape = 2023,
    };

    ScatterModifier() : ShapingModifier(Table()) {}

    /// The scattered strands follow every strand of the input.
    bool PlacesShareApartFromRender() const override { return true; }
    /// At random, the choices are drawn in turn over the strands that reach it.
    bool ReadsStrandPlaces() const override;
    /// An atlas lays its islands out over every instance that it makes.
    bool NeedsEveryStrand() const override;

    /// Also asks the hair objects of the list for the strands of a render.
    void GetDependencies(AtomArray& objects, bool& hide) override;
    /// Asks the hair objects of the list for the strands of a render.
    void AskForInputs() override;

protected:
    bool IsParameterEnabled(int id) const override;
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();

    /// Keeps its settings from one evaluation to the next.
    Quorvel::Plumara::Scatter scatter_;
    /// Keeps the ids of a share's strands, named as the render's, while only their shapes change.
    Quorvel::Plumara::NewStrandIdCache instanceIds_;
};

bool RegisterScatterModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
