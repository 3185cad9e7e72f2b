/*
 * Converts between host hair and polyline meshes in both directions and checks the points that
 * arrive. GetCommonValue writes the strands of the chosen groups into polylines, and GetHostValue
 * writes polylines back into the strands. Both pair strips with the selected strands in order.
 */
#include "Plugins/Plumara/Private/HairUtilities.h"

#include <gmock/gmock.h>

#include "Geometry/Native/PolylineMesh.h"
#include "Support/Plugin/HostHair.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;

/// Three strands of five points in the groups 1, 2 and 2, whose frames are turned and stand at y = 10.
struct HairUtilities : Test {
    HairUtilities() {
        // The frame maps local X to Y and local Y to -X. Point i of strand 2, locally (2, 0, i),
        // therefore stands at (0, 12, i) in the object.
        const Xform3f frame =
            Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 10, 0));
        Fill(hair, TestHair::Uniform(3, 5, 4).WithGroups(std::vector{1, 2, 2}).WithTransforms(std::vector(3, frame)));
    }

    Maxon::C4D::Plumara::Hair hair;
    Geometry::PolylineMesh polylines;
};

TEST_F(HairUtilities, PolylinesAreTheChosenStrandsInObjectSpaceUpToTheLimit) {
    GetCommonValue(hair, polylines, 2, "2");
    ASSERT_EQ(polylines.GetStripCount(), 2u);
    // The second strip is strand 2. The limit of 2 keeps its five points but repeats point 2 for
    // those after it.
    EXPECT_THAT(std::vector(polylines.GetVertices() + 5, polylines.GetVertices() + 10),
                ElementsAre(Vector3f(0, 12, 0), Vector3f(0, 12, 1), Vector3f(0, 12, 2), Vector3f(0, 12, 2),
                            Vector3f(0, 12, 2)));
    EXPECT_EQ(polylines.GetStripRootOrientation(1), Vector3f(-1, 0, 0));

    // No strand is in group 7, so the strips from the call before are cleared.
    GetCommonValue(hair, polylines, NoPointLimit, "7");
    EXPECT_EQ(polylines.GetStripCount(), 0u);
}

TEST_F(HairUtilities, PolylinesMoveTheTipsOfStrandsOfTheirLength) {
    StrandPoints expected = GetAllStrands(hair);
    std::vector<Vector3f> points(9, Vector3f(1, 2, 3));
    // The first polyline has four points and the second five. Strand 1 has five, so its polyline
    // does not fit and it stays as it was; strand 2 matches.
    std::vector starts{0, 4};
    polylines.Set(points, starts);
    GetHostValue(polylines, hair, "2", 0.5f);
    // From 0.5 on, points 2, 3 and 4 of the five are replaced, and the root half stays.
    std::fill_n(expected[2].begin() + 2, 3, Vector3f(1, 2, 3));
    EXPECT_EQ(GetAllStrands(hair), expected);

    points.assign(20, {});
    starts = {0, 5, 10, 15};
    polylines.Set(points, starts);
    GetHostValue(polylines, hair);
    EXPECT_EQ(GetAllStrands(hair), expected) << "more polylines than strands";
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
