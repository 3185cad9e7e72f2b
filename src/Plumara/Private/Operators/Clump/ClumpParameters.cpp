/*
 * Describes the parameters of the clump operator and names those that hold clump data. Both
 * functions build their result on the first call and afterwards return a reference to the same
 * constant object. The table gives each parameter its name and, where needed, a type, default and
 * unit, while the id set is put together from the parameter ids.
 */
#include "Plumara/Private/Operators/Clump/ClumpParameters.h"

#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {

const Core::OperatorDefinition& ClumpParameters::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // A function-local static is initialized once, even when several threads make the first call,
    // and the reference stays valid until the program's statics are destroyed. Defaults written
    // here reach the generators: the 10 for `MaximumClosestRegionClumpCandidates` is how many
    // nearest centres a root tries when it looks for its region.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Clump,
        {{AmountParameterName, Type::Float, AmountDefaultValue},
         {TwistParameterName, Type::Float, TwistDefaultValue, Units::Angle},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {ClumpBarycentricCoordinatesParameterName, Type::Vector3Array},
         {ClumpFaceIndicesParameterName, Type::IntArray},
         {RootBarycentricCoordinatesParameterName, Type::Vector3Array},
         {RootFaceIndicesParameterName, Type::IntArray},
         {RootClosestClumpIndicesParameterName, Type::IntArray},
         {PerClumpIndicesParameterName, Type::IntArray},
         {ClumpAmountCurvesKnotCountsParameterName, Type::IntArray},
         {ClumpAmountCurvesPositionsParameterName, Type::FloatArray},
         {ClumpAmountCurvesValuesParameterName, Type::FloatArray},
         {ClumpAmountCurvesInterpolationsParameterName, Type::IntArray},
         {ClumpTwistCurvesKnotCountsParameterName, Type::IntArray},
         {ClumpTwistCurvesPositionsParameterName, Type::FloatArray},
         {ClumpTwistCurvesValuesParameterName, Type::FloatArray},
         {ClumpTwistCurvesInterpolationsParameterName, Type::IntArray},
         {PerClumpAmountsParameterName, Type::FloatArray},
         {PerClumpTwistsParameterName, Type::FloatArray},
         {ClumpPatternIndicesParameterName, Type::IntArray},
         {PerClumpPatternIndicesParameterName, Type::IntArray},
         {FlyawayFractionParameterName, Type::Float, FlyawayFractionDefaultValue, Units::Fraction},
         {FlyawayAmountParameterName, Type::Float, FlyawayAmountDefaultValue},
         {RootBlendingPositionParameterName, Type::Float, RootBlendingPositionDefaultValue},
         {RoundClumpsParameterName, Type::Bool, false},
         {SetClumpSizeParameterName, Type::Bool, false},
         {ClumpSizeParameterName, Type::Float, ClumpSizeDefaultValue, Units::Distance},
         {ClumpCreateMethodParameterName, Type::Int, 0},
         {ClumpCenterGuideIdsParameterName, Type::IntArray},
         {AddClumpIndexChannelParameterName, Type::Bool, false},
         {PreserveStrandLengthsParameterName, Type::Bool, false},
         {AttractToClosestStemPointParameterName, Type::Bool, false},
         {MaximumClosestRegionClumpCandidatesParameterName, Type::Int, 10},
         {SetGuideClumpShapesParameterName, Type::Bool, true},
         {RegionDifferenceThresholdParameterName, Type::Float, RegionDifferenceThresholdDefaultValue},
         {ClumpPatternRotationParameterName, Type::Float, ClumpPatternRotationDefaultValue},
         {UseUvSpaceParameterName, Type::Bool, false},
         {UvMappingChannelParameterName, Type::Int, 0},
         {RespectHairPartsParameterName, Type::Bool, false},
         {VolumeFillingClumpsParameterName, Type::Bool, false},
         {ClumpGuideBaseStrandIdsParameterName, Type::IntArray},
         {ClumpCenterBaseStrandIdsParameterName, Type::IntArray},
         {RandomClumpCountParameterName, Type::Int, RandomClumpCountDefaultValue}});
    return definition;
}

// Covers per-clump and per-root arrays as well as the curve arrays. `ClumpPatternIndices` is an
// array too but is not among the ids named here.
const std::set<int>& ClumpParameters::GetClumpDataParameterIds() {
    static const std::set<int> ids = [] {
        // These ids are listed by name because the range below is not relied on to reach them. An
        // id that were in both would still appear once, as this is a set.
        std::set<int> arrays{PerClumpPatternIndices, ClumpCenterGuideIds, ClumpGuideBaseStrandIds,
                             ClumpCenterBaseStrandIds};
        // Depends on the order of the ids: whatever is numbered between these two, ends included,
        // counts as clump data. A parameter of another kind must not be given an id in between,
        // and a new clump array outside the range has to be named above.
        for (int id = ClumpBarycentricCoordinates; id <= PerClumpTwists; ++id) arrays.insert(id);
        return arrays;
    }();
    return ids;
}

}  // namespace Quorvel::Plumara
