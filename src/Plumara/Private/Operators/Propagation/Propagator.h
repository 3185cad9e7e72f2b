#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Geometry/Native/PointBlend.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Operators/Propagation/PerStrandSideParameters.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Grows side strands out of the strands of a hair: straight strands that leave their base strand at places along it,
/// turned about it by their side and twist, tilted by fanning and scaled by length.
///
/// The places are kept between evaluations and found again only when the input's topology changes or the cache is
/// invalidated; the shape parameters act on every `Apply`. Each side can override the shape parameters and the ramps;
/// sides are numbered from 1, so the side with index k is stored under k + 1.
class Propagator : public Core::ParameterContainer {
public:
    enum Parameter {
        RootGenerationMethod,
        RootCount,
        VerticesPerRootCount,
        StrandGroup,
        CountPerStrand,
        RandomSeed,
        LowRange,
        HighRange,
        IsLengthRelativeToBaseStrand,
        IsFacingSurface,
        SideCount,
        TwistValue,
        TwistRandomness,
        TwistCurve,
        Fanning,
        FanningRandomness,
        FanningCurve,
        Length,
        LengthRandomness,
        LengthCurve,
        DistributionCurve,
        TargetStrandGroup,
        StrandGroupPattern,
        OperatorId,
        PerStrandSideIndices,
        StrandSideTwistCurveKnotCounts,
        StrandSideTwistCurvesPositions,
        StrandSideTwistCurvesValues,
        StrandSideTwistCurvesInterpolations,
        StrandSideFanningCurveKnotCounts,
        StrandSideFanningCurvesPositions,
        StrandSideFanningCurvesValues,
        StrandSideFanningCurvesInterpolations,
        StrandSideLengthCurveKnotCounts,
        StrandSideLengthCurvesPositions,
        StrandSideLengthCurvesValues,
        StrandSideLengthCurvesInterpolations,
        StrandSideDistributionCurveKnotCounts,
        StrandSideDistributionCurvesPositions,
        StrandSideDistributionCurvesValues,
        StrandSideDistributionCurvesInterpolations,
        PerStrandSideTwists,
        PerStrandSideTwistsRandomness,
        PerStrandSideFannings,
        PerStrandSideFanningsRandomness,
        PerStrandSideLengths,
        PerStrandSideLengthsRandomness,
        DistributionChannel,
        TextureMappingMethod,
        UniformRandomness,
        AddRootPositionChannel,
    };

    /// Where the roots go along each base strand.
    enum class GenerationMethod { Uniform, Random, Vertex };

    /// What texture coordinates the side strands get.
    enum class TextureMapping { None, InheritFromBaseStrand, FlatMap };

    static constexpr const char* OperatorName = "Propagation";
    static constexpr const char* RootGenerationMethodParameterName = "generationMethod";
    static constexpr const char* RootCountParameterName = "count";
    static constexpr const char* VerticesPerRootCountParameterName = "verticesPerRootCount";
    static constexpr const char* CountPerStrandParameterName = "countPerStrand";
    static constexpr const char* LowRangeParameterName = "lowRange";
    static constexpr const char* HighRangeParameterName = "highRange";
    static constexpr const char* IsLengthRelativeToBaseStrandParameterName = "lengthRelativeToBaseStrand";
    static constexpr const char* IsFacingSurfaceParameterName = "faceSurface";
    static constexpr const char* SideCountParameterName = "sideCount";
    static constexpr const char* TwistValueParameterName = "twist";
    static constexpr const char* TwistRandomnessParameterName = "twistRandomness";
    static constexpr const char* TwistCurveParameterName = "twistCurve";
    static constexpr const char* FanningParameterName = "fanning";
    static constexpr const char* FanningRandomnessParameterName = "fanningRandomness";
    static constexpr const char* FanningCurveParameterName = "fanningCurve";
    static constexpr const char* LengthParameterName = "length";
    static constexpr const char* LengthRandomnessParameterName = "lengthRandomness";
    static constexpr const char* LengthCurveParameterName = "lengthCurve";
    static constexpr const char* DistributionCurveParameterName = "distributionCurve";
    static constexpr const char* TargetStrandGroupParameterName = "resultStrandGroup";
    static constexpr const char* OperatorIdParameterName = "operatorId";
    static constexpr const char* PerStrandSideIndicesParameterName = "perStrandSideIndices";
    static constexpr const char* StrandSideTwistCurveKnotCountsParameterName = "strandSideTwistCurveKnotCounts";
    /// Stored under this name, unlike the positions of the other ramps.
    static constexpr const char* StrandSideTwistCurvesPositionsCountsParameterName =
        "strandSideTwistCurvesPositionsCounts";
    static constexpr const char* StrandSideTwistCurvesValuesParameterName = "strandSideTwistCurvesValues";
    static constexpr const char* StrandSideTwistCurvesInterpolationsParameterName =
        "strandSideTwistCurvesInterpolations";
    static constexpr const char* StrandSideFanningCurveKnotCountsParameterName = "strandSideFanningCurveKnotCounts";
    static constexpr const char* StrandSideFanningCurvesPositionsParameterName = "strandSideFanningCurvesPositions";
    static constexpr const char* StrandSideFanningCurvesValuesParameterName = "strandSideFanningCurvesValues";
    static constexpr const char* StrandSideFanningCurvesInterpolationsParameterName =
        "strandSideFanningCurvesInterpolations";
    static constexpr const char* StrandSideLengthCurveKnotCountsParameterName = "strandSideLengthCurveKnotCounts";
    static constexpr const char* StrandSideLengthCurvesPositionsParameterName = "strandSideLengthCurvesPositions";
    static constexpr const char* StrandSideLengthCurvesValuesParameterName = "strandSideLengthCurvesValues";
    static constexpr const char* StrandSideLengthCurvesInterpolationsParameterName =
        "strandSideLengthCurvesInterpolations";
    static constexpr const char* StrandSideDistributionCurveKnotCountsParameterName =
        "strandSideDistributionCurveKnotCounts";
    static constexpr const char* StrandSideDistributionCurvesPositionsParameterName =
        "strandSideDistributionCurvesPositions";
    static constexpr const char* StrandSideDistributionCurvesValuesParameterName = "strandSideDistributionCurvesValues";
    static constexpr const char* StrandSideDistributionCurvesInterpolationsParameterName =
        "strandSideDistributionCurvesInterpolations";
    static constexpr const char* PerStrandSideTwistsParameterName = "perStrandSideTwists";
    static constexpr const char* PerStrandSideTwistsRandomnessParameterName = "perStrandSideTwistsRandomness";
    static constexpr const char* PerStrandSideFanningsParameterName = "perStrandSideFannings";
    static constexpr const char* PerStrandSideFanningsRandomnessParameterName = "perStrandSideFanningsRandomness";
    static constexpr const char* PerStrandSideLengthsParameterName = "perStrandSideLengths";
    static constexpr const char* PerStrandSideLengthsRandomnessParameterName = "perStrandSideLengthsRandomness";
    static constexpr const char* DistributionChannelParameterName = "distributionChannel";
    static constexpr const char* TextureMappingMethodParameterName = "textureMappingMethod";
    static constexpr const char* UniformRandomnessParameterName = "uniformRandomness";
    static constexpr const char* AddRootPositionChannelParameterName = "addRootPositionChannel";

    static constexpr float LowRangeDefaultValue = 0;
    static constexpr float HighRangeDefaultValue = 1;
    static constexpr float TwistValueDefaultValue = 0;
    static constexpr float TwistRandomnessDefaultValue = 0.1f;
    static constexpr float FanningDefaultValue = 0;
    static constexpr float FanningRandomnessDefaultValue = 0;
    static constexpr float LengthDefaultValue = 10;
    static constexpr float LengthRandomnessDefaultValue = 0.2f;
    static constexpr float UniformRandomnessDefaultValue = 0;

    /// The name of the channel that `AddRootPositionChannel` adds, before it is made unique and cut to fit.
    static constexpr const wchar_t* RootPositionChannelName = L"PropRootPositions";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The ids of the parameters that hold the per-side overrides, which the host saves and loads apart from the
    /// others. `T` is `int` or `Parameter`.
    template <class T>
    static const std::set<T>& GetStrandSideDataParameterIds();

    /// The point at `position` in [0, 1] along a polyline, by point index rather than by length, as `blend` places it
    /// between two points. The indices of the two points blended are given back through the pointers that are not null.
    static Vector3f GetPointOnStrand(float position, const Vector3f* points, int count, int* lower = nullptr,
                                     int* upper = nullptr, Geometry::PointBlend blend = Geometry::Blend);

    /// The ramp that a knot-count parameter's side data is for: the side's twist, fanning, length or distribution
    /// knots. Any other id throws `std::logic_error`.
    static KnotsVector& GetKnotsVector(Parameter knotCountId, PerStrandSideParameters& side);
    static const KnotsVector& GetKnotsVector(Parameter knotCountId, const PerStrandSideParameters& side);

    Propagator();

    using ParameterContainer::SetParameterValue;
    /// An operator id of 0 is replaced by the next free one, and every id moves the next free one past itself, so that
    /// each operator of a process seeds its strand ids differently.
    void SetParameterValue(int id, int value) override;

    /// Adds side strands to the hair; nothing for a null one. The mesh may be null. Throws `std::logic_error`, with the
    /// hair as it was, for a negative `UniformRandomness`.
    void Apply(IHair* hair, const IPolygonMeshSA* mesh);

    /// Finds the roots again on the next `Apply`.
    void InvalidateTopologyCache() { isTopologyCacheValid_ = false; }

    /// Fills the topology cache from the hair, whatever its state.
    bool GenerateRoots(const IHair& hair, const IPolygonMeshSA* mesh);

    /// Finds the roots again and gives the point of each on its base strand, in root order.
    std::vector<Vector3f> GenerateRootPositions(const IHair& hair, const IPolygonMeshSA* mesh,
                                                IHair::CoordinateSpace space);

    /// The overrides of a side, by its number from 1, or null.
    const PerStrandSideParameters* GetStrandSideParameters(int side) const;
    /// With `create`, a side without overrides gets some: the operator's present values and no ramps of its own.
    PerStrandSideParameters* GetStrandSideParameters(int side, bool create);
    /// Removes a side's overrides. False when it had none.
    bool ResetStrandSideSettings(int side);

    /// Writes the overrides of all sides into the per-side parameters, in ascending order of side.
    void SetParametersFromStrandSideData();
    /// Writes one ramp of all sides: its knot counts and its knots' positions, values and interpolations.
    void SetParametersFromCurveKnots(Parameter counts, Parameter positions, Parameter values, Parameter interpolations);
    /// Rebuilds the overrides from the per-side parameters, and empties the lists of sides and of scalars. Throws
    /// `std::out_of_range` for lists that are too short, keeping the sides rebuilt so far.
    void SetStrandSideDataFromParameters();
    /// Rebuilds one ramp of the sides that the side list names. Without counts, no side gets knots of it.
    void SetCurveKnotsFromParameters(Parameter counts, Parameter positions, Parameter values, Parameter interpolations);

    /// The ramps along the base strand. They are borrowed and may be null.
    const RampFunction* twistCurve_ = nullptr;
    const RampFunction* fanningCurve_ = nullptr;
    const RampFunction* lengthCurve_ = nullptr;
    /// The chance of a root at each place along the base strand.
    const RampFunction* distributionCurve_ = nullptr;
    /// Scales the chance of a root at a base strand's vertex.
    StrandChannel distributionChannel_;
    /// Scales the chance of the roots on a base strand, at its root's first texture coordinate.
    TextureMapWithPerStrandValues distributionMap_;

    // The roots found for the present input, one entry each in the order of their base strands.

    std::int32_t baseVertexCount_ = 0;
    std::int32_t sideVertexCount_ = 0;
    std::int32_t vertexCount_ = 0;
    std::int32_t baseStrandCount_ = 0;
    std::int32_t sideStrandCount_ = 0;
    std::int32_t strandCount_ = 0;
    /// The points of each side strand, as they were when the roots were found.
    std::int32_t verticesPerRoot_ = 0;
    /// The id of each root's base strand, or its index when the hair has no ids.
    std::vector<std::uint32_t> rootBaseStrandIds_;
    /// From 0 at the base strand's root to 1 at its tip.
    std::vector<float> rootPositions_;
    std::vector<std::uint32_t> rootStrandIds_;
    /// The strands of the whole hair that the hair, a share of it, lacks; null for none. Their side strands are taken
    /// to be all that their candidates would give, and the share's side strands are named as in the whole hair.
    std::shared_ptr<const AbsentStrands> absent;
    /// With `absent`, the strands that the whole hair holds after the side strands and the share lacks: those of
    /// `absent` and their side strands.
    std::shared_ptr<const AbsentStrands> absentAfter;
    /// From 0 to the side count less one.
    std::vector<std::int32_t> rootSides_;
    std::uint64_t topologyHash_ = 0;
    bool isTopologyCacheValid_ = false;

private:
    friend class RootPlacement;

    /// Ids 24 to 46 of the definition, as a set of `T`.
    template <class T>
    static std::set<T> MakeStrandSideDataParameterIds();

    void ClearRoots();
    /// The base strand of each root, by index; empty, with a warning, when an id is not found.
    std::vector<int> GetRootBaseStrandIndices(const IHair& hair) const;
    /// The side strands of the strands of `absent`, base after base, by the ids that they want.
    std::vector<AbsentStrand> GetAbsentSideStrands() const;
    /// What `GetAbsentSideStrands` gives them from, beside `absent`.
    std::vector<std::uint64_t> GetAbsentSideStrandsKey() const;

    NewStrandIdCache sideIds_;

    std::map<std::uint64_t, PerStrandSideParameters> strandSideParameters_;
};

}  // namespace Quorvel::Plumara
