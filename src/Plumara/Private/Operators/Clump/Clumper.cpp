// The clump data, and its way into and out of the parameters.

#include "Plumara/Private/Operators/Clump/Clumper.h"

namespace Quorvel::Plumara {
namespace {

/// The parameters of a curve follow one another.
enum CurveParameter { KnotCounts, Positions, Values, Interpolations };

// Splits each position over two parallel arrays, where entry i of both belongs to the same
// position. RestorePositions joins them again by index, so the two parameters must be written
// together.
void StorePositions(Core::ParameterContainer& container, int facesId, int weightsId,
                    Span<const MeshSurfacePosition> positions) {
    std::vector<int> faces;
    std::vector<Vector3f> weights;
    for (const MeshSurfacePosition& position : positions) {
        faces.push_back(position.faceIndex);
        weights.push_back(position.barycentricCoordinate);
    }
    container.SetParameterValue(facesId, faces);
    container.SetParameterValue(weightsId, weights);
}

// Pairs entries by index up to the shorter array: 3 faces with 2 weights give 2 positions, and the
// third face is dropped.
std::vector<MeshSurfacePosition> RestorePositions(Span<const int> faces, Span<const Vector3f> weights) {
    std::vector<MeshSurfacePosition> positions;
    for (int i = 0; i < std::min(faces.size(), weights.size()); ++i) positions.push_back({faces[i], weights[i]});
    return positions;
}

template <class To, class From>
std::vector<To> Convert(const std::vector<From>& values) {
    // The braces hold two iterators, which are not values of the element type, so this picks the
    // range constructor and converts element by element. Between int and std::uint32_t the bits
    // survive both ways, so ids above the int range come back unchanged.
    return {values.begin(), values.end()};
}

}  // namespace

void Clumper::Clear() {
    clumpSurfacePositions_.clear();
    clumpCenterBaseStrandIds_.clear();
    // The guide ids have no member of their own. They live in the parameter, so they are cleared
    // there.
    EditArray<int>(ClumpCenterGuideIds).clear();
    rootSurfacePositions_.clear();
    rootBaseStrandIds_.clear();
    rootClosestClumpIndices_.clear();
    InvalidateTargetHairRootClumpIndices();
}

// Everything dropped here is derived from the clumps and their patterns. A caller's
// TargetHairContext is out of reach, so its owner has to empty it separately.
void Clumper::InvalidateTargetHairRootClumpIndices() {
    InvalidateStemSurfaceDependencies();
    InvalidateRoundClumps();
    InvalidateVolumeFillingClumps();
}

// The offsets count into the stem positions, so the two are cleared together.
void Clumper::InvalidateStemSurfaceDependencies() {
    stemSurfacePositions_.clear();
    stemEndOffsets_.clear();
}

// Searches all roots, so the cost grows with their number. Given `NoClump`, it tells whether some
// root belongs to no clump.
bool Clumper::IsClumpUsed(int clump) const {
    return std::ranges::find(rootClosestClumpIndices_, clump) != rootClosestClumpIndices_.end();
}

Clumping::MatchingSpace Clumper::GetMatchingSpace() const {
    return {Get<bool>(UseUvSpace) ? std::optional(Get<int>(UvMappingChannel)) : std::nullopt};
}

bool Clumper::IsSameRegion(const Vector3f& a, const Vector3f& b) const {
    return Clumping::IsSameRegion(a, b, Get<float>(RegionDifferenceThreshold));
}

// The pointer leads into the map. It survives the adding of other clumps, but not
// ResetClumpSettings for this clump or a reload from the parameters.
auto Clumper::GetClumpParameters(int clump) const -> const PerClumpParameters* {
    const auto found = perClumpParameters_.find(clump);
    return found == perClumpParameters_.end() ? nullptr : &found->second;
}

auto Clumper::GetClumpParameters(int clump, bool create) -> PerClumpParameters* {
    if (!create && !perClumpParameters_.contains(clump)) return nullptr;
    const PerClumpParameters shared{Get<float>(Amount), Get<float>(Twist), {}, {}, GetArray<int>(ClumpPatternIndices)};
    // try_emplace leaves an existing entry as it is, so the operator's values reach only a new
    // one. Its curves start empty and so keep following the ramps.
    return &perClumpParameters_.try_emplace(clump, shared).first->second;
}

bool Clumper::ResetClumpSettings(int clump) {
    if (perClumpParameters_.erase(clump) == 0) return false;
    // The erased settings held pattern indices of their own, so stems made with them may no longer
    // fit. Edits made through the pointer from GetClumpParameters do not come past here and need
    // their own invalidation.
    InvalidateTargetHairRootClumpIndices();
    return true;
}

auto Clumper::GetKnotsVector(Parameter knotCounts, const PerClumpParameters& settings) -> const KnotsVector& {
    if (knotCounts == ClumpAmountCurvesKnotCounts) return settings.amountCurveKnots;
    if (knotCounts == ClumpTwistCurvesKnotCounts) return settings.twistCurveKnots;
    QV_THROW(Logic, "", "Assert failed");
}

auto Clumper::GetKnotsVector(Parameter knotCounts, PerClumpParameters& settings) -> KnotsVector& {
    // The cast is sound because `settings` is not const here; the const overload merely does the
    // choosing.
    return const_cast<KnotsVector&>(GetKnotsVector(knotCounts, std::as_const(settings)));
}

// The members stay as they are; only copies go out. The guide ids are not written, as their
// parameter already holds them.
void Clumper::SetParametersFromClumpData() {
    StorePositions(*this, ClumpFaceIndices, ClumpBarycentricCoordinates, clumpSurfacePositions_);
    StorePositions(*this, RootFaceIndices, RootBarycentricCoordinates, rootSurfacePositions_);
    SetParameterValue(RootClosestClumpIndices, rootClosestClumpIndices_);
    SetParameterValue(ClumpGuideBaseStrandIds, Convert<int>(rootBaseStrandIds_));
    SetParameterValue(ClumpCenterBaseStrandIds, Convert<int>(clumpCenterBaseStrandIds_));

    std::vector<int> clumps, patterns;
    std::vector<float> amounts, twists;
    // The map runs in ascending clump order, here and in SetParametersFromCurveKnots, so entry i
    // means the same clump in all of these arrays.
    for (const auto& [clump, settings] : perClumpParameters_) {
        clumps.push_back(clump);
        amounts.push_back(settings.amount);
        twists.push_back(settings.twist);
        // Each clump's list is preceded by its length: the lists {4, 7} and {} are stored as 2, 4,
        // 7, 0.
        patterns.push_back(static_cast<int>(settings.patternIndices.size()));
        patterns.insert(patterns.end(), settings.patternIndices.begin(), settings.patternIndices.end());
    }
    SetParameterValue(PerClumpIndices, clumps);
    SetParameterValue(PerClumpAmounts, amounts);
    SetParameterValue(PerClumpTwists, twists);
    SetParameterValue(PerClumpPatternIndices, patterns);
    SetParametersFromCurveKnots(ClumpAmountCurvesKnotCounts);
    SetParametersFromCurveKnots(ClumpTwistCurvesKnotCounts);
}

void Clumper::SetParametersFromCurveKnots(Parameter knotCounts) {
    std::vector<int> counts, interpolations;
    std::vector<float> positions, values;
    for (const auto& [clump, settings] : perClumpParameters_) {
        const KnotsVector& knots = GetKnotsVector(knotCounts, settings);
        // An empty curve still stores its 0, or the counts would slip against the clump indices.
        counts.push_back(static_cast<int>(knots.size()));
        for (const Geometry::ControlPoint& knot : knots) {
            positions.push_back(knot.position);
            values.push_back(knot.value);
            interpolations.push_back(static_cast<int>(knot.interpolation));
        }
    }
    const int curve = knotCounts;
    SetParameterValue(curve + KnotCounts, counts);
    SetParameterValue(curve + Positions, positions);
    SetParameterValue(curve + Values, values);
    SetParameterValue(curve + Interpolations, interpolations);
}

void Clumper::SetClumpDataFromParameters() {
    // Moves the array out and leaves the parameter empty, so the data is not held twice.
    const auto takeInts = [&](Parameter id) { return std::exchange(EditArray<int>(id), {}); };
    const auto takeVectors = [&](Parameter id) { return std::exchange(EditArray<Vector3f>(id), {}); };

    clumpSurfacePositions_ = RestorePositions(takeInts(ClumpFaceIndices), takeVectors(ClumpBarycentricCoordinates));
    clumpCenterBaseStrandIds_ = Convert<std::uint32_t>(takeInts(ClumpCenterBaseStrandIds));
    // The clump count comes from the positions restored just above, so this must follow them. An
    // empty array stays empty, which means that no ids are known.
    if (!clumpCenterBaseStrandIds_.empty()) clumpCenterBaseStrandIds_.resize(GetClumpCount(), Clumping::NoBaseStrand);
    if (std::vector<int>& ids = EditArray<int>(ClumpCenterGuideIds); !ids.empty()) ids.resize(GetClumpCount(), NoGuide);

    rootSurfacePositions_ = RestorePositions(takeInts(RootFaceIndices), takeVectors(RootBarycentricCoordinates));
    rootClosestClumpIndices_ = takeInts(RootClosestClumpIndices);
    // Roots count only as far as both arrays reach: 5 positions with 4 clump indices leave 4
    // roots.
    const size_t rootCount = std::min(rootSurfacePositions_.size(), rootClosestClumpIndices_.size());
    rootSurfacePositions_.resize(rootCount);
    rootClosestClumpIndices_.resize(rootCount);
    // Later code can then index by any root's clump after checking for `NoClump` alone.
    std::ranges::replace_if(
        rootClosestClumpIndices_, [&](int clump) { return !IsClump(clump); }, NoClump);
    rootBaseStrandIds_ = Convert<std::uint32_t>(takeInts(ClumpGuideBaseStrandIds));
    if (!rootBaseStrandIds_.empty()) rootBaseStrandIds_.resize(rootCount, Clumping::NoBaseStrand);

    // This goes first because it clears the map that the curves are then added to. The clump
    // indices are needed by all three calls, so they are emptied only afterwards.
    SetPerClumpSettingsFromParameters();
    SetCurveKnotsFromParameters(ClumpAmountCurvesKnotCounts);
    SetCurveKnotsFromParameters(ClumpTwistCurvesKnotCounts);
    for (const Parameter id : {PerClumpIndices, PerClumpAmounts, PerClumpTwists, PerClumpPatternIndices})
        ResizeParameterArray(id, 0);
    InvalidateTargetHairRootClumpIndices();
}

void Clumper::SetPerClumpSettingsFromParameters() {
    const Span<const int> clumps = GetArray<int>(PerClumpIndices);
    const Span<const float> amounts = GetArray<float>(PerClumpAmounts), twists = GetArray<float>(PerClumpTwists);
    Span<const int> patterns = GetArray<int>(PerClumpPatternIndices);

    perClumpParameters_.clear();
    for (int i = 0; i < std::min({clumps.size(), amounts.size(), twists.size()}) && !patterns.empty(); ++i) {
        PerClumpParameters& settings = perClumpParameters_[clumps[i]];
        settings.amount = amounts[i];
        settings.twist = twists[i];
        // The loop condition ensures that there is a length to read. It is clamped to what follows
        // it: a length of 5 with 2 entries left takes 2, and a negative one takes none.
        const Span<const int> own = patterns.subspan(1, std::clamp(patterns[0], 0, patterns.size() - 1));
        settings.patternIndices.insert(settings.patternIndices.end(), own.begin(), own.end());
        patterns = patterns.subspan(1 + own.size());
    }
}

void Clumper::SetCurveKnotsFromParameters(Parameter knotCounts) {
    const int curve = knotCounts;
    const Span<const int> clumps = GetArray<int>(PerClumpIndices), counts = GetArray<int>(curve + KnotCounts);
    const Span<const float> positions = GetArray<float>(curve + Positions), values = GetArray<float>(curve + Values);
    const Span<const int> interpolations = GetArray<int>(curve + Interpolations);
    const int storedCount = std::min({positions.size(), values.size(), interpolations.size()});

    // `next` runs on across clumps, as their knots are stored end to end. With counts 2 and 3 but
    // 4 stored knots, the first clump gets knots 0 and 1, the second gets 2 and 3 and goes without
    // its third. `k` starts again at 0 for each curve.
    for (int i = 0, next = 0; i < std::min(clumps.size(), counts.size()); ++i) {
        KnotsVector& knots = GetKnotsVector(knotCounts, perClumpParameters_[clumps[i]]) = {};
        for (int k = 0; k < counts[i] && next < storedCount; ++k, ++next)
            knots.push_back(
                {positions[next], values[next], k, static_cast<Geometry::Interpolation>(interpolations[next])});
    }
}

}  // namespace Quorvel::Plumara
