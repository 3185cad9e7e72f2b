/*
 * Draws the points of a strand towards a centre strand, by knots that each hold a position from 0
 * to 1 and a scale across the Z axis. SetCurKnot picks or adds the current knot, and MoveCurKnot
 * and EraseCurKnot then act on it through currentKnot_, an index or -1 for none. Cluster looks for
 * the first knot at or after a point, so the knots must stay sorted. Between edits each knot's id
 * equals its index, which is how the current knot is found again after a sort.
 */
#include "Plugins/Plumara/Private/HairCluster.h"

#include <algorithm>
#include <cmath>

#include "Plugins/Plumara/Private/HostMapWithPerStrandValues.h"

namespace Quorvel::Plugins::Plumara {

void HairCluster::Alloc() {
    distanceThreshold_ = DefaultDistanceThreshold;
    currentKnot_ = -1;
}

// A value of 1 changes nothing, 0 puts a point on the Z axis, and -2 acts as 2. Distance along Z
// is kept.
Xform3f HairCluster::ScaleAcross(float value) {
    const float scale = std::abs(value);
    return Xform3f::FromColumns(Vector3f(scale, 0, 0), Vector3f(0, scale, 0), Vector3f(0, 0, 1), Vector3f());
}

void HairCluster::Relocate() {
    for (int index = 0; index < int(knots_.size()); ++index) {
        if (knots_[index].id == currentKnot_) {
            currentKnot_ = index;
            // Needed because currentKnot_ now holds a new index, which a later id could match.
            // With ids 2, 0, 1 and current knot 2 the answer is 0; going on would end at 2.
            break;
        }
    }
    for (int index = 0; index < int(knots_.size()); ++index) knots_[index].id = index;
}

void HairCluster::SortAndRelocate() {
    // Stable, so knots at one position keep their order, which decides the one that holds there in
    // Cluster.
    std::stable_sort(knots_.begin(), knots_.end());
    Relocate();
}

int HairCluster::SetCurKnot(float position, float value, bool create) {
    currentKnot_ = -1;
    position = std::clamp(position, 0.0f, 1.0f);
    for (int index = 0; index < int(knots_.size()); ++index) {
        if (std::abs(knots_[index].position - position) < KnotPickDistance) return currentKnot_ = index;
    }
    if (!create) return -1;
    const int id = int(knots_.size());
    knots_.push_back({ScaleAcross(value), position, id});
    currentKnot_ = id;
    SortAndRelocate();
    // May differ from the id given above: a knot added at 0.5 between knots at 0 and 1 gets id 2
    // but ends at index 1.
    return currentKnot_;
}

int HairCluster::MoveCurKnot(float position, float value) {
    if (currentKnot_ < 0 || currentKnot_ >= int(knots_.size())) return currentKnot_ = -1;
    Knot& knot = knots_[currentKnot_];
    knot.position = std::clamp(position, 0.0f, 1.0f);
    knot.transform = ScaleAcross(value);
    // The reference above must not be used after this, as sorting may put another knot in its
    // place.
    SortAndRelocate();
    return currentKnot_;
}

void HairCluster::EraseCurKnot() {
    if (currentKnot_ < 0 || currentKnot_ >= int(knots_.size())) {
        currentKnot_ = -1;
        return;
    }
    // The last knot is kept, so erasing never empties the list. After any other erasure
    // currentKnot_ names the knot that followed.
    if (currentKnot_ == int(knots_.size()) - 1) return;
    knots_.erase(knots_.begin() + currentKnot_);
    for (int index = 0; index < int(knots_.size()); ++index) knots_[index].id = index;
}

// Changes the points in place, in the strand's own space. With fewer than two frames, points or
// knots it returns false and leaves them alone.
bool HairCluster::Cluster(Span<const Xform3f> centerFrames, const Xform3f& centerToObject, Span<Vector3f> points,
                          const Xform3f& strandToObject, int strandIndex, const HostMapWithPerStrandValues* map,
                          float amount) const {
    const int knotCount = int(knots_.size());
    if (centerFrames.size() < 2 || points.size() < 2 || knotCount < 2) return false;
    const float step = 1.0f / float(points.size() - 1);
    const Xform3f strandToCenter = Inverse(centerToObject) * strandToObject, centerToStrand = Inverse(strandToCenter);
    const int last = centerFrames.size() - 1;

    for (int i = 1; i < points.size(); ++i) {
        const float t = float(i) * step - 0.01f;
        if (t < 0) continue;
        const auto atOrAfter =
            std::find_if(knots_.begin(), knots_.end(), [&](const Knot& k) { return k.position >= t; });
        const int k = std::min(int(atOrAfter - knots_.begin()), knotCount - 1);
        const int c = std::min(int(t * float(last) + 0.5f), last);
        // Points matched to the centre's first frame stay where they are, as does point 0, which
        // the loop skips.
        if (c == 0) continue;

        // Knots at one position would divide by zero; the later one then holds.
        const float start = k > 0 ? knots_[k - 1].position : 0;
        const float span = knots_[k].position - start;
        const float f = span != 0 ? (t - start) / span : 1;

        // In the frame of the centre's matching vertex, the knots scale the point towards its Z axis.
        Vector3f& point = points[i];
        const Xform3f& frame = centerFrames[c];
        const Vector3f local = Inverse(frame) * (strandToCenter * point);
        const Vector3f q1 = knots_[k].transform * local;
        // Before the first knot the blend starts from the unscaled point: with that knot at 0.5, t
        // = 0.25 gives f = 0.5, half of its effect.
        const Vector3f q0 = k > 0 ? knots_[k - 1].transform * local : local;
        const Vector3f q = centerToStrand * (frame * (f * q1 + (1 - f) * q0));
        const float weight = map && map->HasMap() ? map->GetValue(unsigned(strandIndex), t, 1) : 1;
        // Moves the point by a share of the way to q: none at amount 0, all of it when weight and
        // amount are both 1.
        point += (q - point) * weight * amount;
    }
    return true;
}

}  // namespace Quorvel::Plugins::Plumara
