#pragma once

#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Fills a target of the strands that reach it, a channel, the groups, ids, widths, texture coordinates or rotations,
/// with values that the engine's `GuideDataGenerator` makes: a constant, random numbers, measures of the strands,
/// distances to or inclusion in other objects, positions, an expression or a map.
///
/// With `StoreValues` the values are frozen: the generator replays them, by strand id, until storing is switched off,
/// and they are kept in the node's arrays, so that a scene that is loaded again or a copy shows the same values.
class GenerateStrandDataModifier : public ShapingModifier {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        Seed = 2002,
        /// A `GuideDataGenerator::TargetData`.
        Target = 2003,
        ExistingChannel = 2004,
        NewChannelName = 2005,
        NewChannelType = 2006,
        SampleValueCount = 2007,
        TargetUvChannel = 2008,
        /// A `GuideDataGenerator::GenerationMethod`.
        Method = 2009,
        StoreValues = 2010,
        UseSourceRange = 2011,
        SourceMinimum = 2012,
        SourceMaximum = 2013,
        UseTargetRange = 2014,
        TargetMinimum = 2015,
        TargetMaximum = 2016,
        Map = 2017,
        /// Has no value of its own; setting it regenerates, as scenes and scripts may rely on.
        Regenerate = 2018,
        /// Polygon objects, for the distance and inside methods.
        Objects = 2019,
        Expression = 2020,
        PreviousValueMultiplier = 2021,
        CurrentValueMultiplier = 2022,
        StoredValues = 2100,
        StoredStrandIds = 2101,
        StoredFirstVertexIndices = 2102,
        RegenerateButton = 3001,
    };

    /// The invalidation level of the objects, whose meshes are kept until then.
    static constexpr int Meshes = Row::Output + 1;

    GenerateStrandDataModifier() : ShapingModifier(Table()) {}

    /// Drops the meshes as well, whatever the flags: the hair object calls it when one of the objects changes.
    void InvalidateOperator(int flags) override;
    /// Values mapped to the target range from the least and greatest of them take that range from every strand of a
    /// render, so that a strand in a viewport share has the value of the render's strand of its id.
    bool NeedsEveryStrand() const override;
    /// Random values, indices and an expression's index are drawn and counted by a strand's place among the strands.
    bool ReadsStrandPlaces() const override;
    /// The hair objects among its objects that end in a mesh make it of a render's strands.
    void AskForInputs() override { AskForMeshesOfDependencies(); }
    void InvalidateMeshes();

    bool Message(GeListNode* node, int type, void* data) override;
    /// An expression may read the frame, so a new one computes it again; a move of the hair computes again what is
    /// measured from where it stands.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;

protected:
    bool IsParameterEnabled(int id) const override;
    void Invalidate(int level) override;
    bool Apply(const Evaluation& evaluation) override;

private:
    using Generator = Quorvel::Plumara::GuideDataGenerator;

    static const ModifierTable& Table();

    /// Gives the generator the settings of the node, and the stored values of the node when it has none of its own;
    /// the meshes are placed among strands that `strandsToWorld` places in the world.
    void PrepareGenerator(const Evaluation& evaluation, const Matrix& strandsToWorld);
    void BuildMeshes(BaseDocument* doc);
    /// Places the meshes among the strands, in the space that they are measured in. The strands' and each object's
    /// world matrices are multiplied in double, so that a distance from the origin that both share is not rounded
    /// into the place.
    void PlaceMeshes(const Matrix& strandsToWorld);
    void WriteStoredValues();

    Generator generator_;
    /// The surfaces of the listed objects, placed in the hair object's space at each evaluation.
    std::vector<Generator::WorldSpacePolygonMesh> meshes_;
    /// The world matrix of each of `meshes_`' objects, as of when its surface was taken.
    std::vector<Matrix> meshesToWorld_;
    /// The document's frame as of the last check.
    int frame_ = 0;
    /// While the modifier writes its stored values, whose changes are no news to it.
    bool isWritingStoredValues_ = false;
};

bool RegisterGenerateStrandDataModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
