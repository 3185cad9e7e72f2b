#include "Plumara/Private/Generators/Roots/SampleElimination.h"

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/BallTree.h"
#include "Plumara/Private/Generators/ListArray.h"

#include <tbb/parallel_sort.h>
#include <numbers>
#include <numeric>

namespace Quorvel::Plumara {
namespace {

constexpr float Beta = 0.65f;
constexpr float Gamma = 1.5f;
constexpr int BlockSize = 4096;

struct Neighbour {
    int sample;
    /// What it adds to the weight of the sample that lists it; 0 if only that sample crowds it.
    float weight;
};

/// The greater rank is removed first.
struct Rank {
    friend bool operator<(const Rank& a, const Rank& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.index > b.index;
    }

    float weight;
    int index;
};

/// (1 - d / r)^8, for a distance of at least `limit` times the radius.
float GetCrowding(double distance, double radius, double limit) {
    if (!(distance < radius)) return 0;
    const double x = 1 - std::max(distance / radius, limit);
    const double x2 = x * x, x4 = x2 * x2;
    return static_cast<float>(x4 * x4);
}

/// The tree finds the neighbours; their crowding is measured between the samples' own positions, with their own
/// radii. A neighbour that the tree's float distances round in or out lies within their rounding of the radius, where
/// it crowds by the eighth power of that rounding: nothing, as a float.
///
/// Each list is sorted by crowding, so that a sample's weight is summed in the same order however the tree lays out
/// the samples: the float centres order its leaves, and a scaled or mirrored copy rounds them otherwise. Even in
/// double the order matters where the weight is rounded to a float: the sum of two float crowdings is often exactly a
/// midpoint between two floats, and then whether a crowding too small to change the double sum otherwise is kept on
/// the way decides between them, and with it which of two samples goes first.
ListArray<Neighbour> FindNeighbours(Span<const EliminationSample> samples, const BallTree& tree, double radiusScale,
                                    float limit) {
    const Span<const BallTree::Ball> balls = tree.GetBalls();
    // In the tree's order, as the searches go.
    struct Sample {
        Geometry::Vector3d position;
        double radius;
    };
    const Core::Array<Sample> inTree = Tabulate(balls.size(), [&](int ball) {
        const EliminationSample& sample = samples[balls[ball].index];
        return Sample{sample.position, sample.radius * radiusScale};
    });
    return ListArray<Neighbour>::Build(balls.size(), BlockSize, [&](int sample, std::vector<Neighbour>& out) {
        const BallTree::Ball& ball = balls[sample];
        const Geometry::Vector3d& position = inTree[sample].position;
        const double radius = inTree[sample].radius;
        const auto first = static_cast<std::ptrdiff_t>(out.size());
        tree.ForEachNear(ball.center, ball.radius, [&](int other, float) {
            if (other != sample)
                out.push_back({other, GetCrowding(Distance(position, inTree[other].position), radius, limit)});
        });
        std::sort(out.begin() + first, out.end(),
                  [](const Neighbour& a, const Neighbour& b) { return a.weight < b.weight; });
    });
}

/// The rank that each sample has at the moment of its removal, when all are removed in turn, the heaviest first.
///
/// That needs no heap. Weights only ever fall, so a sample that outranks its neighbours will go before any of them and
/// with the weight that it has now. All such samples can go at once, and sorting by rank restores the order.
Core::Array<Rank> RankSamples(Span<const EliminationSample> samples, const BallTree& tree, double radiusScale,
                              float limit) {
    const Span<const BallTree::Ball> balls = tree.GetBalls();
    const ListArray<Neighbour> neighbours = FindNeighbours(samples, tree, radiusScale, limit);

    Core::Array<Rank> ranks = Tabulate(balls.size(), [&](int sample) { return Rank{0, balls[sample].index}; });
    Core::Array<int> remaining = Tabulate(balls.size(), [](int sample) { return sample; });
    Core::Array<bool> isRemoved(balls.size(), false), isRemovedNext(balls.size(), false);
    while (!remaining.empty()) {
        const int count = static_cast<int>(remaining.size());
        ParallelForEach(0, count, [&](int i) {
            // Summed in double and in the order of the sorted list, which the tree's layout cannot change.
            double weight = 0;
            for (const Neighbour& other : neighbours[remaining[i]])
                weight += isRemoved[other.sample] ? 0 : other.weight;
            ranks[remaining[i]].weight = static_cast<float>(weight);
        });
        const Core::Array<int> staying = SelectIndices(count, [&](int i) {
            const int sample = remaining[i];
            isRemovedNext[sample] = std::ranges::none_of(neighbours[sample], [&](const Neighbour& other) {
                return !isRemoved[other.sample] && ranks[sample] < ranks[other.sample];
            });
            return !isRemovedNext[sample];
        });
        ParallelForEach(0, count, [&](int i) { isRemoved[remaining[i]] = isRemovedNext[remaining[i]]; });
        remaining = Tabulate(static_cast<int>(staying.size()), [&](int i) { return remaining[staying[i]]; });
    }
    return ranks;
}

/// Reorders some samples from the last to be removed to the first, on the way to `keepCount` of them.
void OrderByElimination(Span<const EliminationSample> samples, Span<int> indices, int keepCount, float radiusScale) {
    const BallTree tree(Tabulate(indices.size(), [&](int i) {
        const EliminationSample& sample = samples[indices[i]];
        return BallTree::Ball{Vector3f(sample.position), static_cast<float>(sample.radius * radiusScale), indices[i]};
    }));
    const float keptShare = static_cast<float>(keepCount) / static_cast<float>(indices.size());
    Core::Array<Rank> ranks = RankSamples(samples, tree, radiusScale, Beta * (1 - std::pow(keptShare, Gamma)));
    tbb::parallel_sort(ranks.begin(), ranks.end());
    ParallelForEach(0, indices.size(), [&](int i) { indices[i] = ranks[i].index; });
}

}  // namespace

std::vector<int> EliminateSamples(Span<const EliminationSample> samples, int keepCount) {
    QV_PROFILE_FUNCTION();
    std::vector<int> indices(samples.size());
    std::iota(indices.begin(), indices.end(), 0);
    if (keepCount < samples.size()) {
        OrderByElimination(samples, indices, keepCount, 1);
        indices.resize(keepCount);
    }

    // Half as many samples of a surface lie √2 times as far apart.
    float radiusScale = 1;
    for (int count = static_cast<int>(indices.size()); count >= 3; count /= 2) {
        radiusScale *= std::numbers::sqrt2_v<float>;
        OrderByElimination(samples, {indices.data(), count}, count / 2, radiusScale);
    }
    return indices;
}

}  // namespace Quorvel::Plumara
