// Where the side strands leave their base strands.

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>

#include "Geometry/Native/PointBlend.h"
#include "NativeTools/Log.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/StrandChannelAccessor.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {
namespace {

/// The sub-ids of the operator's random streams.
enum StreamId : std::uint16_t { ShapeStream = 0, PlacementStream = 1 };

/// The ramp that each side draws its roots by: its own, where it has distribution knots, else the operator's.
class DistributionCurves {
public:
    // Keys count sides from 1 while the placement counts them from 0, so the parameters under key
    // 3 become the curve of side 2. Key 0, keys above the side count and sides without knots get
    // no entry, which leaves those sides to the common ramp.
    DistributionCurves(const RampFunction* common, int sideCount,
                       const std::map<std::uint64_t, PerStrandSideParameters>& sides)
        : common_(common) {
        for (const auto& [key, parameters] : sides) {
            if (parameters.distributionKnots.empty() || key < 1 || key > static_cast<std::uint64_t>(sideCount))
                continue;
            auto curve = std::make_unique<CurveDiagramData>();
            curve->SetKnots(parameters.distributionKnots, false);
            curve->ValidateCache();
            own_.emplace(static_cast<int>(key - 1), std::move(curve));
        }
    }

    // The result is null when the side has no curve of its own and the operator has no ramp, which
    // `Accepts` reads as no ramp at all. The side curves belong to this object, so the pointer
    // must not outlive it.
    const RampFunction* operator[](int side) const {
        if (own_.empty()) return common_;
        const auto found = own_.find(side);
        return found == own_.end() ? common_ : found->second.get();
    }

private:
    const RampFunction* common_;
    std::map<int, std::unique_ptr<CurveDiagramData>> own_;
};

}  // namespace

/// Draws the candidates for roots along one base strand at a time and keeps those that pass.
class RootPlacement {
public:
    // Members are initialised in the order of their declarations: `high_` comes before `low_`,
    // which is capped by it, and `placement_` before the two distributions created from it. A high
    // of 0.4 with a low of 0.7 gives the range 0.4 to 0.4, so a reversed range shrinks to a point.
    RootPlacement(Propagator& propagator, const IHair& hair, const IPolygonMeshSA* mesh)
        : propagator_(propagator),
          hair_(hair),
          channel_(propagator.distributionChannel_, hair, mesh),
          hasChannel_(propagator.distributionChannel_.IsSet()),
          map_(propagator.distributionMap_),
          curves_(propagator.distributionCurve_, SideCount(propagator), propagator.strandSideParameters_),
          sideCount_(SideCount(propagator)),
          operatorId_(static_cast<std::uint32_t>(propagator.Get<int>(Propagator::OperatorId))),
          acceptance_(MakeRandomContext(OperatorType::Propagation, PlacementStream,
                                        propagator.Get<int>(Propagator::RandomSeed))),
          placement_(MakeRandomContext(OperatorType::Propagation, PlacementStream,
                                       propagator.Get<int>(Propagator::RandomSeed))),
          jitterAmount_(propagator.Get<float>(Propagator::UniformRandomness)),
          high_(std::clamp(propagator.Get<float>(Propagator::HighRange), 0.0f, 1.0f)),
          low_(std::min(std::clamp(propagator.Get<float>(Propagator::LowRange), 0.0f, 1.0f), high_)),
          position_(placement_.CreateUniformFloatDistribution(low_, high_)),
          jitter_(placement_.CreateUniformFloatDistribution(-jitterAmount_, jitterAmount_)) {
        if (map_.HasMap()) map_.InitializeTiles();
    }

    /// The side strands cannot tell sides below 1 apart.
    static int SideCount(const Propagator& propagator) {
        // At least 1, because `NextSide` takes a remainder by this number and a count of 0 would
        // divide by zero.
        return std::max(propagator.Get<int>(Propagator::SideCount), 1);
    }

    /// `count` candidates spread evenly or at random between the ends of the range.
    void PlaceAlongStrand(int strand, StrandId base, int pointCount, int count, bool atRandom) {
        BeginStrand(strand);
        // Random positions restart from the strand's id, so they do not depend on how many
        // candidates the strands before it had.
        if (atRandom) placement_.RestartWithIndex(base);
        for (int i = 0; i < count; ++i) {
            const int side = NextSide();
            // A lone candidate goes to the middle, which also avoids dividing by zero. Three
            // candidates in a range of 0.2 to 0.8 get the spreads 0, 0.5 and 1 and so land at 0.2,
            // 0.5 and 0.8.
            const float spread = count < 2 ? 0.5f : static_cast<float>(i) / static_cast<float>(count - 1);
            const float t = Jittered(atRandom ? position_.GetNextValue() : low_ + (high_ - low_) * spread);
            // The channel is read at the nearest vertex, not blended: on 5 points a position of
            // 0.6 gives 2.4 and so vertex 2.
            const int vertex = static_cast<int>(std::round(static_cast<float>(pointCount - 1) * t));
            // The id is made from `i`, which counts rejected candidates too, so a rejection leaves
            // the ids of the later roots as they are. `GetAbsentSideStrands` numbers its
            // candidates in the same way.
            if (Accepts(strand, vertex, t, curves_[side])) Add(base, t, static_cast<std::uint32_t>(i), side);
        }
    }

    /// One candidate at each vertex inside the range.
    void PlaceAtVertices(int strand, StrandId base, int pointCount) {
        BeginStrand(strand);
        for (int k = 0; k < pointCount; ++k) {
            // The side is taken before the range test, so vertices outside the range use up sides
            // as well. With 3 sides and a first strand whose vertex 0 is out of range, vertex 1
            // still gets side 1.
            const int side = NextSide();
            float t = pointCount > 1 ? static_cast<float>(k) / static_cast<float>(pointCount - 1) : 0;
            // The range is tested on the vertex's own position, before the jitter, so a jittered
            // root may end up outside the range, though not off the strand.
            if (t < low_ || t > high_) continue;
            t = Jittered(t);
            if (Accepts(strand, k, t, curves_[side])) Add(base, t, static_cast<std::uint32_t>(k), side);
        }
    }

private:
    void BeginStrand(int strand) {
        acceptance_.RestartWithIndex(static_cast<std::uint32_t>(strand) + 1);
        // Forgets the coordinate of the strand before; without this its map value would be applied
        // to the new strand.
        hasCoordinate_ = false;
    }

    /// Sides run on from one base strand to the next.
    int NextSide() { return static_cast<int>(candidate_++ % static_cast<std::uint64_t>(sideCount_)); }

    float Jittered(float t) {
        // Without jitter nothing is drawn, so the stream is left for the random positions alone.
        if (jitterAmount_ == 0) return t;
        return std::clamp(t + jitter_.GetNextValue(), 0.0f, 1.0f);
    }

    /// Draws only when something makes the candidate less than certain.
    bool Accepts(int strand, int vertex, float t, const RampFunction* curve) {
        // With no ramp, channel or map each candidate passes, and the acceptance stream is not
        // touched.
        if (!curve && !hasChannel_ && !map_.HasMap()) return true;
        float chance = 1;
        if (hasChannel_) {
            chance = channel_.GetValue(strand, vertex);
            // The factors multiply: a channel value of 0.5 and a ramp value of 0.4 give a chance
            // of 0.2. Once the channel has given 0 or less, neither the ramp nor the map is
            // evaluated.
            if (chance > 0 && curve) chance *= curve->Evaluate(t);
        } else if (curve) {
            chance *= curve->Evaluate(t);
        }
        // A strand whose texture coordinate cannot be read keeps its chance as it was, as though
        // there were no map.
        if (chance > 0 && map_.HasMap() && ReadRootCoordinate(strand)) chance *= map_.GetValue(coordinate_);
        // A draw may round up to 1, which a chance of 1 takes all the same; every candidate draws its word.
        const float draw = acceptance_.GetNextFloatValue();
        return chance > draw || chance >= 1;
    }

    /// The base strand's first texture coordinate, read once for all its candidates.
    bool ReadRootCoordinate(int strand) {
        if (!hasCoordinate_) {
            coordinateRead_ = hair_.GetTextureCoordinates(0, strand, 1, &coordinate_, IHair::PerStrand);
            hasCoordinate_ = true;
        }
        // A failed read is remembered like a successful one, so the hair is asked once per strand
        // either way.
        return coordinateRead_;
    }

    // The four arrays grow together, and one index into them describes one root. An array left out
    // here would shift the data of the roots after it.
    void Add(StrandId base, float t, std::uint32_t candidate, int side) {
        propagator_.rootBaseStrandIds_.push_back(base);
        propagator_.rootPositions_.push_back(t);
        // The operator's id goes into the hash beside the base strand and the candidate, so
        // operators with different ids do not hash the same input for the same candidate.
        propagator_.rootStrandIds_.push_back(StrandIdHashFunction(base, candidate, static_cast<int>(operatorId_)));
        propagator_.rootSides_.push_back(side);
    }

    Propagator& propagator_;
    const IHair& hair_;
    const StrandChannelAccessor channel_;
    const bool hasChannel_;
    TextureMapWithPerStrandValues map_;
    const DistributionCurves curves_;
    const int sideCount_;
    const std::uint32_t operatorId_;
    UniformRandomGenerator acceptance_;
    UniformRandomGenerator placement_;
    const float jitterAmount_;
    const float high_;
    const float low_;
    const UniformFloatDistribution position_;
    const UniformFloatDistribution jitter_;
    std::uint64_t candidate_ = 0;
    bool hasCoordinate_ = false;
    bool coordinateRead_ = false;
    Vector3f coordinate_;
};

void Propagator::ClearRoots() {
    rootBaseStrandIds_.clear();
    rootPositions_.clear();
    rootStrandIds_.clear();
    rootSides_.clear();
}

// Rebuilds the root arrays and the strand and vertex counts from scratch. The result is true even
// when there are no roots; the counts then describe the base hair alone.
bool Propagator::GenerateRoots(const IHair& hair, const IPolygonMeshSA* mesh) {
    const auto method = Get<GenerationMethod>(RootGenerationMethod);
    const int count = Get<int>(RootCount);
    baseStrandCount_ = hair.GetStrandCount();
    baseVertexCount_ = hair.GetVertexCount();
    verticesPerRoot_ = std::max(Get<int>(VerticesPerRootCount), 1);
    sideStrandCount_ = 0;
    ClearRoots();

    int perStrand = 0;
    // This is an upper bound, used for the size check and for reserving memory; groups, range and
    // chance may leave fewer roots. By vertex, each vertex of the base hair is one candidate.
    std::int64_t candidateCount = baseVertexCount_;
    if (method == GenerationMethod::Uniform || method == GenerationMethod::Random) {
        // A total is shared out by integer division and the remainder is dropped: 1000 roots on
        // 300 strands give 3 each, 900 in all. Without base strands the share is 0, which also
        // avoids the division by zero.
        perStrand = Get<bool>(CountPerStrand) ? count : baseStrandCount_ > 0 ? count / baseStrandCount_ : 0;
        candidateCount = std::int64_t{std::max(perStrand, 0)} * baseStrandCount_;
    } else if (method != GenerationMethod::Vertex) {
        candidateCount = 0;
    }
    // A count that the vertex array could never hold would only run for ever.
    if (candidateCount * verticesPerRoot_ > INT_MAX - std::int64_t{baseVertexCount_}) {
        QV_LOG_ERROR("Cannot propagate {} strands: too many vertices", candidateCount);
        // The limit keeps the sum in `vertexCount_` within an int. 300 million candidates of 8
        // vertices would need 2.4 billion, above INT_MAX, so they are dropped and the hair gets no
        // side strands.
        candidateCount = 0;
    }

    if (candidateCount > 0) {
        RootPlacement placement(*this, hair, mesh);
        rootBaseStrandIds_.reserve(candidateCount);
        rootPositions_.reserve(candidateCount);
        rootStrandIds_.reserve(candidateCount);
        rootSides_.reserve(candidateCount);

        const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
        const Span<const StrandId> ids = hair.ReadStrandIds();
        const StrandLayout layout = hair.GetStrandLayout();
        for (int strand = 0; strand < baseStrandCount_; ++strand) {
            // A strand outside the groups is skipped before any candidate is made, so it uses up
            // no sides.
            if (!groups.IsOperatorApplicableToStrand(strand)) continue;
            // Without ids the strand's index stands in for its id, which is why
            // `GetRootBaseStrandIndices` can hand the stored values back as indices for such a
            // hair.
            const StrandId base = strand < ids.size() ? ids[strand] : static_cast<StrandId>(strand);
            const int pointCount = layout[strand].vertexCount;
            if (method == GenerationMethod::Vertex) {
                placement.PlaceAtVertices(strand, base, pointCount);
            } else {
                placement.PlaceAlongStrand(strand, base, pointCount, perStrand, method == GenerationMethod::Random);
            }
        }
        // Memory was reserved for each candidate, so a strict map or ramp would otherwise leave
        // much of it held but empty.
        rootBaseStrandIds_.shrink_to_fit();
        rootPositions_.shrink_to_fit();
        rootStrandIds_.shrink_to_fit();
        rootSides_.shrink_to_fit();
    }

    sideStrandCount_ = static_cast<int>(rootSides_.size());
    sideVertexCount_ = verticesPerRoot_ * sideStrandCount_;
    strandCount_ = baseStrandCount_ + sideStrandCount_;
    vertexCount_ = baseVertexCount_ + sideVertexCount_;
    return true;
}

// Names the side strands that the absent base strands would have, with the hash and candidate
// numbers that `RootPlacement` uses. It draws nothing, so it lists each candidate whether or not a
// ramp, channel or map would have rejected it.
std::vector<AbsentStrand> Propagator::GetAbsentSideStrands() const {
    std::vector<AbsentStrand> ids;
    if (!absent || absent->empty()) return ids;
    const auto method = Get<GenerationMethod>(RootGenerationMethod);
    const std::uint32_t operatorId = static_cast<std::uint32_t>(Get<int>(OperatorId));
    const auto add = [&](const AbsentStrand& base, std::uint32_t candidate) {
        // A side strand takes over the slot of its base strand.
        ids.push_back({base.slot, StrandIdHashFunction(base.id, candidate, static_cast<int>(operatorId))});
    };
    // At vertices a strand's side strands follow its points, which the share does not know of the strands it lacks:
    // a share there names its side strands without them.
    if (method != GenerationMethod::Uniform && method != GenerationMethod::Random) return ids;
    const std::int64_t absentCount = std::ssize(absent->inOrder);
    // A total count is divided among present and absent strands together: 1000 roots for 300
    // present and 200 absent strands make 2 per strand, and so 400 names.
    const std::int64_t wholeCount = std::int64_t{baseStrandCount_} + absentCount;
    const int count = Get<int>(RootCount);
    const std::int64_t perStrand = Get<bool>(CountPerStrand) ? count : count / wholeCount;
    if (perStrand <= 0 || perStrand * absentCount > INT_MAX) return ids;
    ids.reserve(perStrand * absentCount);
    for (const AbsentStrand& base : absent->inOrder)
        for (std::int64_t i = 0; i < perStrand; ++i) add(base, static_cast<std::uint32_t>(i));
    return ids;
}

// Lists the values that `GetAbsentSideStrands` reads besides the absent strands themselves. A
// setting newly used there must be added here too, or two different results would share one key.
std::vector<std::uint64_t> Propagator::GetAbsentSideStrandsKey() const {
    std::vector<std::uint64_t> key;
    const auto mix = [&](std::uint64_t value) { key.push_back(value); };
    mix(static_cast<std::uint64_t>(Get<GenerationMethod>(RootGenerationMethod)));
    mix(static_cast<std::uint32_t>(Get<int>(OperatorId)));
    mix(static_cast<std::uint32_t>(Get<int>(RootCount)));
    mix(Get<bool>(CountPerStrand));
    mix(static_cast<std::uint32_t>(baseStrandCount_));
    return key;
}

// The result runs parallel to the root arrays. If the lookup fails it is empty, however many roots
// there are, so callers must go by its size and not by that of the root arrays.
std::vector<int> Propagator::GetRootBaseStrandIndices(const IHair& hair) const {
    std::vector<int> indices(rootBaseStrandIds_.begin(), rootBaseStrandIds_.end());
    if (!hair.HasStrandIds()) return indices;
    if (!hair.GetStrandIndices(rootBaseStrandIds_.data(), static_cast<int>(indices.size()), indices.data())) {
        QV_LOG_WARNING("Cannot retrieve strand indices from ids");
        return {};
    }
    return indices;
}

std::vector<Vector3f> Propagator::GenerateRootPositions(const IHair& hair, const IPolygonMeshSA* mesh,
                                                        IHair::CoordinateSpace space) {
    GenerateRoots(hair, mesh);
    const std::vector<int> bases = GetRootBaseStrandIndices(hair);
    std::vector<Vector3f> positions;
    positions.reserve(bases.size());
    std::vector<Vector3f> points;
    Geometry::PointBlend blend = Geometry::Blend;
    int previousBase = -1;
    for (std::size_t root = 0; root < bases.size(); ++root) {
        // Roots whose base has no index are left out, so the positions can be fewer than the roots
        // and do not share their numbering.
        if (bases[root] < 0) continue;
        // Roots of one strand follow each other, as `GenerateRoots` goes strand by strand, so the
        // points are read again only when the base changes.
        if (bases[root] != std::exchange(previousBase, bases[root])) {
            points = hair.GetStrandPoints(bases[root], space);
            blend = Geometry::MustKeepSharedAlong(points) ? Geometry::BlendKeepingShared : Geometry::Blend;
        }
        positions.push_back(GetPointOnStrand(rootPositions_[root], points.data(), static_cast<int>(points.size()),
                                             nullptr, nullptr, blend));
    }
    return positions;
}

// An empty strand gives a default point and leaves `lower` and `upper` unwritten. Either pointer
// may be null.
Vector3f Propagator::GetPointOnStrand(float position, const Vector3f* points, int count, int* lower, int* upper,
                                      Geometry::PointBlend blend) {
    if (count <= 0) return {};
    const float x = static_cast<float>(count - 1) * std::clamp(position, 0.0f, 1.0f);
    // Capping at the last but one point keeps `above` in the array. On 5 points a position of 0.6
    // gives x = 2.4 and blends points 2 and 3 by 0.4; a position of 1 gives points 3 and 4 with a
    // weight of 1. A single point is blended with itself.
    const int below = std::min(static_cast<int>(x), std::max(count - 2, 0));
    const int above = std::min(below + 1, count - 1);
    if (lower) *lower = below;
    if (upper) *upper = above;
    return blend(points[below], points[above], x - static_cast<float>(below));
}

}  // namespace Quorvel::Plumara
