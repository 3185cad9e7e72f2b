/*
 * Copies chosen strands out to polylines and back in object space. Both directions pick strands
 * through the same helper and pair them by order, so strip i is the i-th chosen strand. A round
 * trip therefore needs the same group pattern and tester settings each way.
 */
#include "Plugins/Plumara/Private/HairUtilities.h"

#include <utility>

#include "Geometry/Native/IPolylineMesh.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plugins::Plumara {

using Quorvel::Plumara::IStrandGroupApplicationTester;

namespace {

// A tester that is passed in is pointed at this hair and given this pattern, and stays so
// afterwards. The indices come out in ascending order.
std::vector<int> GetChosenStrands(const IHair& hair, const char* groupPattern, IStrandGroupApplicationTester* tester) {
    Quorvel::Plumara::StrandGroupApplicationTester usualTester;
    if (!tester) tester = &usualTester;
    tester->Set(hair);
    tester->SetAllowedGroupSet(groupPattern);

    std::vector<int> strands;
    for (int strand = 0, count = hair.GetStrandCount(); strand < count; ++strand) {
        if (tester->IsOperatorApplicableToStrand(strand)) strands.push_back(strand);
    }
    return strands;
}

/// The first of a strand's points that lies at or beyond a fraction of it.
int GetFirstPointFrom(float fraction, int pointCount) {
    // With 5 points and a fraction of 0.5 this gives 2. A single point gives 0 without dividing by
    // zero, and a fraction above 1 gives the point count, which leaves nothing to move.
    int point = 0;
    while (pointCount > 1 && point < pointCount && static_cast<float>(point) / (pointCount - 1) < fraction) ++point;
    return point;
}

}  // namespace

void GetCommonValue(const IHair__deprecated& hair, Geometry::IPolylineMesh& polylines, int pointLimit,
                    const char* groupPattern, IStrandGroupApplicationTester* tester) {
    const auto& source = dynamic_cast<const IHair&>(hair);
    const std::vector<int> strands = GetChosenStrands(source, groupPattern, tester);

    std::vector<Vector3f> points;
    std::vector<int> starts;
    for (const int strand : strands) {
        const int start = static_cast<int>(points.size()), count = std::max(source.GetStrandPointCount(strand), 0);
        // With 5 points and a limit of 2, three points are converted and the last two repeat the
        // third.
        const int convertedCount =
            pointLimit == NoPointLimit || pointLimit >= count ? count : std::max(pointLimit, 0) + 1;
        // A strand without points gets a start too, or the later strips would no longer match
        // their strands.
        starts.push_back(start);
        if (count == 0) continue;
        points.resize(start + count);
        source.GetStrandPoints(strand, 0, convertedCount, &points[start], IHair::Object);
        std::fill(points.begin() + start + convertedCount, points.end(), points[start + convertedCount - 1]);
    }
    polylines.Set(points, starts);

    if (!hair.UsesPerStrandTransformations()) return;
    polylines.SetHasStripRootOrientations(true);
    for (unsigned strip = 0; strip < strands.size(); ++strip) {
        polylines.SetStripRootOrientation(strip, GetCommonValue(hair.GetStrandTransform(strands[strip]).v2));
    }
}

void GetHostValue(const Geometry::IPolylineMesh& polylines, IHair__deprecated& hair, const char* groupPattern,
                  float startFraction, IStrandGroupApplicationTester* tester) {
    auto& target = dynamic_cast<IHair&>(hair);
    if (std::cmp_greater(polylines.GetStripCount(), target.GetStrandCount())) return;
    const std::vector<int> strands = GetChosenStrands(target, groupPattern, tester);

    // The test above counts all strands, while the groups may choose fewer, so the loop also stops
    // at the chosen ones.
    for (unsigned strip = 0; strip < std::min<size_t>(polylines.GetStripCount(), strands.size()); ++strip) {
        const int count = target.GetStrandPointCount(strands[strip]);
        if (std::cmp_not_equal(polylines.GetPointCount(strip), count)) continue;
        const int first = GetFirstPointFrom(startFraction, count);
        const Vector3f* const points = polylines.GetVertices() + polylines.GetOffset(strip);
        // Points before `first` are not written, and the polyline is read from the same index on.
        target.SetStrandPoints(strands[strip], first, count - first, points + first, IHair::Object);
    }
    target.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plugins::Plumara
