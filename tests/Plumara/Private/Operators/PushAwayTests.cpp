#include <gmock/gmock.h>

#include "Geometry/Native/TriangleDistance.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Points = std::vector<Vector3f>;

TEST(SignedDistance, HasTheRightSignAroundASharpWedge) {
    const TestMesh wedge({{0, 0, 0}, {10, -1, -1}, {10, 1, -1}, {10, 0, 1}},
                         {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {1, 2, 3}});
    const SignedDistanceField field({{&wedge}});
    for (int i = 0; i < 64; ++i) {
        const Vector3f around(0, std::cos(i * 0.1f), std::sin(i * 0.1f));
        EXPECT_GT(field.GetSample(around + Vector3f(-0.3, 0, 0))->distance, 1);
        EXPECT_GT(field.GetSample(around + Vector3f(5, 0, 0))->distance, 0);
        EXPECT_LT(field.GetSample(around * 0.1f + Vector3f(5, 0, 0))->distance, 0);
    }
}

/// The closest triangle by trying every one, the lowest of those that tie.
int FindClosestTriangle(const TestMesh& mesh, const Vector3f& point) {
    int closest = -1;
    double least = INFINITY;
    for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
        const Geometry::Vector3i corners = mesh.GetTriangleVertexIndices(triangle);
        const double distance = Geometry::GetDistanceToTriangleSquared(
            Geometry::Vector3d(point), Geometry::Vector3d(mesh.GetVertex(corners[0])),
            Geometry::Vector3d(mesh.GetVertex(corners[1])), Geometry::Vector3d(mesh.GetVertex(corners[2])));
        if (distance < least) std::tie(closest, least) = std::pair(triangle, distance);
    }
    return closest;
}

TEST(SignedDistance, FindsTheClosestTriangleFromAnyStart) {
    const TestMesh ball = TestMesh::Sphere(1, 24, 12);
    const SignedDistanceField field({{&ball}});
    std::vector<Vector3f> points = {{0.3f, 0.2f, 0.1f}, {0, 0, 1}, {0, 0, 0}, ball.GetVertex(5)};
    for (int i = 0; i < 40; ++i)
        points.push_back(Vector3f(std::cos(i * 0.7f), std::sin(i * 1.3f), std::cos(i * 2.1f)) * (0.2f * i));
    for (const Vector3f& point : points) {
        const auto sought = field.GetSample(point);
        EXPECT_EQ(sought->triangle, FindClosestTriangle(ball, point)) << point;
        for (const int start : {-1, 0, sought->triangle, ball.GetTriangleCount() / 2, ball.GetTriangleCount()}) {
            const auto found = field.GetSample(point, start);
            EXPECT_EQ(found->triangle, sought->triangle);
            EXPECT_EQ(found->distance, sought->distance);
        }
    }
}

class PushAway : public testing::Test {
protected:
    PushAway() { PlaceFloor(0); }

    void PlaceFloor(float height) {
        pusher.SetTargetCollisionObjects({{&empty}, {&floor, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, height}}}, 1);
    }

    Points Pushed(const Points& points) {
        TestHair hair = TestHair::FromStrands({points});
        EXPECT_TRUE(pusher.Apply(hair, nullptr));
        return GetAllVertices(hair);
    }

    const TestMesh floor = TestMesh::Plane(100, 100), empty;
    PushAwayFromSurface pusher;
};

TEST_F(PushAway, LiftsPointsToTheDistanceAndKeepsSegments) {
    pusher.SetEditGuidesDefaults();
    pusher.distance_ = 0.5f;
    for (const Points& strand : {Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, Points{{0, 0, 1}, {0, 0, 0}, {0, 0, -1}}}) {
        const Points pushed = Pushed(strand);
        EXPECT_NEAR(pushed[1].z(), 0.5, 1e-5);
        EXPECT_NEAR(pushed[2].z(), 0.5, 1e-5);
        EXPECT_NEAR(GetPolylineLength(pushed), 2, 1e-5);
    }

    const Points lying{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const FunctionRamp rising([](float t) { return t; });
    pusher.distanceRamp_ = &rising;
    EXPECT_NEAR(Pushed(lying)[1].z(), 0.25, 1e-5);
    pusher.forceZeroDistanceToDistMesh_ = true;
    EXPECT_EQ(Pushed(lying), lying);

    TestHair hair = TestHair::FromStrands({lying});
    pusher.SetTargetCollisionObjects({{&empty}}, -1);
    EXPECT_FALSE(pusher.Apply(hair, nullptr));
}

TEST_F(PushAway, LeavesHiddenFrozenAndUnselectedStrandsAlone) {
    pusher.SetEditGuidesDefaults();
    const Points crossing{{0, 0, 1}, {0, 0, 0}, {0, 0, -1}};
    TestHair hair = TestHair::FromStrands({crossing, crossing, crossing, crossing});
    hair.SetHiddenStrandIdSet(std::vector<StrandId>{1});
    hair.SetFrozenStrandIdSet(std::vector<StrandId>{2});
    hair.SetSelectedStrandIdSet(std::vector<StrandId>{0, 1, 2});
    const auto moved = [&] {
        TestHair copy;
        copy.CopyFrom(hair);
        EXPECT_TRUE(pusher.Apply(copy, nullptr));
        std::vector<bool> moved;
        for (const std::vector<Vector3f>& strand : GetAllStrands(copy)) moved.push_back(strand != crossing);
        return moved;
    };
    EXPECT_THAT(moved(), testing::ElementsAre(true, false, false, true));
    pusher.affectSelectedOnly_ = true;
    EXPECT_THAT(moved(), testing::ElementsAre(true, false, false, false));
}

TEST_F(PushAway, SmoothsAndRecoversAsFarAsPlasticityLets) {
    Points falling;
    for (int i = 0; i < 10; ++i) falling.emplace_back(i, 0, 3 - i);
    const Points smooth = Pushed(falling);
    pusher.smoothing_ = 0;
    EXPECT_GT(GetLargestDistance(Pushed(falling), smooth), 0.01f);

    pusher.recoveryRate_ = 0.25f;
    for (const float plasticity : {0.0f, 1.0f}) {
        pusher.plasticity_ = plasticity;
        pusher.preserveState_ = false;
        Pushed(falling);
        pusher.preserveState_ = true;
        PlaceFloor(0);
        const Points bent = Pushed(falling);
        PlaceFloor(-50);
        EXPECT_GT(GetLargestDistance(Pushed(falling), falling), 1);
        for (int frame = 0; frame < 4; ++frame) Pushed(falling);
        EXPECT_LT(GetLargestDistance(Pushed(falling), plasticity > 0 ? bent : falling), 1e-3);
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
