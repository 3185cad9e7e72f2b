#pragma once

#include <functional>
#include <optional>

#include "Plumara/Private/Operators/Weave/WeaverTypes.h"

namespace Quorvel::Plumara {

/// Finds the paths that pattern curves form from tile to tile. Each curve ends up in exactly one path; a chain of
/// curves is traced whole from one end, and a chain without ends becomes a closed path.
class WeavePathTracer {
public:
    using Instance = Weaver::PatternInstance;
    using Entry = Weaver::TracedPathEntry;

    /// The instances' `processedCurves` must be sized and untraced. `getRotation` gives a face's pattern rotation.
    WeavePathTracer(std::vector<Instance>& instances, std::function<int(int face)> getRotation,
                    std::vector<std::vector<Entry>>& paths);

    /// Whether an instance has a pattern that lies on its cell.
    static bool IsTraceable(const Instance& instance);

    /// Traces every curve of every instance, instance by instance.
    void TraceAll();

private:
    /// A curve of an instance run one way: from its last point to its first when reversed.
    struct Traversal {
        Instance* instance;
        int curve;
        bool isReversed;
    };

    /// The curve that a traversal runs on into, across the side where it leaves its tile.
    std::optional<Traversal> Next(const Traversal& traversal) const;
    /// Walks back from a curve to where its chain starts.
    Traversal FindChainStart(const Traversal& from) const;
    /// A new path from the traversal on, to the chain's end or to a curve that is traced already.
    void Trace(Traversal traversal);
    /// The instance's curves that leave the mesh first, then all of them in order.
    std::vector<int> GetCurveOrder(const Instance& instance) const;

    static bool IsTraced(const Traversal& traversal) {
        return traversal.instance->processedCurves[traversal.curve].first >= 0;
    }

    std::vector<Instance>& instances_;
    std::function<int(int)> getRotation_;
    std::vector<std::vector<Entry>>& paths_;
    size_t curveCount_ = 0;
};

}  // namespace Quorvel::Plumara
