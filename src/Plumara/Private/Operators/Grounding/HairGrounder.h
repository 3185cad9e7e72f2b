#pragma once

#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

/// Records where each strand sits on a mesh, and puts strands back there after the mesh has moved or deformed.
///
/// The record is made of ordinary array parameters, so that an owner can save it with the scene and hand it back:
/// for grounded strand g, the nearest triangle and the weights of its corners at the root, the first segment's
/// direction in that triangle's surface frame (entry 2g) beside the triangle's first edge at the time (entry 2g + 1),
/// the root in that frame, whether the strand was rooted by its last point, and its id.
///
/// To use: `GroundHair` once (or set the arrays from storage, then `InvalidateLookupTables`); then
/// `GenerateSurfaceDependencies` into a hair that the caller keeps while the record stays the same, and `Apply` with
/// the current mesh whenever the strands are to follow it. One caller at a time: `Apply` fills a cache.
class HairGrounder : public Core::ParameterContainer {
public:
    enum Parameter {
        IsSettingPositions,  ///< Moves each root onto its recorded place on the surface.
        IsSettingRotations,  ///< Turns each strand to keep its first segment's direction to the surface.
        StrandFaceIndices,
        StrandFaceBarycentricCoordinates,
        FirstSegmentDirections,
        InitialRootOffsetsInFaceSpace,
        FlipStrands,
        StrandIds,
        IsSettingTextureCoordinates,  ///< Takes texture channel 0 from the mesh at the new roots.
    };

    static constexpr const char* OperatorName = "GroundStrands";
    static constexpr const char* IsSettingPositionsParameterName = "setPositions";
    static constexpr const char* IsSettingRotationsParameterName = "setRotations";
    static constexpr const char* StrandFaceIndicesParameterName = "strandFaceIndices";
    static constexpr const char* StrandFaceBarycentricCoordinatesParameterName = "strandFaceBarycentricCoordinates";
    static constexpr const char* FirstSegmentDirectionsParameterName = "firstSegmentDirections";
    static constexpr const char* InitialRootOffsetsInFaceSpaceParameterName = "initialRootOffsetsInFaceSpace";
    static constexpr const char* FlipStrandsParameterName = "flipStrands";
    static constexpr const char* StrandIdsParameterName = "strandIds";
    static constexpr const char* IsSettingTextureCoordinatesParameterName = "setTextureCoordinates";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    HairGrounder();

    /// Forgets the record.
    void ClearGroundedData();

    /// Call after replacing the recorded arrays from outside.
    void InvalidateLookupTables() const { strandIdToGroundedStrandIndex_ = {}; }

    /// Records every strand of the hair against the nearest triangle of the mesh, replacing any earlier record. With
    /// `groundByCloserEnd`, a strand whose last point is nearer to the mesh, by more than the rounding of the measures,
    /// is rooted there instead. Does nothing for a mesh without triangles. The hair must be a `HairBaseSA`.
    void GroundHair(const IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh,
                    const Xform3f& meshToWorld, bool groundByCloserEnd);

    /// Records the strands of the hair that the record lacks, by id, and keeps the record of the others, so that a
    /// strand grounded earlier stays where it was grounded whatever the mesh has done since. The record then holds the
    /// hair's strands in its order: those of strands it no longer has are dropped. Without recorded ids or ids in the
    /// hair, grounds every strand as `GroundHair` does. Returns whether the record changed.
    bool GroundNewStrands(const IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh,
                          const Xform3f& meshToWorld, bool groundByCloserEnd);

    /// Writes the recorded roots into `groundingHair` as its surface dependencies, the form that `Apply` reads.
    /// False, with the hair unchanged, when nothing is recorded.
    bool GenerateSurfaceDependencies(IHair& groundingHair) const;

    /// Builds the map from recorded ids to grounded strands when it is empty. The first of two equal ids wins.
    void ValidateStrandIdToGroundedStrandIndex() const;

    /// Puts the strands of `hair` back on the mesh at the roots of `groundingHair`, by id (or by index when no ids were
    /// recorded). A strand that is not recorded, has fewer than two points, or whose root is not on the mesh keeps its
    /// place and shape in object space. Leaves the hair in strand space; returns true. `hair` must be a `HairBaseSA`.
    bool Apply(const IHair& groundingHair, IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh) const;

    /// The flags of the `FlipStrands` parameter, which the parameter setters cannot write.
    const std::vector<bool>& GetFlipStrands() const { return GetArray<bool>(FlipStrands); }
    void SetFlipStrands(std::vector<bool> flips) { EditArray<bool>(FlipStrands) = std::move(flips); }

    /// Weights the recorded root offset along a strand: 1 - f(position) of it is added, 0 at the root to 1 at the tip.
    /// Without a function no offset is added. Not owned; it must outlive `Apply`.
    const RampFunction* rootOffsetFunction_ = nullptr;

private:
    class Grounding;
    struct KeptRecord;
    class Attachment;

    /// The grounded strand of a recorded id, or -1.
    int FindGroundedStrand(StrandId id) const;

    mutable StrandIdMap strandIdToGroundedStrandIndex_;
};

}  // namespace Quorvel::Plumara
