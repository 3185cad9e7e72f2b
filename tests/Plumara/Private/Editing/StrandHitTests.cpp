/*
 * Checks which strands a screen region or a stroke picks, and which way a strand is taken to face.
 * Most tests use a projection that makes view coordinates equal pixels, so the expected hits can
 * be read off the strand points; the helpers fill in that projection and return the hit strand
 * indices. The later tests use perspective and parallel test views, whose own conversion from
 * world to screen supplies the cursor positions. Hits are appended to the caller's vector, so a
 * vector that is used twice has to be cleared in between.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "Plumara/Private/Editing/View/IView3d.h"
#include "Support/Editing/TestView3d.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Matrix3f;
using Geometry::Matrix4f;
using testing::ElementsAre;
using testing::IsEmpty;
using Testing::IsNear;
using Testing::TestHair;
using Testing::TestView3d;

constexpr float Size = 256;

/// A projection under which view point (x, y, z) lands on pixel (x, y), exactly for numbers that are whole.
Matrix4f PixelProjection() {
    // x = 100 becomes 200 / 256 - 1 = -0.21875, which maps back to (-0.21875 + 1) / 2 * 256 = 100.
    // Nothing is rounded because 2 / 256 is a power of two. The third row stays zero, so depth has
    // no influence, and w is 1, so there is no perspective. The entries that are not set must
    // start at zero.
    Matrix4f projection;
    projection(0, 0) = 2 / Size;
    projection(0, 3) = -1;
    projection(1, 1) = 2 / Size;
    projection(1, 3) = -1;
    projection(3, 3) = 1;
    return projection;
}

const Xform3f Identity = Xform3f::Identity();

/// Picks with the pixel projection, the view's z axis along +Z.
struct Pick {
    // The fields are the options of the hit test with defaults that suit most tests, so a test
    // names just the ones it changes. Designated initializers have to follow the order of
    // declaration here.
    IView3d::HitTestRegion region = IView3d::CircleRegion;
    float radius = 10, regionHeight = 10;
    bool fromRoot = true, allPoints = true, facingOnly = false, selectedOnly = false;
    Xform3f objectToWorld = Identity;

    std::vector<int> operator()(const IHair& hair, const Vector2f& center) const {
        std::vector<int> hits;
        IView3d::HitTest(hair, center, Size, Size, PixelProjection(), Identity, objectToWorld, region, radius,
                         regionHeight, fromRoot, allPoints, facingOnly, selectedOnly, hits);
        return hits;
    }
};

// The counterpart of Pick for a stroke: each call starts with an empty vector, so the result holds
// this stroke's hits alone.
std::vector<int> Cross(const IHair& hair, const Vector2f& start, const Vector2f& end, bool facingOnly = false,
                       bool selectedOnly = false) {
    std::vector<int> hits;
    IView3d::IntersectionTest(hair, start, end, Size, Size, PixelProjection(), Identity, Identity, facingOnly,
                              selectedOnly, hits);
    return hits;
}

TEST(StrandHitTest, RegionsIncludeTheirEdges) {
    const Vector2f center(100, 100);
    // The first two points lie at a distance of exactly 10, the radius. (108, 107) is sqrt(64 +
    // 49), about 10.6, away: outside the circle, though inside the square around it. For the
    // rectangle, (110, 95) and (90, 105) are corners, and the misses lie half a pixel beyond an
    // edge. Without a region, even a point at the centre is no hit.
    struct Case {
        IView3d::HitTestRegion region;
        Vector3f point;
        bool hit;
    } const cases[] = {
        {IView3d::CircleRegion, {110, 100, 0}, true},
        {IView3d::CircleRegion, {100, 90, 5}, true},
        {IView3d::CircleRegion, {108, 107, 0}, false},
        // Radius 20 and height 10: a rectangle of 20 by 10 pixels around the centre.
        {IView3d::RectangleRegion, {110, 95, 0}, true},
        {IView3d::RectangleRegion, {90, 105, 0}, true},
        {IView3d::RectangleRegion, {110.5f, 100, 0}, false},
        {IView3d::RectangleRegion, {100, 105.5f, 0}, false},
        {IView3d::NoRegion, {100, 100, 0}, false},
    };
    for (const Case& c : cases) {
        // The single point is the strand's root, which the default fromRoot tests.
        const TestHair hair = TestHair::FromStrands({{c.point}});
        Pick pick{.region = c.region};
        // For a rectangle, radius is the full width and regionHeight the full height, so 20
        // reaches 10 pixels to each side while the default height reaches 5.
        if (c.region == IView3d::RectangleRegion) pick.radius = 20;
        EXPECT_EQ(pick(hair, center), c.hit ? std::vector<int>{0} : std::vector<int>{})
            << "region " << c.region << " point " << c.point;
    }
}

TEST(StrandHitTest, TestsTheRootOrThePointsPastIt) {
    // A one-point strand under the cursor, and a strand whose tip alone is under it.
    const TestHair hair = TestHair::FromStrands({{{50, 50, 0}}, {{0, 0, 0}, {20, 20, 0}, {50, 52, 0}}});
    const Vector2f center(50, 50);
    EXPECT_THAT((Pick{.fromRoot = true, .allPoints = false}(hair, center)), ElementsAre(0));
    // Strand 0 has no point past its root, so testing just the later points misses it, although
    // its root is exactly under the cursor. Strand 1 is hit through its tip, 2 pixels away.
    EXPECT_THAT((Pick{.fromRoot = false, .allPoints = true}(hair, center)), ElementsAre(1));
    EXPECT_THAT((Pick{.fromRoot = true, .allPoints = true}(hair, center)), ElementsAre(0, 1));
    EXPECT_THAT((Pick{.fromRoot = false, .allPoints = false}(hair, center)), IsEmpty());
}

TEST(StrandHitTest, PassesOverHiddenFrozenAndUnselectedStrands) {
    TestHair hair = TestHair::FromStrands({{{10, 10, 0}}, {{10, 11, 0}}, {{11, 10, 0}}, {{11, 11, 0}}});
    hair.WithIdsFrom(100);
    // These are strand ids, while the hits are strand indices: id 101 is strand 1. That strand is
    // both selected and hidden, which shows that being selected does not bring a hidden strand
    // back.
    const StrandId hidden = 101, frozen = 102, selected[] = {100, 101};
    hair.SetHiddenStrandIds(&hidden, 1);
    hair.SetFrozenStrandIds(&frozen, 1);
    hair.SetSelectedStrandIds(selected, 2);

    EXPECT_THAT(Pick{}(hair, {10, 10}), ElementsAre(0, 3));
    EXPECT_THAT(Pick{.selectedOnly = true}(hair, {10, 10}), ElementsAre(0));
    EXPECT_THAT(Cross(hair, {0, 0}, {20, 20}), IsEmpty()) << "strands of one point are never crossed";

    // The 7 stands for an earlier result, which the hit test has to leave in place in front of its
    // own.
    std::vector<int> hits{7};
    IView3d::HitTest(hair, {10, 10}, Size, Size, PixelProjection(), Identity, Identity, IView3d::CircleRegion, 10, 10,
                     true, true, false, true, hits);
    EXPECT_THAT(hits, ElementsAre(7, 0)) << "appends";
}

TEST(StrandHitTest, FacingOnlyKeepsStrandsThatFaceTheViewAxis) {
    // Strand 0 grows along +Z, strand 1 against it; both lie under the cursor.
    const TestHair hair = TestHair::FromStrands({{{20, 20, 0}, {20, 20, 1}, {30, 30, 1}},  //
                                                 {{20, 20, 0}, {20, 20, -1}, {30, 30, 9}}});
    EXPECT_THAT(Pick{.facingOnly = true}(hair, {20, 20}), ElementsAre(0));
    EXPECT_THAT(Cross(hair, {25, 0}, {25, 50}, true), ElementsAre(0));
    EXPECT_THAT(Cross(hair, {25, 0}, {25, 50}, false), ElementsAre(0, 1));

    // A turned hair object turns the normal with it: upside down, strand 1 faces the view.
    const Xform3f upsideDown(1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 40, 0);
    EXPECT_THAT((Pick{.facingOnly = true, .objectToWorld = upsideDown}(hair, {20, 20})), ElementsAre(1));
}

TEST(StrandHitTest, SurfaceNormalIsTheFrameAxisOrTheFirstSegment) {
    const TestHair plain = TestHair::FromStrands({{{0, 0, 0}, {0, 2, 0}}, {{1, 1, 1}}});
    // The first segment is returned at its own length, 2 here, so callers must not expect a unit
    // vector. A strand of one point has no segment and gives zero.
    EXPECT_EQ(IView3d::GetStrandSurfaceNormal(plain, Matrix3f::Identity(), 0), Vector3f(0, 2, 0));
    EXPECT_EQ(IView3d::GetStrandSurfaceNormal(plain, Matrix3f::Identity(), 1), Vector3f());

    TestHair framed = TestHair::FromStrands({{{0, 0, 0}, {0, 2, 0}}});
    const Xform3f frame(0, 0, 1, 1, 0, 0, 0, 1, 0, 5, 5, 5);  // Z along +Y.
    framed.WithTransforms({&frame, 1});
    const Matrix3f quarterTurn = Geometry::GetRotationAroundAxis({0, 0, 1}, std::numbers::pi_v<float> / 2);
    // The frame takes precedence over the segment: the result has length 1, where the segment
    // would give 2. The matrix argument turns the normal, and the frame's position (5, 5, 5) plays
    // no part.
    EXPECT_THAT(IView3d::GetStrandSurfaceNormal(framed, quarterTurn, 0), IsNear(quarterTurn * Vector3f(0, 1, 0), 1e-6));
}

// A point that repeats the root is the root: a strand whose root is repeated is picked, crossed and faced as the same
// strand without the repeat.
TEST(StrandHitTest, AStrandWhoseRootIsRepeatedIsPickedAsTheStrandWithoutTheRepeat) {
    // Strand 0 has only its root under the cursor at (50, 50); strand 1 grows against the view's Z axis, strand 2
    // along.
    const Testing::StrandPoints strands{{{50, 50, 0}, {80, 80, 0}, {90, 80, 0}},
                                        {{20, 20, 0}, {20, 20, -1}, {30, 30, 9}},
                                        {{20, 20, 0}, {20, 20, 1}, {30, 30, 1}}};
    // No copies is the reference case: the expectations are the same for each count, so a repeat
    // must not change a result.
    for (const int copies : {0, 1, 2}) {
        Testing::StrandPoints repeated = strands;
        for (auto& points : repeated) points.insert(points.begin(), copies, points.front());
        const TestHair hair = TestHair::FromStrands(repeated);
        // With a copy, point 1 is also at (50, 50). Taking it for a point past the root would make
        // strand 0 a hit; its next distinct point, (80, 80), is far outside the radius.
        EXPECT_THAT((Pick{.fromRoot = false}(hair, {50, 50})), IsEmpty()) << copies;
        EXPECT_THAT(Pick{.facingOnly = true}(hair, {20, 20}), ElementsAre(2)) << copies;
        EXPECT_THAT(Cross(hair, {25, 0}, {25, 50}, true), ElementsAre(2)) << copies;
        // The first segment is now of zero length. The normal has to come from the first point
        // that differs from the root, or it would be zero.
        EXPECT_EQ(IView3d::GetStrandSurfaceNormal(hair, Matrix3f::Identity(), 1), Vector3f(0, 0, -1)) << copies;
    }
    // When no point differs from the root there is no direction at all, and the normal is zero as
    // for a strand of one point.
    const TestHair collapsed = TestHair::FromStrands({Testing::StrandPoints::value_type(3, Vector3f(1, 1, 1))});
    EXPECT_EQ(IView3d::GetStrandSurfaceNormal(collapsed, Matrix3f::Identity(), 0), Vector3f());
}

TEST(StrandIntersectionTest, CrossesSegmentsThatShareAPointWithTheStroke) {
    // The segment runs from (10, 10) to (20, 10). Strokes along its own line are parallel to it
    // and have no single crossing point, so overlap decides: {0, 12} reaches into 10 to 20, while
    // {30, 40} does not. A click is a stroke of zero length and has to lie on the segment.
    struct Case {
        const char* what;
        Vector2f start, end;
        bool crosses;
    } const cases[] = {
        {"through the middle", {15, 0}, {15, 30}, true},
        {"touching the end point", {20, 0}, {20, 10}, true},
        {"stopping short", {15, 0}, {15, 9}, false},
        {"on the segment's line, overlapping", {0, 10}, {12, 10}, true},
        {"on the segment's line, apart", {30, 10}, {40, 10}, false},
        {"a click on the segment", {14, 10}, {14, 10}, true},
        {"a click beside it", {14, 11}, {14, 11}, false},
    };
    const TestHair hair = TestHair::FromStrands({{{10, 10, 0}, {20, 10, 0}}});
    for (const Case& c : cases)
        EXPECT_EQ(Cross(hair, c.start, c.end), c.crosses ? std::vector<int>{0} : std::vector<int>{}) << c.what;
}

TEST(StrandHitTest, PicksThroughAPerspectiveViewOfAMovedObject) {
    const TestView3d view =
        TestView3d::Perspective(640, 480, TestView3d::LookAt({3, 4, -10}, {1, 0, 0}, {0, 1, 0}), 0.8f);
    const Xform3f objectToWorld(0, 0, -1, 0, 2, 0, 1, 0, 0, 1, -1, 2);  // Turned, stretched along Y and moved.
    const TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}},  //
                                                 {{2, 0, 0}, {2, 0.5f, 0}, {2, 1, 0}}});

    const Vector2f tip = view.GetScreenCoordinate(objectToWorld * Vector3f(2, 1, 0));
    std::vector<int> hits;
    // The cursor comes from the view's own projection of the tip, so the hit test must reach the
    // same pixel from the matrices it is given. The radius of 3 pixels leaves little room for a
    // difference, and the roots are not tested.
    IView3d::HitTest(hair, tip, 640, 480, view.GetProjectionMatrix(), view.GetViewToWorldTransform(), objectToWorld,
                     IView3d::CircleRegion, 3, 3, false, true, false, false, hits);
    EXPECT_THAT(hits, ElementsAre(1));

    // A stroke across both strands' middles, from one side of the screen to the other.
    const Vector2f middle0 = view.GetScreenCoordinate(objectToWorld * Vector3f(0, 0.5f, 0));
    const Vector2f middle1 = view.GetScreenCoordinate(objectToWorld * Vector3f(2, 0.5f, 0));
    // Half the distance between the middles is added at both ends, so the stroke passes clear
    // through both strands instead of ending on them.
    const Vector2f along = (middle1 - middle0) * 0.5f;
    hits.clear();
    IView3d::IntersectionTest(hair, middle0 - along, middle1 + along, 640, 480, view.GetProjectionMatrix(),
                              view.GetViewToWorldTransform(), objectToWorld, false, false, hits);
    EXPECT_THAT(hits, ElementsAre(0, 1));
}

TEST(TestView, ViewCoordinatesInvertTheProjectionAndRaysHitTheMesh) {
    const Xform3f eye = TestView3d::LookAt({2, 3, 8}, {0, 0, 0});
    const TestView3d views[] = {TestView3d::Perspective(640, 480, eye, 0.9f), TestView3d::Parallel(640, 480, eye, 6)};
    const Testing::TestMesh plane = Testing::TestMesh::Plane(4, 4, 2, 2);
    const Xform3f objectToWorld(1, 0, 0, 0, 0, 1, 0, -1, 0, 0.5f, 0, 0);  // Lies down, facing up.
    for (const TestView3d& view : views) {
        const Vector3f world(0.7f, -0.2f, 1.1f);
        // The round trip goes from world to view and from world to pixel, then back to the view. A
        // pixel alone stands for a whole ray, so the depth of the view point has to be supplied to
        // find the point again.
        const Vector3f viewPoint = Inverse(view.GetViewToWorldTransform()) * world;
        const Vector2f pixel = view.GetScreenCoordinate(world);
        EXPECT_THAT(view.GetViewCoordinate(pixel, viewPoint.z()), IsNear(viewPoint, 1e-4));

        // The centre of a triangle, seen through its pixel.
        const std::array<Vector3f, 3> corners = plane.GetTriangleVertices(5);
        const Vector3f center = (corners[0] + corners[1] + corners[2]) / 3.0f;
        // A value other than the expected 5, so the check below shows that the hit test wrote the
        // index.
        unsigned triangle = 99;
        Vector3f barycentric;
        ASSERT_TRUE(view.HitTest(plane, objectToWorld, view.GetScreenCoordinate(objectToWorld * center), triangle,
                                 barycentric));
        EXPECT_EQ(triangle, 5u);
        EXPECT_THAT(barycentric, IsNear(Vector3f(1, 1, 1) / 3.0f, 1e-4));
        EXPECT_FALSE(view.HitTest(plane, objectToWorld, {-500, -500}, triangle, barycentric));
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
