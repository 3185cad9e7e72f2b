/*
 * Names the clump operator's parameters in three parallel ways: an id for code, a string for its
 * definition and hosts, and for some a default value. The struct has no data members, so it is
 * never needed as an object. Clumper code reads the values through `Get<T>(id)` and
 * `GetArray<T>(id)`, where the caller states the type, so a change of a parameter's type has to
 * reach each such call as well.
 */
#pragma once

#include <set>

#include "Core/OperatorDefinition.h"

namespace Quorvel::Plumara {

/// The parameters of the clump operator. The arrays, but for "clumpPatternIndices", are its clump data as saved.
struct ClumpParameters {
    // Unscoped, so that an id converts to `int` by itself, as the set of clump data ids needs. The
    // values are implicit and count up from `Amount` at 0: an id put in the middle renumbers those
    // after it.
    enum Parameter {
        Amount,
        Twist,
        StrandGroupPattern,
        RandomSeed,
        // A `MeshSurfacePosition` is a coordinate and a face index together, and neither tells the
        // place alone: with a face of -2 the coordinate is a point in object space, not weights on
        // a triangle.
        ClumpBarycentricCoordinates,
        ClumpFaceIndices,
        RootBarycentricCoordinates,
        RootFaceIndices,
        RootClosestClumpIndices,
        PerClumpIndices,
        ClumpAmountCurvesKnotCounts,
        ClumpAmountCurvesPositions,
        ClumpAmountCurvesValues,
        ClumpAmountCurvesInterpolations,
        ClumpTwistCurvesKnotCounts,
        ClumpTwistCurvesPositions,
        ClumpTwistCurvesValues,
        ClumpTwistCurvesInterpolations,
        PerClumpAmounts,
        PerClumpTwists,
        // Read for a clump that has no settings of its own, and only the first entry counts: {2,
        // 5} gives pattern 2. An empty list, or a first entry that is no pattern's index, gives no
        // pattern. A clump with settings uses their list even when that is empty, without falling
        // back to this one.
        ClumpPatternIndices,
        PerClumpPatternIndices,
        FlyawayFraction,
        FlyawayAmount,
        RootBlendingPosition,
        // Gives each stem one cross-section, sampled from the roots of its strands as seen in the
        // stem's first frame, so it does not vary along the stem.
        RoundClumps,
        SetClumpSize,
        ClumpSize,
        ClumpCreateMethod,
        ClumpCenterGuideIds,
        AddClumpIndexChannel,
        PreserveStrandLengths,
        AttractToClosestStemPoint,
        MaximumClosestRegionClumpCandidates,
        SetGuideClumpShapes,
        RegionDifferenceThreshold,
        // In radians, counter-clockwise about Z. It turns the pattern both where its stems are
        // placed on the mesh and where their frames are built, and the two must agree.
        ClumpPatternRotation,
        UseUvSpace,
        UvMappingChannel,
        RespectHairParts,
        // Gives each stem a cross-section at each of its points, cut from the Voronoi cells of the
        // stems of the same clump. A stem too short to reach a level takes no part in it.
        VolumeFillingClumps,
        ClumpGuideBaseStrandIds,
        ClumpCenterBaseStrandIds,
        /// How many clumps a host makes at random; the operator itself takes the count as an argument.
        RandomClumpCount,
    };

    /// The values of "clumpCreateMethod".
    enum CreateMethod { AtRandom, FromStrandGroups, FromGuides, FromExternalStrands };

    static constexpr const char* OperatorName = "Clump";
    static constexpr const char* AmountParameterName = "amount";
    static constexpr const char* TwistParameterName = "twist";
    static constexpr const char* ClumpBarycentricCoordinatesParameterName = "clumpBarycentricCoordinates";
    static constexpr const char* ClumpFaceIndicesParameterName = "clumpFaceIndices";
    static constexpr const char* RootBarycentricCoordinatesParameterName = "rootBarycentricCoordinates";
    static constexpr const char* RootFaceIndicesParameterName = "rootFaceIndices";
    static constexpr const char* RootClosestClumpIndicesParameterName = "rootClosestClumpIndices";
    static constexpr const char* PerClumpIndicesParameterName = "perClumpIndices";
    static constexpr const char* ClumpAmountCurvesKnotCountsParameterName = "clumpAmountCurvesKnotCounts";
    // This string and the next two say "Value" where their constants say "Amount", unlike the knot
    // counts above.
    static constexpr const char* ClumpAmountCurvesPositionsParameterName = "clumpValueCurvesPositions";
    static constexpr const char* ClumpAmountCurvesValuesParameterName = "clumpValueCurvesValues";
    static constexpr const char* ClumpAmountCurvesInterpolationsParameterName = "clumpValueCurvesInterpolations";
    static constexpr const char* ClumpTwistCurvesKnotCountsParameterName = "clumpTwistCurvesKnotCounts";
    static constexpr const char* ClumpTwistCurvesPositionsParameterName = "clumpTwistCurvesPositions";
    static constexpr const char* ClumpTwistCurvesValuesParameterName = "clumpTwistCurvesValues";
    static constexpr const char* ClumpTwistCurvesInterpolationsParameterName = "clumpTwistCurvesInterpolations";
    static constexpr const char* PerClumpAmountsParameterName = "perClumpAmounts";
    static constexpr const char* PerClumpTwistsParameterName = "perClumpTwists";
    static constexpr const char* ClumpPatternIndicesParameterName = "clumpPatternIndices";
    static constexpr const char* PerClumpPatternIndicesParameterName = "perClumpPatternIndices";
    static constexpr const char* FlyawayFractionParameterName = "flyawayFraction";
    static constexpr const char* FlyawayAmountParameterName = "flyawayAmount";
    static constexpr const char* RootBlendingPositionParameterName = "rootBlendingPosition";
    static constexpr const char* RoundClumpsParameterName = "roundClumps";
    static constexpr const char* SetClumpSizeParameterName = "setClumpSize";
    static constexpr const char* ClumpSizeParameterName = "clumpSize";
    static constexpr const char* ClumpCreateMethodParameterName = "clumpCreateMethod";
    static constexpr const char* ClumpCenterGuideIdsParameterName = "clumpCenterGuideIds";
    static constexpr const char* AddClumpIndexChannelParameterName = "addClumpIndexChannel";
    static constexpr const char* PreserveStrandLengthsParameterName = "preserveStrandLengths";
    static constexpr const char* AttractToClosestStemPointParameterName = "attractToClosestStemPoint";
    static constexpr const char* MaximumClosestRegionClumpCandidatesParameterName =
        "maximumClosestRegionClumpCandidates";
    static constexpr const char* SetGuideClumpShapesParameterName = "setGuideClumpShapes";
    static constexpr const char* RegionDifferenceThresholdParameterName = "regionDifferenceThreshold";
    static constexpr const char* ClumpPatternRotationParameterName = "clumpPatternRotation";
    static constexpr const char* UseUvSpaceParameterName = "useUvSpace";
    static constexpr const char* UvMappingChannelParameterName = "uvMappingChannel";
    static constexpr const char* RespectHairPartsParameterName = "respectHairParts";
    static constexpr const char* VolumeFillingClumpsParameterName = "volumeFillingClumps";
    static constexpr const char* ClumpGuideBaseStrandIdsParameterName = "clumpGuideBaseStrandIds";
    static constexpr const char* ClumpCenterBaseStrandIdsParameterName = "clumpCenterBaseStrandIds";
    static constexpr const char* RandomClumpCountParameterName = "randomClumpCount";

    static constexpr float AmountDefaultValue = 1;
    static constexpr float TwistDefaultValue = 0;
    static constexpr float FlyawayFractionDefaultValue = 0.05f;
    static constexpr float FlyawayAmountDefaultValue = 0.1f;
    static constexpr float RootBlendingPositionDefaultValue = 0.1f;
    static constexpr float ClumpSizeDefaultValue = 10;
    // As the threshold of `IsSameRegion`, this lets colours differ by 0.05 * 1.7320508, about
    // 0.087.
    static constexpr float RegionDifferenceThresholdDefaultValue = 0.05f;
    // The cosine is 1 and the sine 0, so a pattern keeps its own axes.
    static constexpr float ClumpPatternRotationDefaultValue = 0;
    static constexpr int RandomClumpCountDefaultValue = 10;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The parameters that hold clump data, which a host copies only to load or to save it.
    static const std::set<int>& GetClumpDataParameterIds();
};

}  // namespace Quorvel::Plumara
