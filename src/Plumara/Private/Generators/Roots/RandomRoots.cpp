// The three random methods, and `Even`, which thins the roots of one of them.

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Generators/Roots/FacePlanter.h"
#include "Plumara/Private/Generators/Roots/SampleElimination.h"
#include "Plumara/Private/Generators/Roots/TextureTriangle.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <utility>

namespace Quorvel::Plumara {
namespace {

constexpr std::uint16_t CandidateStream = 0;
constexpr int CandidatesPerEvenRoot = 4;

// Areas and shares are summed in double. A float total over a thousand faces is off by a part in a million, an error
// common to every share, so the running share would drift by up to a root over a million candidates, and whole roots
// would pass between faces whenever the mesh is scaled by other than a power of two.

using Corners = TextureTriangle;
using Geometry::Vector3d;

Vector3d ToDouble(const Vector3f& v) {
    return {v.x(), v.y(), v.z()};
}

// The faces' areas come from the mesh's points in the precision in which the mesh holds them (the host's are doubles),
// and so do `Even`'s positions and radius. Float areas would now and then land a running share on another face, on a
// mesh of many candidates, and always on a grid, whose running shares come to whole numbers; and `Even` breaks
// near-ties in their crowding by differences far below the float rounding of the points. So a mesh scaled by any factor
// gives the same roots.

using PreciseCorners = std::array<Vector3d, 3>;

double GetArea(const PreciseCorners& corners) {
    return Cross(corners[1] - corners[0], corners[2] - corners[0]).length() / 2;
}

double GetArea(const Corners& corners) {
    return GetArea(PreciseCorners{ToDouble(corners[0]), ToDouble(corners[1]), ToDouble(corners[2])});
}

Vector3d GetPoint(const PreciseCorners& corners, const MeshSurfacePosition& position) {
    const Vector3d weights(position.barycentricCoordinate);
    return corners[0] * weights.x() + corners[1] * weights.y() + corners[2] * weights.z();
}

/// Every generator shuffles with the same stream.
std::vector<int> GetShuffledFaces(int count, int seed) {
    std::vector<int> faces(count);
    std::iota(faces.begin(), faces.end(), 0);
    if (count == 0) return faces;
    UniformRandomGenerator random(MakeRandomContext(OperatorType::GuidesFromMesh, 0, seed));
    const UniformIntDistribution anyFace = random.CreateUniformIntDistribution(count);
    for (int i = 0; i < count; ++i) {
        const int a = anyFace.GetNextValue();
        std::swap(faces[a], faces[anyFace.GetNextValue()]);
    }
    return faces;
}

/// A sum of many terms in double that keeps the rounding of each addition and adds it back (Neumaier's form of Kahan's
/// summation). For terms of one sign it is off its exact value by two roundings of the sum and a term of the order of
/// n roundings squared over n terms, which is far smaller however many faces a mesh has. A plain running sum of n terms
/// may be off by n - 1 roundings of the sum, and on a grid, whose areas are all one number, it drifts in one direction
/// by a good part of that: on a thousand by a thousand quads by five parts in 1e11, a twentieth of a root of a billion.
class CompensatedSum {
public:
    void Add(double term) {
        const double sum = sum_ + term;
        // Past a sum that is not finite there is no rounding to keep, and the difference would not be a number.
        if (std::isfinite(sum))
            compensation_ += std::abs(sum_) >= std::abs(term) ? (sum_ - sum) + term : (term - sum) + sum_;
        sum_ = sum;
    }
    double Get() const { return sum_ + compensation_; }

private:
    double sum_ = 0, compensation_ = 0;
};

/// The roots due to the faces of a walk, in whole numbers: a running share of the count by weight, of which each face
/// takes the whole roots by which it lifts the whole part. The running share is `rootCount` times the running weight
/// over the total, not a sum of rounded shares, and it is `rootCount` itself once the running weight reaches the total:
/// where every face counts towards the total, no rounding leaves a fraction for the last face.
///
/// On faces of one size, as those of a grid, the running share comes to a whole number exactly, where rounding would
/// decide, and decide otherwise on the mesh scaled or turned by a hair. So a share that falls short of a whole number
/// by no more than its rounding counts as that number. The share is off its exact value:
/// - by the rounding of the areas, whose points are rounded at the mesh's scale, so that a face takes the rounding of
///   points as far from the origin as the mesh's extent: a part in a billion covers a mesh some million faces across;
/// - by two roundings each of the running weight and the total, both compensated sums, and one each of the product and
///   the quotient: six roundings, under four machine epsilons, however many faces there are.
/// The allowance is that share of the running share, so that a face of no weight takes no root and no face more than
/// one beyond its share, and not a fixed part of a root: on a grid the fractions of many running shares would lie
/// exactly at that limit. It is never more than a quarter of a root at the count itself, so that the last face's share
/// gives the count. Above a count of some 150 million the share allowed is less, a part of a root over the count, which
/// is still over a thousand times the rounding of the sums, and of the areas of a thousand by a thousand quads. That
/// part is a quarter of a root times the golden ratio's inverse, no simple fraction: on a grid of n faces the k-th
/// face's running share is k/n of the count and its allowance k/n of that part, and were the part a simple fraction, as
/// a quarter, the two would add up to a whole number at many faces for many counts, a fifth of all counts on a hundred
/// by a hundred quads.
class RunningShare {
public:
    RunningShare(int rootCount, double totalWeight) : rootCount_(rootCount), totalWeight_(totalWeight) {
        constexpr double AreaRounding = 1e-9, SumRounding = 4 * std::numeric_limits<double>::epsilon();
        constexpr double MostRoundingAtCount = MostRounding * (std::numbers::phi - 1);
        rounding_ = std::min(AreaRounding + SumRounding, MostRoundingAtCount / std::max(rootCount, 1));
    }

    /// The whole roots of the next face: 0 or more, and not finite only where the weights are not.
    double Take(double weight) {
        weight_.Add(weight);
        const double share = Get();
        // Only the faces that the filters leave out may take a share beyond the count, and so need the bound.
        const double whole = std::floor(share + std::min(share * rounding_, MostRounding));
        if (!(whole - given_ >= 1)) return 0;
        return whole - std::exchange(given_, whole);
    }
    double Get() const {
        const double weight = weight_.Get();
        return weight == totalWeight_ ? rootCount_ : rootCount_ * weight / totalWeight_;
    }
    double GetGiven() const { return given_; }

private:
    static constexpr double MostRounding = 0.25;

    int rootCount_;
    double totalWeight_;
    /// The share of the running share that counts towards its whole part.
    double rounding_;
    CompensatedSum weight_;
    double given_ = 0;
};

/// Whole numbers of roots from the faces' shares, along the shuffled order.
///
/// The faces that the filters leave out of the total get their whole roots from a running share of their own: none of
/// their roots are planted, and however large their area, or not finite, they take no precision from the running share
/// of the faces that are.
std::vector<int> RoundShares(Span<const double> weights, const Core::Array<bool>& inTotal, double totalWeight,
                             const std::vector<int>& order, int rootCount, int& total) {
    std::vector<int> counts(weights.size());
    RunningShare planted(rootCount, totalWeight), leftOut(rootCount, totalWeight);
    for (const int face : order) {
        const double whole = (inTotal[face] ? planted : leftOut).Take(weights[face]);
        counts[face] = whole < INT_MAX ? static_cast<int>(whole) : INT_MAX;
        total += std::min(counts[face], INT_MAX - total);
    }
    if (planted.Get() - planted.GetGiven() > 0.5 && counts.back() < INT_MAX) ++counts.back();
    return counts;
}

/// The sum, over the triangles that count, of the square of each one's longest edge: what their area would be, about,
/// were they not flattened; 0 for none.
double GetSizeSquared(const IPolygonMeshSA& mesh, const Core::Array<bool>& inTotal) {
    double sum = 0;
    for (int triangle = 0; triangle < std::ssize(inTotal); ++triangle) {
        if (!inTotal[triangle]) continue;
        const auto corners = mesh.GetTriangleVertices(triangle);
        double longest = 0;
        for (int corner = 0; corner < 3; ++corner)
            longest =
                std::max(longest, Geometry::Vector3d(corners[(corner + 1) % 3] - corners[corner]).lengthSquared());
        sum += longest;
    }
    return sum;
}

/// The faces' areas, and the largest magnitude of any coordinate of the corners of the faces that count, each corner
/// read once.
double GetAreas(const IPolygonMeshSA& mesh, const Core::Array<bool>& inTotal, Core::Array<double>& areas) {
    const auto getBlockExtent = [&](int first, int last) {
        double extent = 0;
        for (int face = first; face < last; ++face) {
            const PreciseCorners corners = mesh.GetTriangleVerticesInDouble(face);
            areas[face] = GetArea(corners);
            if (!inTotal[face]) continue;
            for (const Vector3d& corner : corners)
                extent = std::max({extent, std::abs(corner.x()), std::abs(corner.y()), std::abs(corner.z())});
        }
        return extent;
    };
    return ParallelReduce(0, static_cast<int>(areas.size()), 0.0, getBlockExtent,
                          [](double a, double b) { return std::max(a, b); });
}

/// How far rounding the points of a mesh to floats could move the areas of its faces, told from the largest coordinate
/// of the corners of the faces that count, `extent`. That rounding moves a corner by up to half a float's step of the
/// extent along each axis, and so a face's area by that times half its perimeter. The bounds follow the faces' size, so
/// the answers are the same at any scale; neither a point that those faces do not use nor a face left out widens them.
class AreaRounding {
public:
    AreaRounding(const IPolygonMeshSA& mesh, double extent)
        : mesh_(mesh),
          cornerRounding_(std::sqrt(3.0) * 0.5 * std::numeric_limits<float>::epsilon() * extent),
          // The margins keep the two reaches on their sides of the perimeter's, whatever the rounding of the three.
          mostReach_(cornerRounding_ * 6 * std::numbers::sqrt3 * extent * (1 + 1e-9)) {}

    /// Whether the face's area lies within twice the most that rounding could move it from `mean`: twice, as the
    /// mean moves too.
    ///
    /// Most faces are told by their area alone: a triangle's perimeter is at least that of the equilateral triangle of
    /// its area, and at most three times the diagonal of the box that holds the corners. Only a face between those two
    /// reaches has its perimeter measured, so the answer is that of the perimeters.
    bool IsNear(int face, double area, double mean) const {
        const double offMean = std::abs(area - mean);
        if (offMean <= GetLeastMove(area)) return true;
        if (!(offMean <= mostReach_)) return false;
        return offMean <= GetMostMove(face);
    }

    /// Twice the most that rounding could move the face's area.
    double GetMostMove(int face) const {
        const auto corners = mesh_.GetTriangleVerticesInDouble(face);
        double perimeter = 0;
        for (int corner = 0; corner < 3; ++corner) perimeter += Distance(corners[(corner + 1) % 3], corners[corner]);
        return cornerRounding_ * perimeter;
    }

    /// Twice the most that rounding could move the area of the equilateral triangle of that area: no more than that of
    /// any triangle of the area.
    double GetLeastMove(double area) const { return cornerRounding_ * std::sqrt(EquilateralPerimeterSquared * area); }

    /// More than twice the most that rounding could move any face's area.
    double GetMostReach() const { return mostReach_; }

private:
    static constexpr double EquilateralPerimeterSquared = 12 * std::numbers::sqrt3 * (1 - 1e-9);

    const IPolygonMeshSA& mesh_;
    double cornerRounding_, mostReach_;
};

/// The faces of one size but for the rounding of their points.
struct FaceSize {
    /// The area of the first face, and twice the most that rounding could move it.
    double first = 0, firstMove = 0;
    CompensatedSum area;
    int count = 0;
    double mean = 0;
    /// The most that rounding could move the mean, twice over.
    double mostMove = 0;
    /// The number of units of the size.
    int units = 0;
};

/// A mesh of more sizes, or whose sizes need more units, keeps its areas: more sizes are seldom whole numbers of one
/// unit, and more units would let sizes of no simple ratio pass for whole numbers of one.
constexpr int MostFaceSizes = 8, MostUnitsInSmallest = 8, MostUnits = 512;

/// The sizes of the faces that count, when they are few, each face in one, of the first that it is near; or nothing.
/// The answer is the same at any scale: the bounds follow the faces' size.
std::optional<std::vector<FaceSize>> SortBySize(const AreaRounding& rounding, Span<const double> areas,
                                                const Core::Array<bool>& inTotal, double total, Span<int> sizeOfFace) {
    std::vector<FaceSize> sizes;
    for (int face = 0; face < std::ssize(areas); ++face) {
        if (!inTotal[face]) continue;
        // A face is of a size whose first face it is near, within what rounding could move either.
        const double area = areas[face], leastMove = rounding.GetLeastMove(area);
        double mostMove = -1;
        const auto near = std::ranges::find_if(sizes, [&](const FaceSize& size) {
            const double offFirst = std::abs(area - size.first);
            if (offFirst <= leastMove) return true;
            if (!(offFirst <= rounding.GetMostReach())) return false;
            if (mostMove < 0) mostMove = rounding.GetMostMove(face);
            return offFirst <= std::max(mostMove, size.firstMove);
        });
        const auto size = static_cast<int>(near - sizes.begin());
        if (size == std::ssize(sizes)) {
            if (size == MostFaceSizes) return std::nullopt;
            FaceSize& added = sizes.emplace_back();
            added.first = area;
            added.firstMove = mostMove < 0 ? rounding.GetMostMove(face) : mostMove;
        }
        sizeOfFace[face] = size;
        sizes[size].area.Add(areas[face]);
        ++sizes[size].count;
    }
    // One size takes its mean from the total, which the walk sums: the shares are the same to the bit as ever.
    for (FaceSize& size : sizes) size.mean = sizes.size() == 1 ? total / size.count : size.area.Get() / size.count;
    for (int face = 0; face < std::ssize(areas); ++face) {
        if (!inTotal[face]) continue;
        FaceSize& size = sizes[sizeOfFace[face]];
        if (!rounding.IsNear(face, areas[face], size.mean)) return std::nullopt;
        if (sizes.size() > 1) size.mostMove = std::max(size.mostMove, rounding.GetMostMove(face));
    }
    return sizes;
}

/// Gives each size its number of units of one common unit, the fewest that make every size a whole number of them
/// within its rounding and the unit's; false when no few units do, or when rounding cannot tell the smallest size from
/// none. A mean lies within half its `mostMove` of the mean of the unrounded faces, and the unit within half its own:
/// a size whose mean is farther from its whole units than those two allow differs by more than rounding. The bounds
/// keep sizes of no simple ratio, whose running shares come to whole numbers only by chance, from passing for whole
/// numbers of a unit but seldom with two sizes, and hardly ever with more.
bool CountUnits(std::vector<FaceSize>& sizes) {
    const FaceSize& smallest = *std::ranges::min_element(sizes, {}, &FaceSize::mean);
    if (!(smallest.mean > smallest.mostMove)) return false;
    for (int perSmallest = 1; perSmallest <= MostUnitsInSmallest; ++perSmallest) {
        const double unit = smallest.mean / perSmallest, unitMove = smallest.mostMove / perSmallest;
        const bool isWhole = std::ranges::all_of(sizes, [&](FaceSize& size) {
            const double units = std::round(size.mean / unit);
            if (!(units <= MostUnits)) return false;
            size.units = static_cast<int>(units);
            return std::abs(size.mean - units * unit) <= (size.mostMove + units * unitMove) / 2;
        });
        if (isWhole) return true;
    }
    return false;
}

/// Each face's weight, where the faces that count are of a few sizes but for the rounding of their points, as a
/// grid's are, or a grid's with some cells cut finer, and the sizes are whole numbers of a common unit: the number of
/// units of its size times the total over their sum. Their running shares come to whole numbers, which rounding of
/// the points, at the scale of the mesh or of the file that it came from, would settle on either side; weights in
/// whole units settle them alike at any scale. Nothing for other meshes, which keep their areas to the bit. On faces
/// all of one size the weight is the mean area.
std::optional<Core::Array<double>> GetWeightsBySize(const IPolygonMeshSA& mesh, Span<const double> areas,
                                                    const Core::Array<bool>& inTotal, double total, double extent) {
    Core::Array<int> sizeOfFace(areas.size(), -1);
    std::optional<std::vector<FaceSize>> sizes =
        SortBySize(AreaRounding(mesh, extent), areas, inTotal, total, sizeOfFace);
    if (!sizes || sizes->empty()) return std::nullopt;
    if (sizes->size() == 1)
        (*sizes)[0].units = 1;
    else if (!CountUnits(*sizes))
        return std::nullopt;
    long long unitCount = 0;
    for (const FaceSize& size : *sizes) unitCount += static_cast<long long>(size.units) * size.count;
    const double unit = total / static_cast<double>(unitCount);
    Core::Array<double> weights(areas.begin(), areas.end());
    for (int face = 0; face < std::ssize(areas); ++face)
        if (inTotal[face]) weights[face] = (*sizes)[sizeOfFace[face]].units * unit;
    return weights;
}

}  // namespace

bool RootGenerator::GetFaceShares(FaceShares& shares, const std::vector<int>& order, GenRandomStats& stats) const {
    const IPolygonMeshSA& mesh = *distributionMesh_;
    const int triangleCount = mesh.GetTriangleCount();
    if (rootGenerationMethod_ == RandomFace) {
        shares = {Core::Array<double>(triangleCount, 1.0), Core::Array<bool>(triangleCount, true),
                  static_cast<double>(triangleCount)};
        return true;
    }

    const bool inUv = rootGenerationMethod_ == RandomUV;
    QV_REQUIRE(inUv || rootGenerationMethod_ == RandomArea, "Assert failed");
    if (inUv && !mesh.HasTextureChannel(mappingChannel_)) {
        QV_LOG_ERROR("Mapping channel {} doesn't exist for this mesh", mappingChannel_);
        return false;
    }
    const auto getCorners = [&](int triangle) { return mesh.GetTriangleTextureCoordinates(mappingChannel_, triangle); };

    // The total, over the faces that pass the filters, takes the texture coordinates' third component too; the shares
    // do not. It is summed in the order of the walk and in the same way as the walk's running weight, so that it is
    // that weight to the last bit where all faces count.
    shares.inTotal = FilterTriangles();
    Core::Array<double> areas =
        inUv ? Tabulate(triangleCount, [&](int triangle) { return GetArea(getCorners(triangle)); })
             : Core::Array<double>::Uninitialized(triangleCount);
    const double extent = inUv ? 0 : GetAreas(mesh, shares.inTotal, areas);
    CompensatedSum total;
    for (const int triangle : order)
        if (shares.inTotal[triangle]) total.Add(areas[triangle]);
    shares.total = total.Get();
    if (!IsAreaValid(shares.total, inUv, inUv ? 0 : GetSizeSquared(mesh, shares.inTotal))) return false;
    if (inUv) {
        shares.weights =
            Tabulate(triangleCount, [&](int triangle) { return GetAreaInUv<double>(getCorners(triangle)); });
        return true;
    }
    stats.totalArea = shares.total;
    // Faces of a few sizes in whole units take their shares by units; other meshes keep their areas to the bit.
    if (std::optional<Core::Array<double>> bySize =
            GetWeightsBySize(mesh, areas, shares.inTotal, shares.total, extent)) {
        areas = std::move(*bySize);
        CompensatedSum unitTotal;
        for (const int triangle : order)
            if (shares.inTotal[triangle]) unitTotal.Add(areas[triangle]);
        shares.total = unitTotal.Get();
    }
    shares.weights = std::move(areas);
    return true;
}

bool RootGenerator::GetRandomCounts(std::vector<int>& counts, GenRandomStats& stats) const {
    counts.clear();
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return false;
    const int triangleCount = distributionMesh_->GetTriangleCount();
    const std::vector<int> order = GetShuffledFaces(triangleCount, randomSeed_);
    FaceShares shares;
    if (!GetFaceShares(shares, order, stats)) return false;
    if (triangleCount == 0) return true;
    counts = RoundShares(shares.weights, shares.inTotal, shares.total, order, rootCount_, stats.generatedRootCount);
    return true;
}

bool RootGenerator::GenRootsRandom(Roots& roots, GenRandomStats* stats) const {
    QV_PROFILE_FUNCTION();
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return false;
    GenRandomStats unwantedStats;
    const size_t first = roots.size();
    std::vector<int> offered;
    if (!PlantRandomCandidates(roots, stats ? *stats : unwantedStats, offered)) return false;
    NameRoots(roots, first, offered);
    return true;
}

bool RootGenerator::PlantRandomCandidates(Roots& roots, GenRandomStats& stats, std::vector<int>& offered) const {
    offered.clear();
    std::vector<int> counts;
    if (!GetRandomCounts(counts, stats)) return false;
    if (counts.empty()) return true;
    const bool hasCoordinates = distributionMesh_->HasTextureChannel(mappingChannel_);
    PlantOnFaces(
        roots, CandidateStream,
        [&](FacePlanter& face) { RandomRootsFromUV(face, counts[face.triangle], hasCoordinates); }, &offered);
    return true;
}

void RootGenerator::RandomRootsFromUV(FacePlanter& face, int count, bool hasTextureCoordinates) const {
    if (count == 0) return;
    TextureTriangle corners{};
    if (hasTextureCoordinates)
        corners = distributionMesh_->GetTriangleTextureCoordinates(mappingChannel_, face.triangle);
    for (Vector3f& corner : corners) corner.z() = 0;

    for (int candidate = 0; candidate < count; ++candidate) {
        const float r1 = face.random.GetNextFloatValue();
        const Vector3f weights = GetRandomBarycentricCoordinate2(r1, face.random.GetNextFloatValue());
        face.Offer(MeshSurfacePosition{face.triangle, weights}.Interpolate(corners.data()), weights);
    }
}

void RootGenerator::GenRootsEven(Roots& roots, int maxCount) {
    QV_PROFILE_FUNCTION();
    rootCount_ = std::clamp(rootCount_, 0, INT_MAX / CandidatesPerEvenRoot) * CandidatesPerEvenRoot;
    Roots candidates;
    GenRandomStats stats;
    std::vector<int> offered;
    rootGenerationMethod_ = RandomArea;
    PlantRandomCandidates(candidates, stats, offered);
    rootGenerationMethod_ = Even;
    if (candidates.empty()) return;

    // The candidates' ids, of their triangle and number, give an order that does not depend on the threads.
    const auto getSignedId = [](const Root& root) { return static_cast<std::int32_t>(root.id); };
    if (!std::ranges::is_sorted(candidates, {}, getSignedId)) std::ranges::stable_sort(candidates, {}, getSignedId);

    // Three times the largest radius at which the candidates could be packed. The statistics also count the faces that
    // the filters leave out, but the area does not.
    constexpr float SmallestDensity = 1e-5f;
    const auto packedCount = static_cast<double>(std::max(std::min(stats.generatedRootCount, rootCount_), 1));
    const double radius = 3 * std::sqrt(stats.totalArea / (packedCount * 2 * std::numbers::sqrt3));
    const int candidateCount = static_cast<int>(candidates.size());
    const Core::Array<EliminationSample> samples = Tabulate(candidateCount, [&](int i) {
        const Root& root = candidates[i];
        return EliminationSample{
            GetPoint(distributionMesh_->GetTriangleVerticesInDouble(root.position.faceIndex), root.position),
            radius / std::sqrt(static_cast<double>(std::max(root.value, SmallestDensity)))};
    });

    std::vector<int> kept =
        EliminateSamples(samples, (candidateCount + CandidatesPerEvenRoot / 2) / CandidatesPerEvenRoot);
    if (maxCount >= 0) {
        const float acceptedShare = static_cast<float>(candidateCount) / static_cast<float>(rootCount_);
        kept.resize(std::min<size_t>(kept.size(), TruncateOr(static_cast<float>(maxCount) * acceptedShare, INT_MAX)));
    }
    if (sequentialRootIds_) std::ranges::sort(kept);

    const size_t first = roots.size();
    roots.ResizeUninitialized(first + kept.size());
    ParallelForEach(0, static_cast<int>(kept.size()), [&](int i) {
        roots[first + i] = candidates[kept[i]];
        if (sequentialRootIds_) roots[first + i].id = static_cast<StrandId>(first + i);
    });
    NameRoots(roots, first, offered);
}

}  // namespace Quorvel::Plumara
