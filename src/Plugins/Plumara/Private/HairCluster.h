#pragma once

#include <vector>

#include "NativeTools/Span.h"
#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Plugins::Plumara {

class HostMapWithPerStrandValues;

/// The profile of a hair cluster: knots along the strand, each with how far across the cluster a strand may stay
/// there (0 pulls it onto the centre, 1 leaves it in place), and the distance within which strands join a cluster.
///
/// The knots are edited by position: one is current, and the editing operations act on it.
class HairCluster {
public:
    struct Knot {
        /// The knot's value as a scale of the local X and Y axes.
        Xform3f transform;
        /// Along the strand, in [0, 1].
        float position = 0;
        /// The knot's index, by which the current knot is found again after sorting.
        int id = 0;

        friend bool operator<(const Knot& a, const Knot& b) { return a.position < b.position; }
    };

    static constexpr float DefaultDistanceThreshold = 999.0f;
    /// Knots closer than this to a position are the knot at that position.
    static constexpr float KnotPickDistance = 0.05f;

    /// Resets the threshold and the current knot; the knots stay.
    void Alloc();

    /// Makes the knot within `KnotPickDistance` of the position current and returns its index. Without one, adds a
    /// knot there of that value if `create`, and returns it; otherwise -1.
    int SetCurKnot(float position, float value, bool create);
    /// Moves and revalues the current knot, and returns its new index; -1 when there is none.
    int MoveCurKnot(float position, float value);
    /// Removes the current knot, unless it is the last, which always stays. The next knot becomes current.
    void EraseCurKnot();
    /// Finds the current knot again after the knots were reordered.
    void UpdateCache() { Relocate(); }

    /// Pulls a strand's points, in its own space, towards the centre strand, whose vertex frames these are (in the
    /// centre's strand space). The root stays. False, with the points as they were, for strands or centres of fewer
    /// than 2 points and for fewer than 2 knots. The map may be null.
    bool Cluster(Span<const Xform3f> centerFrames, const Xform3f& centerToObject, Span<Vector3f> points,
                 const Xform3f& strandToObject, int strandIndex, const HostMapWithPerStrandValues* map,
                 float amount) const;

    float distanceThreshold_ = DefaultDistanceThreshold;
    /// -1 for none.
    int currentKnot_ = -1;
    /// Sorted by position.
    std::vector<Knot> knots_;

private:
    static Xform3f ScaleAcross(float value);
    void SortAndRelocate();
    void Relocate();
};

}  // namespace Quorvel::Plugins::Plumara
