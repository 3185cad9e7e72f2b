/*
 * Links the curves of neighbouring tiles into paths by following each curve out of its tile to the
 * nearest curve end across the shared side. TraceAll picks an untraced curve, FindChainStart walks
 * back from it, and Trace runs forward from there; both step with Next. The state they share is
 * `processedCurves`, which holds a curve's path and entry numbers once it is traced and so both
 * stops walks and tells where to join. Entries keep pointers to the instances, so the vector of
 * instances must not reallocate while the paths are in use.
 */
#include "Plumara/Private/Operators/Weave/WeavePathTracer.h"

namespace Quorvel::Plumara {
namespace {

/// The patterns of a cell have four sides, as the cell has.
constexpr int CellSideCount = 4;

}  // namespace

WeavePathTracer::WeavePathTracer(std::vector<Instance>& instances, std::function<int(int face)> getRotation,
                                 std::vector<std::vector<Entry>>& paths)
    : instances_(instances), getRotation_(std::move(getRotation)), paths_(paths) {
    // Curves of untraceable instances count too, so this is an upper bound on the length of a
    // chain. It is taken once, hence the need for `processedCurves` to have its size by now.
    for (const Instance& instance : instances_) curveCount_ += instance.processedCurves.size();
}

bool WeavePathTracer::IsTraceable(const Instance& instance) {
    // The pattern pointer comes first because the next test reads through it. Next and
    // GetCurveOrder use the pattern without a test of their own, so they rely on this having held.
    return instance.pattern && instance.pattern->GetBoundaryCount() == CellSideCount &&
           instance.cornerPositions.size() == CellSideCount && !instance.processedCurves.empty();
}

std::optional<WeavePathTracer::Traversal> WeavePathTracer::Next(const Traversal& traversal) const {
    WeavePattern& pattern = *traversal.instance->pattern;
    const int rotation = getRotation_(traversal.instance->faceIndex);
    const auto [startEnd, lastEnd] = pattern.GetEndPointsByCurve(rotation)[traversal.curve];
    // A reversed run leaves through the curve's first point, a forward one through its last. An
    // end that lies on no side ends the chain.
    const WeavePattern::EndPointIndex& exit = traversal.isReversed ? startEnd : lastEnd;
    if (!exit.IsValid()) return std::nullopt;
    const WeavePattern::CurveEndPoint& endPoint =
        pattern.GetBoundaryEndPoints(rotation)[exit.boundaryIndex][exit.endPointIndex];
    const Weaver::PatternInstanceAndBoundaryIndex& across =
        traversal.instance->neighborPatternInstances[endPoint.boundaryIndex];
    // No instance across the side means the mesh ends here, and the chain with it.
    if (!across.patternInstance || !IsTraceable(*across.patternInstance)) return std::nullopt;

    // Two tiles usually run their shared side in opposite directions.
    const float position = across.isSameDirection ? endPoint.boundaryPosition : 1 - endPoint.boundaryPosition;
    // An exit at 0.25 of a side that runs the other way is looked up at 0.75 of the neighbour's
    // side. The nearest end is taken however far along the side it is, so only a side without ends
    // breaks the link.
    const WeavePattern::CurveEndPoint* entry = across.patternInstance->pattern->GetClosestEndPoint(
        getRotation_(across.patternInstance->faceIndex), across.boundaryIndex, position);
    if (!entry) return std::nullopt;
    // Entering at a curve's start runs it forward, entering at its end runs it reversed.
    return Traversal{across.patternInstance, entry->curveIndex, !entry->isCurveStart};
}

WeavePathTracer::Traversal WeavePathTracer::FindChainStart(const Traversal& from) const {
    // Walking back is walking forward with the direction flipped; the result is flipped again on
    // return. In a chain A, B, C begun at B, the walk reaches A reversed, finds nothing further
    // and returns A forward.
    Traversal backwards{from.instance, from.curve, !from.isReversed};
    // Links need not be mutual, so the walk is bounded by the number of curves.
    for (size_t step = 0; step < curveCount_; ++step) {
        const std::optional<Traversal> previous = Next(backwards);
        // A traced curve already belongs to a path, so the new path starts just beside it.
        if (!previous || IsTraced(*previous)) break;
        if (previous->instance == from.instance && previous->curve == from.curve) return from;  // A loop.
        backwards = *previous;
    }
    return {backwards.instance, backwards.curve, !backwards.isReversed};
}

void WeavePathTracer::Trace(Traversal traversal) {
    const int path = static_cast<int>(paths_.size());
    // This reference stays good because no other path is added until the trace is done.
    std::vector<Entry>& entries = paths_.emplace_back();
    while (true) {
        // The curve is marked before Next is asked, so that a curve leading back into itself is
        // found traced and the loop ends. The entry number is the size before the push.
        traversal.instance->processedCurves[traversal.curve] = {path, static_cast<int>(entries.size())};
        entries.push_back({traversal.instance, traversal.curve, traversal.isReversed, !entries.empty(),
                           getRotation_(traversal.instance->faceIndex), -1, -1, false});
        const std::optional<Traversal> following = Next(traversal);
        if (!following) return;
        if (IsTraced(*following)) {
            // Back at the start closes the loop; any other traced curve is joined where it is entered.
            const auto [joinPath, joinEntry] = following->instance->processedCurves[following->curve];
            Entry& last = entries.back();
            last.joinPath = joinPath;
            last.joinEntry = joinEntry;
            // Entering the curve in the direction it was traced meets the beginning of its entry,
            // so a loop closed at its start gives false. A curve traced forward but entered
            // reversed is met at its end, which gives true.
            last.joinsEntryEnd = paths_[joinPath][joinEntry].isReversed != following->isReversed;
            return;
        }
        traversal = *following;
    }
}

std::vector<int> WeavePathTracer::GetCurveOrder(const Instance& instance) const {
    std::vector<int> order;
    const auto& boundaries = instance.pattern->GetBoundaryEndPoints(getRotation_(instance.faceIndex));
    for (int boundary = 0; boundary < std::ssize(boundaries); ++boundary)
        if (!instance.neighborPatternInstances[boundary].patternInstance)
            for (const WeavePattern::CurveEndPoint& endPoint : boundaries[boundary])
                order.push_back(endPoint.curveIndex);
    // Curves from the sides above are listed again here; TraceAll skips those that are traced by
    // then.
    for (int curve = 0; curve < std::ssize(instance.processedCurves); ++curve) order.push_back(curve);
    return order;
}

void WeavePathTracer::TraceAll() {
    for (Instance& instance : instances_) {
        if (!IsTraceable(instance)) continue;
        const int rotation = getRotation_(instance.faceIndex);
        for (const int curve : GetCurveOrder(instance)) {
            if (instance.processedCurves[curve].first >= 0) continue;
            const auto [startEnd, lastEnd] = instance.pattern->GetEndPointsByCurve(rotation)[curve];
            if (!startEnd.IsValid() && !lastEnd.IsValid()) {
                // Closed inside its tile.
                instance.processedCurves[curve] = {static_cast<int>(paths_.size()), 0};
                paths_.push_back({{&instance, curve, false, false, rotation, -1, -1, false}});
                continue;
            }
            Trace(FindChainStart({&instance, curve, false}));
        }
    }
}

}  // namespace Quorvel::Plumara
