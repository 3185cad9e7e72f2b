// The propagator as a parameter container: its definition, its id and the per-side overrides.

#include "Plumara/Private/Operators/Propagation/Propagator.h"

#include <atomic>

#include "NativeTools/Assert.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {
namespace {

/// The next operator id that no propagator of the process has.
std::atomic<int> nextAvailableOperatorId{1};

/// The four parameters that hold one ramp of every side.
struct CurveParameters {
    // The counts hold one entry per overridden side, while the other three hold the knots of all
    // those sides end to end. Two sides with 2 and 3 knots give counts of {2, 3} and five entries
    // in each of the other lists.
    Propagator::Parameter counts, positions, values, interpolations;
};

// Each row lists its ids in the order of the members above. The count id also tells
// `GetKnotsVector` which ramp of a side the row is for, so a new ramp needs a case there as well.
constexpr CurveParameters SideCurveParameters[] = {
    {Propagator::StrandSideTwistCurveKnotCounts, Propagator::StrandSideTwistCurvesPositions,
     Propagator::StrandSideTwistCurvesValues, Propagator::StrandSideTwistCurvesInterpolations},
    {Propagator::StrandSideFanningCurveKnotCounts, Propagator::StrandSideFanningCurvesPositions,
     Propagator::StrandSideFanningCurvesValues, Propagator::StrandSideFanningCurvesInterpolations},
    {Propagator::StrandSideLengthCurveKnotCounts, Propagator::StrandSideLengthCurvesPositions,
     Propagator::StrandSideLengthCurvesValues, Propagator::StrandSideLengthCurvesInterpolations},
    {Propagator::StrandSideDistributionCurveKnotCounts, Propagator::StrandSideDistributionCurvesPositions,
     Propagator::StrandSideDistributionCurvesValues, Propagator::StrandSideDistributionCurvesInterpolations},
};

/// The six scalars of a side, in the order of their parameters.
constexpr float PerStrandSideParameters::*SideScalars[] = {
    &PerStrandSideParameters::twist,   &PerStrandSideParameters::twistRandomness,
    &PerStrandSideParameters::fanning, &PerStrandSideParameters::fanningRandomness,
    &PerStrandSideParameters::length,  &PerStrandSideParameters::lengthRandomness,
};

// Paired with `SideScalars` by index: entry i is the list that stores scalar i of every overridden
// side. Both arrays have to be reordered or extended together, or values would be saved under
// another parameter.
constexpr Propagator::Parameter SideScalarParameters[] = {
    Propagator::PerStrandSideTwists,   Propagator::PerStrandSideTwistsRandomness,
    Propagator::PerStrandSideFannings, Propagator::PerStrandSideFanningsRandomness,
    Propagator::PerStrandSideLengths,  Propagator::PerStrandSideLengthsRandomness,
};

// The operator's own value for each scalar, again in the order of `SideScalars`. A side takes its
// starting values from here when its overrides are created.
constexpr Propagator::Parameter GlobalScalarParameters[] = {
    Propagator::TwistValue,        Propagator::TwistRandomness, Propagator::Fanning,
    Propagator::FanningRandomness, Propagator::Length,          Propagator::LengthRandomness,
};

}  // namespace

// The entries follow the order of `Parameter`, whose values serve as the ids: `OperatorId` is 23
// in the enum and stands at index 23 here. A parameter added to one has to go to the same place in
// the other.
const Core::OperatorDefinition& Propagator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built once, on the first call, and shared by all propagators. The language makes that first
    // initialization safe when several threads get here together.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Propagation,
        {{RootGenerationMethodParameterName,
          static_cast<int>(GenerationMethod::Random),
          {L"Uniform", L"Random", L"Vertex"}},
         {RootCountParameterName, Type::Int, 50},
         {VerticesPerRootCountParameterName, Type::Int, 4},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {CountPerStrandParameterName, Type::Bool, true},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {LowRangeParameterName, Type::Float, LowRangeDefaultValue},
         {HighRangeParameterName, Type::Float, HighRangeDefaultValue},
         {IsLengthRelativeToBaseStrandParameterName, Type::Bool, false},
         {IsFacingSurfaceParameterName, Type::Bool, true},
         {SideCountParameterName, Type::Int, 2},
         {TwistValueParameterName, Type::Float, TwistValueDefaultValue},
         {TwistRandomnessParameterName, Type::Float, TwistRandomnessDefaultValue},
         {TwistCurveParameterName, Type::FloatArray},
         {FanningParameterName, Type::Float, FanningDefaultValue},
         {FanningRandomnessParameterName, Type::Float, FanningRandomnessDefaultValue},
         {FanningCurveParameterName, Type::FloatArray},
         // A length, unless it is a share of the base strand's.
         Core::ParameterDefinition(LengthParameterName, Type::Float, LengthDefaultValue, Units::Distance)
             .MeasuredWhile(IsLengthRelativeToBaseStrandParameterName, false),
         {LengthRandomnessParameterName, Type::Float, LengthRandomnessDefaultValue},
         {LengthCurveParameterName, Type::FloatArray},
         {DistributionCurveParameterName, Type::FloatArray},
         {TargetStrandGroupParameterName, Type::Int, 1},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {OperatorIdParameterName, Type::Int, 0},
         {PerStrandSideIndicesParameterName, Type::IntArray},
         {StrandSideTwistCurveKnotCountsParameterName, Type::IntArray},
         {StrandSideTwistCurvesPositionsCountsParameterName, Type::FloatArray},
         {StrandSideTwistCurvesValuesParameterName, Type::FloatArray},
         {StrandSideTwistCurvesInterpolationsParameterName, Type::IntArray},
         {StrandSideFanningCurveKnotCountsParameterName, Type::IntArray},
         {StrandSideFanningCurvesPositionsParameterName, Type::FloatArray},
         {StrandSideFanningCurvesValuesParameterName, Type::FloatArray},
         {StrandSideFanningCurvesInterpolationsParameterName, Type::IntArray},
         {StrandSideLengthCurveKnotCountsParameterName, Type::IntArray},
         {StrandSideLengthCurvesPositionsParameterName, Type::FloatArray},
         {StrandSideLengthCurvesValuesParameterName, Type::FloatArray},
         {StrandSideLengthCurvesInterpolationsParameterName, Type::IntArray},
         {StrandSideDistributionCurveKnotCountsParameterName, Type::IntArray},
         {StrandSideDistributionCurvesPositionsParameterName, Type::FloatArray},
         {StrandSideDistributionCurvesValuesParameterName, Type::FloatArray},
         {StrandSideDistributionCurvesInterpolationsParameterName, Type::IntArray},
         {PerStrandSideTwistsParameterName, Type::FloatArray},
         {PerStrandSideTwistsRandomnessParameterName, Type::FloatArray},
         {PerStrandSideFanningsParameterName, Type::FloatArray},
         {PerStrandSideFanningsRandomnessParameterName, Type::FloatArray},
         Core::ParameterDefinition(PerStrandSideLengthsParameterName, Type::FloatArray, {}, Units::Distance)
             .MeasuredWhile(IsLengthRelativeToBaseStrandParameterName, false),
         {PerStrandSideLengthsRandomnessParameterName, Type::FloatArray},
         {DistributionChannelParameterName, Type::Int, 0},
         {TextureMappingMethodParameterName,
          static_cast<int>(TextureMapping::None),
          {L"None", L"InheritFromBaseStrand", L"FlatMap"}},
         {UniformRandomnessParameterName, Type::Float, UniformRandomnessDefaultValue},
         {AddRootPositionChannelParameterName, Type::Bool, false}});
    return definition;
}

// Relies on the per-side parameters being contiguous in the enum, from `PerStrandSideIndices` to
// `PerStrandSideLengthsRandomness`. A parameter inserted between these two joins the set, and one
// placed outside them is left out.
template <class T>
std::set<T> Propagator::MakeStrandSideDataParameterIds() {
    std::set<T> ids;
    for (int id = PerStrandSideIndices; id <= PerStrandSideLengthsRandomness; ++id) ids.insert(static_cast<T>(id));
    return ids;
}

// There is one static set for each `T`, filled on first use, so the reference stays good for
// callers to keep.
template <class T>
const std::set<T>& Propagator::GetStrandSideDataParameterIds() {
    static const std::set<T> ids = MakeStrandSideDataParameterIds<T>();
    return ids;
}

// The template's body is in this source file, so the two types that other files may ask for are
// instantiated here. Another `T` would compile there but fail to link.
template const std::set<int>& Propagator::GetStrandSideDataParameterIds<int>();
template const std::set<Propagator::Parameter>& Propagator::GetStrandSideDataParameterIds<Propagator::Parameter>();

// Takes no id from the counter: `OperatorId` has the default 0 in the definition, and a virtual
// call made by the base constructor would not reach the override below. An id is drawn when
// `OperatorId` is set to 0.
Propagator::Propagator() : ParameterContainer(GetOperatorDefinition()) {}

void Propagator::SetParameterValue(int id, int value) {
    if (id == OperatorId) {
        // One step, as operators of different hairs may take their ids on different threads.
        int next = nextAvailableOperatorId.load();
        int chosen = value;
        // With the counter at 5, a value of 0 takes 5 and moves the counter to 6, and a value of 9
        // is kept and moves it to 10. A value of 3 is below the counter, so it is kept and the
        // loop ends without an exchange. A failed exchange reloads `next`, and a value of 0 then
        // picks again from the newer counter.
        do {
            chosen = value == 0 ? next : value;
        } while (chosen >= next && !nextAvailableOperatorId.compare_exchange_weak(next, chosen + 1));
        value = chosen;
    }
    // Other ids come straight here with their value unchanged. The call is qualified because an
    // unqualified one would enter this override again.
    ParameterContainer::SetParameterValue(id, value);
}

// A lookup that creates nothing. A negative side turns into a huge key, which is simply not found
// unless it was stored under that same key.
const PerStrandSideParameters* Propagator::GetStrandSideParameters(int side) const {
    const auto found = strandSideParameters_.find(static_cast<std::uint64_t>(side));
    return found == strandSideParameters_.end() ? nullptr : &found->second;
}

// The pointer stays valid while other sides are added, as map nodes do not move. It dangles once
// this side is reset or the overrides are rebuilt from the parameters.
PerStrandSideParameters* Propagator::GetStrandSideParameters(int side, bool create) {
    const auto key = static_cast<std::uint64_t>(side);
    if (const auto found = strandSideParameters_.find(key); found != strandSideParameters_.end()) return &found->second;
    if (!create) return nullptr;

    PerStrandSideParameters& parameters = strandSideParameters_[key];
    // A copy of the present values, not a link to them. If the operator's length is 10 now and
    // becomes 20 later, this side keeps 10. The knot vectors stay empty, so the side goes on
    // following the operator's ramps.
    for (int scalar = 0; scalar < std::ssize(SideScalars); ++scalar)
        parameters.*SideScalars[scalar] = Get<float>(GlobalScalarParameters[scalar]);
    return &parameters;
}

bool Propagator::ResetStrandSideSettings(int side) {
    if (strandSideParameters_.erase(static_cast<std::uint64_t>(side)) == 0) return false;
    // `Apply` reads a side's shape values and its twist, fanning and length ramps afresh each
    // time, but not its distribution knots. Their removal takes effect when the roots are found
    // again.
    InvalidateTopologyCache();
    return true;
}

// The knot count's id stands for the whole ramp, so the code that saves and loads ramps can be
// written once and run for each row of `SideCurveParameters`.
const KnotsVector& Propagator::GetKnotsVector(Parameter knotCountId, const PerStrandSideParameters& side) {
    switch (knotCountId) {
        case StrandSideTwistCurveKnotCounts: return side.twistKnots;
        case StrandSideFanningCurveKnotCounts: return side.fanningKnots;
        case StrandSideLengthCurveKnotCounts: return side.lengthKnots;
        case StrandSideDistributionCurveKnotCounts: return side.distributionKnots;
        default: QV_THROW(Logic, "", "Assert failed");
    }
}

KnotsVector& Propagator::GetKnotsVector(Parameter knotCountId, PerStrandSideParameters& side) {
    // `std::as_const` selects the const overload; without it this function would call itself
    // without end. Casting the const away is sound because `side` came in as non-const.
    return const_cast<KnotsVector&>(GetKnotsVector(knotCountId, std::as_const(side)));
}

// Entry i of every list belongs to the same side. Overrides of sides 1 and 3 with twists 0.5 and
// 0.2 give indices {1, 3} and twists {0.5, 0.2}. Without overrides all the lists are written
// empty, which replaces what they held before. The overrides themselves are kept.
void Propagator::SetParametersFromStrandSideData() {
    std::vector<int> sides;
    std::vector<float> scalars[std::size(SideScalars)];
    for (const auto& [side, parameters] : strandSideParameters_) {
        sides.push_back(static_cast<int>(side));
        for (int scalar = 0; scalar < std::ssize(SideScalars); ++scalar)
            scalars[scalar].push_back(parameters.*SideScalars[scalar]);
    }
    ParameterContainer::SetParameterValue(PerStrandSideIndices, Span<const int>(sides));
    for (int scalar = 0; scalar < std::ssize(SideScalars); ++scalar)
        ParameterContainer::SetParameterValue(SideScalarParameters[scalar], Span<const float>(scalars[scalar]));
    for (const CurveParameters& curve : SideCurveParameters)
        SetParametersFromCurveKnots(curve.counts, curve.positions, curve.values, curve.interpolations);
}

void Propagator::SetParametersFromCurveKnots(Parameter counts, Parameter positions, Parameter values,
                                             Parameter interpolations) {
    std::vector<int> knotCounts, knotInterpolations;
    std::vector<float> knotPositions, knotValues;
    // Walks the same map as the caller, so the counts line up with the side indices written there.
    for (const auto& [side, parameters] : strandSideParameters_) {
        const KnotsVector& knots = GetKnotsVector(counts, parameters);
        // A side without knots of this ramp still writes a 0. Leaving it out would shift the
        // counts of the sides after it onto the wrong side.
        knotCounts.push_back(static_cast<int>(knots.size()));
        for (const Geometry::ControlPoint& knot : knots) {
            knotPositions.push_back(knot.position);
            knotValues.push_back(knot.value);
            knotInterpolations.push_back(static_cast<int>(knot.interpolation));
        }
    }
    ParameterContainer::SetParameterValue(counts, Span<const int>(knotCounts));
    ParameterContainer::SetParameterValue(positions, Span<const float>(knotPositions));
    ParameterContainer::SetParameterValue(values, Span<const float>(knotValues));
    ParameterContainer::SetParameterValue(interpolations, Span<const int>(knotInterpolations));
}

void Propagator::SetStrandSideDataFromParameters() {
    const std::vector<int>& sides = GetArray<int>(PerStrandSideIndices);
    // The lists replace the overrides instead of adding to them. As the side list is emptied at
    // the end, a second call without refilled lists leaves no overrides at all.
    strandSideParameters_.clear();

    // The shortest of the side and scalar lists sets how many entries are read, so none is read
    // past its end. Three sides with two lengths give two entries.
    std::size_t entryCount = sides.size();
    for (const Parameter list : SideScalarParameters) entryCount = std::min(entryCount, GetArray<float>(list).size());
    for (std::size_t entry = 0; entry < entryCount; ++entry) {
        // A side listed twice shares one entry, and the later values win.
        PerStrandSideParameters& parameters = strandSideParameters_[static_cast<std::uint64_t>(sides[entry])];
        for (int scalar = 0; scalar < std::ssize(SideScalars); ++scalar)
            parameters.*SideScalars[scalar] = GetArray<float>(SideScalarParameters[scalar])[entry];
    }
    // Has to come before the side list is emptied, since each ramp is matched to its sides through
    // that list. The entries' scalars are already in place by now.
    for (const CurveParameters& curve : SideCurveParameters)
        SetCurveKnotsFromParameters(curve.counts, curve.positions, curve.values, curve.interpolations);

    // Reached when every ramp was read without a throw. The ramps' own lists keep their contents.
    ParameterContainer::SetParameterValue(PerStrandSideIndices, Span<const int>());
    for (const Parameter list : SideScalarParameters) ParameterContainer::SetParameterValue(list, Span<const float>());
}

void Propagator::SetCurveKnotsFromParameters(Parameter counts, Parameter positions, Parameter values,
                                             Parameter interpolations) {
    // These spans look into the container's own arrays, so none of these parameters may be set
    // until the loop is done.
    const Span<const int> sides(GetArray<int>(PerStrandSideIndices));
    const Span<const int> knotCounts(GetArray<int>(counts));
    const Span<const float> knotPositions(GetArray<float>(positions));
    const Span<const float> knotValues(GetArray<float>(values));
    const Span<const int> knotInterpolations(GetArray<int>(interpolations));

    // No counts at all: no side has knots of this ramp. Otherwise the checked spans throw for lists that are too
    // short, before anything is read past them.
    if (knotCounts.empty()) return;
    // Where the present side's knots begin in the joined lists. Counts of {2, 0, 3} give offsets
    // 0, 2 and 2.
    int offset = 0;
    for (int entry = 0; entry < sides.size(); ++entry) {
        const int count = knotCounts[entry];
        // Tested before the vector is allocated, so a bad count cannot ask for a huge one.
        // Subtracting the offset avoids the overflow that `offset + count` could have: with 5
        // positions and offset 2, a count of 3 passes and 4 throws.
        QV_REQUIRE_RANGE(count >= 0 && count <= knotPositions.size() - offset);
        KnotsVector knots(count);
        for (int k = 0; k < count; ++k) {
            const int interpolation = knotInterpolations[offset + k];
            // Checked while still an integer, so that a stored number outside the range is not
            // cast to the enum.
            QV_REQUIRE_RANGE(interpolation >= 0 && interpolation <= static_cast<int>(Geometry::Interpolation::Cubic));
            // The knot's index is not stored with the lists; it is set again from its place within
            // the side.
            knots[k] = {knotPositions[offset + k], knotValues[offset + k], k,
                        static_cast<Geometry::Interpolation>(interpolation)};
        }
        // Finds the entry that the scalars made, or makes one with zero scalars for a side beyond
        // their shortest list.
        PerStrandSideParameters& parameters = strandSideParameters_[static_cast<std::uint64_t>(sides[entry])];
        // The knots are moved in once all of them have been read, so a throw midway leaves no
        // half-filled ramp.
        GetKnotsVector(counts, parameters) = std::move(knots);
        offset += count;
    }
}

}  // namespace Quorvel::Plumara
