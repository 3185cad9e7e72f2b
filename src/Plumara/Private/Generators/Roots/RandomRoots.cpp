// The three random methods, and `Even`, which thins the roots of one of them.

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Generators/Roots/FacePlanter.h"
#include "Plumara/Private/Generators/Roots/SampleElimination.h"
#include "Plumara/Private/Generators/Roots/TextureTriangle.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

#include <numbers>
#include <numeric>

namespace Quorvel::Plumara {
namespace {

constexpr std::uint16_t CandidateStream = 0;
constexpr int CandidatesPerEvenRoot = 4;

float GetArea(const std::array<Vector3f, 3>& corners) {
    return Cross(corners[1] - corners[0], corners[2] - corners[0]).length() / 2;
}

/// Every generator shuffles with the same stream.
std::vector<int> GetShuffledFaces(int count, int seed) {
    std::vector<int> faces(count);
    std::iota(faces.begin(), faces.end(), 0);
    UniformRandomGenerator random(MakeRandomContext(OperatorType::GuidesFromMesh, 0, seed));
    const UniformIntDistribution anyFace = random.CreateUniformIntDistribution(count);
    for (int i = 0; i < count; ++i) {
        const int a = anyFace.GetNextValue();
        std::swap(faces[a], faces[anyFace.GetNextValue()]);
    }
    return faces;
}

/// Whole numbers of roots from the faces' shares. Each face passes its fraction on to the next of a shuffled order.
std::vector<int> RoundShares(const Core::Array<float>& shares, int seed, int& total) {
    std::vector<int> counts(shares.size());
    float carry = 0;
    for (const int face : GetShuffledFaces(static_cast<int>(shares.size()), seed)) {
        carry += shares[face];
        if (!(carry >= 1)) continue;
        counts[face] = TruncateOr(carry, INT_MAX);
        total += std::min(counts[face], INT_MAX - total);
        carry -= std::floor(carry);
    }
    if (carry > 0.5f && counts.back() < INT_MAX) ++counts.back();
    return counts;
}

}  // namespace

bool RootGenerator::GetFaceShares(Core::Array<float>& shares, GenRandomStats& stats) const {
    const IPolygonMeshSA& mesh = *distributionMesh_;
    const int triangleCount = mesh.GetTriangleCount();
    const auto rootCount = static_cast<float>(rootCount_);
    if (rootGenerationMethod_ == RandomFace) {
        shares.assign(triangleCount, rootCount / static_cast<float>(triangleCount));
        return true;
    }

    const bool inUv = rootGenerationMethod_ == RandomUV;
    QV_REQUIRE(inUv || rootGenerationMethod_ == RandomArea, "Assert failed");
    if (inUv && !mesh.HasTextureChannel(mappingChannel_)) {
        QV_LOG_ERROR("Mapping channel {} doesn't exist for this mesh", mappingChannel_);
        return false;
    }
    const auto getCorners = [&](int triangle) {
        return inUv ? mesh.GetTriangleTextureCoordinates(mappingChannel_, triangle)
                    : mesh.GetTriangleVertices(triangle);
    };

    const Core::Array<float> areas =
        Tabulate(triangleCount, [&](int triangle) { return GetArea(getCorners(triangle)); });
    const Core::Array<bool> passesFilters = FilterTriangles();
    float total = 0;
    for (int triangle = 0; triangle < triangleCount; ++triangle) total += passesFilters[triangle] ? areas[triangle] : 0;
    if (!IsAreaValid(total, inUv)) return false;
    if (!inUv) stats.totalArea = total;

    shares = Tabulate(triangleCount, [&](int triangle) {
        return rootCount * (inUv ? GetAreaInUv(getCorners(triangle)) : areas[triangle]) / total;
    });
    return true;
}

bool RootGenerator::GenRootsRandom(Roots& roots, GenRandomStats* stats) const {
    QV_PROFILE_FUNCTION();
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return false;
    GenRandomStats unwantedStats;
    if (!stats) stats = &unwantedStats;

    Core::Array<float> shares;
    if (!GetFaceShares(shares, *stats)) return false;
    if (shares.empty()) return true;

    const std::vector<int> counts = RoundShares(shares, randomSeed_, stats->generatedRootCount);
    const bool hasCoordinates = distributionMesh_->HasTextureChannel(mappingChannel_);
    PlantOnFaces(roots, CandidateStream,
                 [&](FacePlanter& face) { RandomRootsFromUV(face, counts[face.triangle], hasCoordinates); });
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
    rootGenerationMethod_ = RandomArea;
    GenRootsRandom(candidates, &stats);
    rootGenerationMethod_ = Even;
    if (candidates.empty()) return;

    const auto getSignedId = [](const Root& root) { return static_cast<std::int32_t>(root.id); };
    if (!std::ranges::is_sorted(candidates, {}, getSignedId)) std::ranges::stable_sort(candidates, {}, getSignedId);

    // Three times the largest radius at which the candidates could be packed. The statistics also count the faces that
    // the filters leave out, but the area does not.
    constexpr float SmallestDensity = 1e-5f;
    const auto packedCount = static_cast<float>(std::max(std::min(stats.generatedRootCount, rootCount_), 1));
    const float radius = 3 * std::sqrt(stats.totalArea / (packedCount * 2 * std::numbers::sqrt3_v<float>));
    const int candidateCount = static_cast<int>(candidates.size());
    const Core::Array<EliminationSample> samples = Tabulate(candidateCount, [&](int i) {
        const Root& root = candidates[i];
        return EliminationSample{
            root.position.Interpolate(distributionMesh_->GetTriangleVertices(root.position.faceIndex).data()),
            radius / std::sqrt(std::max(root.value, SmallestDensity))};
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
}

}  // namespace Quorvel::Plumara
