#pragma once

#include <array>
#include <vector>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {

/// Where the state that an operator keeps for a strand comes from when the hair changes its strands, as a render
/// does that shows all strands behind a viewport that shows a share of them.
struct CarriedStrandState {
    static constexpr int MaxNeighbourCount = 4;

    /// The index of the strand's own state among those kept, or -1 for a strand that they do not know.
    int own = -1;
    /// For a strand not known: the strands of the hair nearest to it by root that are known, with weights that sum to
    /// 1. None when no strand is known.
    int neighbourCount = 0;
    std::array<int, MaxNeighbourCount> neighbours{};
    std::array<float, MaxNeighbourCount> weights{};
};

/// For each strand of the hair, where its state comes from, given the ids of the strands whose states are kept, in
/// their order. A strand keeps the state of its own id; one whose id is not among them blends those of its nearest
/// known neighbours by their roots in object space, by inverse squared distance, so that neighbouring new strands
/// take neighbouring states. Only strands that the operator works on lend their states: those that `groups` lets
/// through and that are neither hidden nor frozen, as the others' states stand where the operator last left them.
/// Ties are settled by index, so the result is the same on any thread count.
std::vector<CarriedStrandState> CarryStrandStates(const IHair& hair, Span<const StrandId> keptIds,
                                                  const StrandGroupApplicationTester& groups);

/// The ids of the strands whose states an operator keeps, in their order, so that it can carry them to the strands
/// of another hair. Empty for hair without ids, whose states are kept by index.
class KeptStrandIds {
public:
    /// Where the states of the hair's strands come from when the `keptCount` states kept are those of other strands
    /// by id; empty when they are kept for these strands, by index, or not at all. It takes the hair's ids. `groups`
    /// are the strands that the operator works on.
    std::vector<CarriedStrandState> Follow(const IHair& hair, bool isKeeping, std::size_t keptCount,
                                           const StrandGroupApplicationTester& groups);

private:
    std::vector<StrandId> ids_;
};

/// The states of the hair's strands from those kept: a known strand's own, and for another the default state that
/// `blend(strand, origin, state)` makes from its neighbours', where it has any.
template <class State, class Blend>
std::vector<State> CarryKeptStates(Span<const CarriedStrandState> origins, const std::vector<State>& kept,
                                   const Blend& blend) {
    std::vector<State> states(origins.size());
    ParallelFor(0, static_cast<int>(origins.size()), [&](int first, int end) {
        for (int strand = first; strand < end; ++strand) {
            const CarriedStrandState& origin = origins[strand];
            if (origin.own >= 0)
                states[strand] = kept[origin.own];
            else if (origin.neighbourCount > 0)
                blend(strand, origin, states[strand]);
        }
    });
    return states;
}

/// A shape kept with its strand's root frame at `then`, moved as the root has moved since to `now`.
inline std::vector<Vector3f> MovedWithRoot(Span<const Vector3f> shape, const Xform3f& then, const Xform3f& now) {
    const Xform3f motion = now * Inverse(then);
    std::vector<Vector3f> moved(shape.size());
    for (int point = 0; point < shape.size(); ++point) moved[point] = motion * shape[point];
    return moved;
}

/// A shape for a strand not known: its input moved by the weighted displacements of its neighbours' kept shapes from
/// their inputs, point by point. `shapeOf(k)` is the k-th neighbour's kept shape where its root is now and
/// `inputOf(k)` its input; a neighbour with another number of points takes no part. Empty when none takes part.
template <class ShapeOf, class InputOf>
std::vector<Vector3f> BlendDisplacements(const CarriedStrandState& origin, Span<const Vector3f> input,
                                         const ShapeOf& shapeOf, const InputOf& inputOf) {
    const int pointCount = input.size();
    std::vector<Vector3f> shape(pointCount);
    float weightSum = 0;
    for (int k = 0; k < origin.neighbourCount; ++k) {
        const std::vector<Vector3f> kept = shapeOf(k);
        const Span<const Vector3f> keptInput = inputOf(k);
        if (std::ssize(kept) != pointCount || keptInput.size() != pointCount) continue;
        weightSum += origin.weights[k];
        for (int point = 0; point < pointCount; ++point)
            shape[point] += origin.weights[k] * (kept[point] - keptInput[point]);
    }
    if (!(weightSum > 0)) return {};
    for (int point = 0; point < pointCount; ++point) shape[point] = input[point] + shape[point] / weightSum;
    return shape;
}

}  // namespace Quorvel::Plumara
