#include <gmock/gmock.h>

#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/FarStrands.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::Pi;
using Points = std::vector<Vector3f>;

Xform3f Translation(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

/// A straight strand of `count` points from a root on the ground, leaning towards +X.
Points Leaning(int count, float length, float lean, const Vector3f& root = {}) {
    Points points;
    const Vector3f direction = Vector3f(lean, 0, 1).normalized();
    for (int i = 0; i < count; ++i) points.push_back(root + direction * (length * i / (count - 1)));
    return points;
}

/// The angle between each segment of `a` and the same segment of `b`.
std::vector<float> GetSegmentTurns(const Points& a, const Points& b) {
    std::vector<float> turns;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const float cosine = Dot((a[i + 1] - a[i]).normalized(), (b[i + 1] - b[i]).normalized());
        turns.push_back(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
    }
    return turns;
}

/// Whether some point of a polyline, sampled finely, lies inside an axis-aligned box.
bool EntersBox(const Points& points, const Vector3f& centre, const Vector3f& size) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
        for (int step = 0; step <= 100; ++step) {
            const Vector3f offset = points[i] + (points[i + 1] - points[i]) * (step / 100.0f) - centre;
            if (std::abs(offset.x()) < size.x() / 2 && std::abs(offset.y()) < size.y() / 2 &&
                std::abs(offset.z()) < size.z() / 2)
                return true;
        }
    return false;
}

class Resolve : public testing::Test {
protected:
    /// Hair on the ground with the given object-space points, as the modifier stack would hand it in again.
    TestHair MakeHair(const std::vector<Points>& strands, const TestMesh& ground) const {
        std::vector<MeshSurfacePosition> roots;
        for (const Points& points : strands) {
            std::vector<MeshSurfacePosition> places;
            ground.GetSurfaceDependenciesFromPositions({points[0]}, places, nullptr);
            roots.push_back(places[0]);
        }
        TestHair hair = TestHair::OnRoots(ground, roots, static_cast<int>(strands[0].size()));
        for (int strand = 0; strand < std::ssize(strands); ++strand)
            hair.SetStrandPoints(strand, 0, std::ssize(strands[strand]), strands[strand].data(), IHair::Object);
        return hair;
    }

    /// One evaluation of `input` against the box placed at `boxCentre`.
    Points Resolved(const Points& input, const Vector3f& boxCentre, const TestMesh& ground) {
        TestHair hair = MakeHair({input}, ground);
        const PolygonMeshWithTransform meshes[] = {{&box, Translation(boxCentre)}};
        EXPECT_TRUE(resolver.Apply(hair, meshes, &ground));
        return GetAllVertices(hair);
    }
    Points Resolved(const Points& input, const Vector3f& boxCentre) { return Resolved(input, boxCentre, ground); }

    /// The strands, scaled by `scale`, resolved in `mode` on a ground of that scale against `obstacle`, which must be
    /// at that scale too, and brought back to their own size.
    Points ResolvedAtScale(const std::vector<Points>& strands, int mode, float scale, const TestMesh& obstacle,
                           const Xform3f& placement) const {
        ResolveCollisions scaledResolver;
        scaledResolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
        std::vector<Points> scaled = strands;
        for (Points& points : scaled)
            for (Vector3f& point : points) point *= scale;
        const TestMesh scaledGround = TestMesh::Plane(100 * scale, 100 * scale);
        TestHair hair = MakeHair(scaled, scaledGround);
        const PolygonMeshWithTransform meshes[] = {{&obstacle, placement}};
        EXPECT_TRUE(scaledResolver.Apply(hair, meshes, &scaledGround));
        Points shape = GetAllVertices(hair);
        for (Vector3f& point : shape) point /= scale;
        return shape;
    }

    /// The strands of six points, resolved in every mode by `resolve` (mode, scale), move at size 1, and at the other
    /// sizes come out as there.
    template <class TResolve>
    static void ExpectResolvedAlikeAtAnyScale(const std::vector<Points>& strands, const TResolve& resolve) {
        for (const int mode :
             {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)}) {
            const Points whole = resolve(mode, 1);
            for (std::size_t i = 0; i < strands.size(); ++i)
                ASSERT_GT(GetLargestDistance(Points(whole.begin() + 6 * i, whole.begin() + 6 * (i + 1)), strands[i]),
                          0.1f)
                    << mode;
            for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
                EXPECT_LT(GetLargestDistance(resolve(mode, scale), whole), 3e-4f) << mode << " at " << scale;
        }
    }

    /// The block under which strands far out stand up into its flat underside, at `scale`, over `root`.
    static TestMesh ScaledBlock(float scale) { return TestMesh::Box(Vector3f(8, 8, 1) * scale); }
    static Xform3f BlockOver(const Vector3f& root, float scale) {
        return Translation((root + Vector3f(0, 0, 2.07f)) * scale);
    }

    const TestMesh ground = TestMesh::Plane(100, 100);
    const Vector3f boxSize{0.4f, 2, 0.4f};
    const TestMesh box = TestMesh::Box(boxSize);
    const Vector3f farAway{50, 50, 50};
    ResolveCollisions resolver;
};

TEST_F(Resolve, StiffTurnsTheWholeStrandClearAndRecoversAsFarAsPlasticityLets) {
    const Points input = Leaning(9, 2.8f, 1);
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    ASSERT_TRUE(EntersBox(input, boxCentre, boxSize));

    for (const float plasticity : {0.0f, 1.0f}) {
        resolver.SetParameterValue(ResolveCollisions::PreserveRotations, false);
        Resolved(input, farAway);
        resolver.SetParameterValue(ResolveCollisions::PreserveRotations, true);
        resolver.SetParameterValue(ResolveCollisions::Plasticity, plasticity);

        const Points turned = Resolved(input, boxCentre);
        EXPECT_FALSE(EntersBox(turned, boxCentre, boxSize));
        const std::vector<float> turns = GetSegmentTurns(turned, input);
        EXPECT_GT(turns[0], 0.01f);
        EXPECT_LT(turns[0], 0.2f);
        for (const float turn : turns) EXPECT_NEAR(turn, turns[0], 1e-3f) << "a stiff strand turns as a whole";
        EXPECT_NEAR(GetPolylineLength(turned), GetPolylineLength(input), 1e-4f);
        EXPECT_FALSE(EntersBox(Resolved(input, boxCentre), boxCentre, boxSize)) << "recovery stops at the box";

        for (int call = 0; call < 25; ++call) Resolved(input, farAway);
        const float halfway = GetSegmentTurns(Resolved(input, farAway), input)[0];
        for (int call = 0; call < 30; ++call) Resolved(input, farAway);
        const Points recovered = Resolved(input, farAway);
        if (plasticity == 0) {
            EXPECT_NEAR(halfway, turns[0] / 2, turns[0] / 10);
            EXPECT_EQ(recovered, input);
        } else {
            EXPECT_EQ(recovered, turned);
        }
    }
}

TEST_F(Resolve, BendTurnsEachSegmentMoreThanTheLast) {
    resolver.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Bend));
    const Points input = Leaning(4, 2.8f, 1);
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    const Points bent = Resolved(input, boxCentre);
    EXPECT_FALSE(EntersBox(bent, boxCentre, boxSize));
    // The segments turn by a quarter, a half and three quarters of the angle.
    const std::vector<float> turns = GetSegmentTurns(bent, input);
    ASSERT_GT(turns[0], 0.01f);
    EXPECT_NEAR(turns[1], 2 * turns[0], 1e-3f);
    EXPECT_NEAR(turns[2], 3 * turns[0], 1e-3f);
}

TEST_F(Resolve, ScalesTurnedStrands) {
    resolver.SetParameterValue(ResolveCollisions::ScaleMinimum, 0.5f);
    EXPECT_FLOAT_EQ(resolver.GetStrandScale(0), 1);
    EXPECT_FLOAT_EQ(resolver.GetStrandScale(-Pi / 4), 0.75f);
    EXPECT_FLOAT_EQ(resolver.GetStrandScale(Pi / 2), 0.5f);
    EXPECT_FLOAT_EQ(resolver.GetStrandScale(Pi), 0.5f);
    resolver.SetParameterValue(ResolveCollisions::ScaleAngle, 0.0f);
    EXPECT_FLOAT_EQ(resolver.GetStrandScale(0), 0.5f);
}

TEST_F(Resolve, LaysDownAStrandWhoseRootIsInsideAClosedMesh) {
    const Points input = Leaning(5, 1, 0.2f);
    const TestMesh cube = TestMesh::Box({4, 4, 4});
    TestHair hair = MakeHair({input}, ground);
    const PolygonMeshWithTransform meshes[] = {{&cube}};
    ASSERT_TRUE(resolver.Apply(hair, meshes, &ground));
    const Points laid = GetAllVertices(hair);
    const float height = (laid.back() - laid.front()).normalized().z();
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 2 * ResolveCollisions::AngleStepDefaultValue);
}

TEST_F(Resolve, TakesTheNormalOfARootOnAnotherStrandFromItsAncestor) {
    std::vector<MeshSurfacePosition> places;
    ground.GetSurfaceDependenciesFromPositions({Vector3f(0.5f, 0.5f, 0)}, places, nullptr);
    TestHair hair = TestHair::OnRoots(ground, {places[0], MakeRootOnStrand(0, 1), MakeRootOnStrand(1, 1)});
    const TestMesh cube = TestMesh::Box({10, 10, 10});
    const PolygonMeshWithTransform meshes[] = {{&cube}};
    ASSERT_TRUE(resolver.Apply(hair, meshes, &ground));
    for (const Points& strand : GetAllStrands(hair)) {
        const float height = (strand.back() - strand.front()).normalized().z();
        EXPECT_GT(height, 0);
        EXPECT_LT(height, 2 * ResolveCollisions::AngleStepDefaultValue);
    }
}

TEST_F(Resolve, SoftBendsOnlyNearTheHitFollowsTheRootAndRecovers) {
    resolver.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
    const Points input = Leaning(9, 2, 0.5f);
    const Vector3f boxCentre = input[7] + Vector3f(0.25f, 0, 0);
    ASSERT_TRUE(EntersBox(input, boxCentre, boxSize));

    const Points bent = Resolved(input, boxCentre);
    EXPECT_FALSE(EntersBox(bent, boxCentre, boxSize));
    EXPECT_GT(GetLargestDistance(bent, input), 0.02f);
    // Four segments up to the hit bend; the ones below them keep their places.
    EXPECT_EQ(Points(bent.begin(), bent.begin() + 3), Points(input.begin(), input.begin() + 3));
    const std::vector<float> turns = GetSegmentTurns(bent, input);
    for (const float turn : turns) EXPECT_LE(turn, ResolveCollisions::AngleSegmentMaxDefaultValue * 4 + 1e-4f);

    // The stored shape moves with the root.
    resolver.SetParameterValue(ResolveCollisions::RecoveryRate, 0.0f);
    const Vector3f offset(5, 0, 0);
    TestMesh movedGround = TestMesh::Plane(100, 100);
    movedGround.Transform(Translation(offset));
    Points movedInput = input, expected = bent;
    for (Vector3f& point : movedInput) point += offset;
    for (Vector3f& point : expected) point += offset;
    EXPECT_LT(GetLargestDistance(Resolved(movedInput, farAway, movedGround), expected), 1e-4f);
    resolver.SetParameterValue(ResolveCollisions::RecoveryRate, ResolveCollisions::RecoveryRateDefaultValue);

    for (int call = 0; call < 25; ++call) Resolved(input, farAway);
    EXPECT_GT(GetLargestDistance(Resolved(input, farAway), input), 0.01f);
    for (int call = 0; call < 30; ++call) Resolved(input, farAway);
    EXPECT_EQ(Resolved(input, farAway), input);
}

// Soft resolution bends and recovers a strand at any scale as its copy at its own size, scaled: its points are told
// apart by a share of the strand's length. The strand has two points a ten-thousandth of its length apart.
TEST_F(Resolve, SoftResolvesAlikeAtAnyScale) {
    const auto resolve = [&](float scale) {
        ResolveCollisions soft;
        soft.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
        Points input = Leaning(9, 2, 0.5f);
        input[4] = input[3] + Vector3f(0, 0, 2e-4f);
        for (Vector3f& point : input) point *= scale;
        const TestMesh scaledGround = TestMesh::Plane(100 * scale, 100 * scale);
        const TestMesh scaledBox = TestMesh::Box(boxSize * scale);
        TestHair hair = MakeHair({input}, scaledGround);
        const PolygonMeshWithTransform meshes[] = {
            {&scaledBox, Translation((input[6] + Vector3f(0.2f, 0, 0) * scale))}};
        Points shapes;
        for (int call = 0; call < 3; ++call) {
            EXPECT_TRUE(soft.Apply(hair, meshes, &scaledGround));
            for (const Vector3f& point : GetAllVertices(hair)) shapes.push_back(point / scale);
        }
        return shapes;
    };
    const Points whole = resolve(1);
    ASSERT_GT(GetLargestDistance(Points(whole.begin(), whole.begin() + 9), Leaning(9, 2, 0.5f)), 0.02f);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_LT(GetLargestDistance(resolve(scale), whole), 2e-4f) << scale;
}

// A strand that bending cannot free slides along the block at any size as its copy at its own size, scaled: its
// segments lean above the block by a share of their length.
TEST_F(Resolve, SoftSlidesAlikeAtAnyScale) {
    const auto resolve = [&](float scale) {
        ResolveCollisions soft;
        soft.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
        Points input = Leaning(8, 2, 3);
        for (Vector3f& point : input) point *= scale;
        const TestMesh scaledGround = TestMesh::Plane(100 * scale, 100 * scale);
        const TestMesh block = TestMesh::Box(Vector3f(4, 4, 0.4f) * scale);
        TestHair hair = MakeHair({input}, scaledGround);
        const PolygonMeshWithTransform meshes[] = {{&block, Translation(Vector3f(2.3f, 0, 0.2f) * scale)}};
        EXPECT_TRUE(soft.Apply(hair, meshes, &scaledGround));
        Points shape = GetAllVertices(hair);
        for (Vector3f& point : shape) point /= scale;
        return shape;
    };
    const Points whole = resolve(1);
    ASSERT_GT(GetLargestDistance(whole, Leaning(8, 2, 3)), 0.1f);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_LT(GetLargestDistance(resolve(scale), whole), 2e-4f) << scale;
}

// A strand rooted inside a closed mesh, under a slab thinner than a ten-thousandth of the strand's length inside it, is
// laid down at any size, and slid along the slab as its copy at its own size, scaled.
TEST_F(Resolve, ResolvesUnderThinPartsAlikeAtAnyScale) {
    const auto resolve = [&](int mode, float scale) {
        ResolveCollisions resolver;
        resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
        Points input = Leaning(6, 2, 0.3f);
        for (Vector3f& point : input) point *= scale;
        const TestMesh scaledGround = TestMesh::Plane(100 * scale, 100 * scale);
        const TestMesh room = TestMesh::Box(Vector3f(8, 8, 8) * scale),
                       slab = TestMesh::Box(Vector3f(3, 3, 1e-4f) * scale);
        TestHair hair = MakeHair({input}, scaledGround);
        const PolygonMeshWithTransform meshes[] = {{&room}, {&slab, Translation(Vector3f(0, 0, 0.7f) * scale)}};
        EXPECT_TRUE(resolver.Apply(hair, meshes, &scaledGround));
        Points shape = GetAllVertices(hair);
        for (Vector3f& point : shape) point /= scale;
        return shape;
    };
    for (const int mode : {int(ResolveCollisions::Stiff), int(ResolveCollisions::Soft)}) {
        const Points whole = resolve(mode, 1);
        if (mode == ResolveCollisions::Stiff) {
            const float height = (whole.back() - whole.front()).normalized().z();
            EXPECT_GT(height, 0);
            EXPECT_LT(height, 2 * ResolveCollisions::AngleStepDefaultValue);
        }
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
            EXPECT_LT(GetLargestDistance(resolve(mode, scale), whole), 2e-4f) << mode << " at " << scale;
    }
}

// Strands that stand straight up into the flat underside of a block turn the same way at any size, in every mode. A
// strand straight up comes out of rounding with a lean of a float step or two, whose way is rounding's.
TEST_F(Resolve, TurnsStrandsThatMeetAFlatFaceHeadOnAlikeAtAnyScale) {
    const Vector3f centre(20.3f, 31.7f, 0);
    std::vector<Points> strands;
    for (int i = 0; i < 12; ++i) {
        const float angle = 0.9f * static_cast<float>(i), radius = 0.2f * static_cast<float>(i);
        Points& points = strands.emplace_back();
        for (int point = 0; point < 6; ++point) {
            Vector3f at = centre + Vector3f(radius * std::cos(angle), radius * std::sin(angle), 0.6f * point);
            // Leans of up to two float steps either way in x and y.
            for (const int axis : {0, 1})
                for (int step = 0; step < (i + point + axis) % 3; ++step)
                    at[axis] = std::nextafter(at[axis], (i + axis) % 2 ? INFINITY : -INFINITY);
            points.push_back(at);
        }
    }
    ExpectResolvedAlikeAtAnyScale(strands, [&](int mode, float scale) {
        return ResolvedAtScale(strands, mode, scale, ScaledBlock(scale), BlockOver(centre, scale));
    });
}

// Strands in a plane across the X axis far out, standing up into the flat underside of a block and leaning within the
// plane by some four to eight float steps of its distance from the origin, turn the way they lean at any size, in every
// mode, also where the ends of a segment lie a float step off the plane, which rounds away at some scales: that step is
// rounding, and the lean, some ten times the rounding of the coordinates that the strand runs through, is its own. (So
// small a lean, beside that step, leaves the axis of the turn to rounding by some degrees, and the shape with it.)
TEST_F(Resolve, TurnsStrandsThatLeanInAPlaneFarOutAlikeAtAnyScale) {
    // 20.018 and the float after it are one float at 7.3 times.
    const Vector3f root(20.018f, 0.7f, 0);
    std::vector<Points> strands;
    for (int i = 0; i < 6; ++i) {
        Points& points = strands.emplace_back();
        for (int point = 0; point < 6; ++point) {
            const float lean = (8e-6f + 1.6e-6f * static_cast<float>(i)) * static_cast<float>(point);
            Vector3f at = root + Vector3f(0, 0.3f * static_cast<float>(i) - lean, 0.6f * static_cast<float>(point));
            if (point % 2 == i % 2) at[0] = std::nextafter(at[0], INFINITY);
            points.push_back(at);
        }
    }
    for (const int mode : {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)}) {
        for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f}) {
            const Points shapes = ResolvedAtScale(strands, mode, scale, ScaledBlock(scale), BlockOver(root, scale));
            for (std::size_t i = 0; i < strands.size(); ++i)
                EXPECT_LT(shapes[6 * i + 5].y(), strands[i].back().y() - 0.1f)
                    << mode << " at " << scale << ": strand " << i << " turns the way it leans";
        }
    }
}

/// A slanted sheet of 12 by 12 cells of two triangles each, a ninth of a strand's length wide, over the ground: its
/// faces facing up, or down, or both ways, a copy wound the other way laid on the first.
TestMesh SlantedSheet(bool facesUp, bool facesDown) {
    const Vector3f origin(13.1f, -4.2f, 2.7f), along = Vector3f(0.8f, 0.3f, 0.05f).normalized(),
                                               across = Cross(Vector3f(0.1f, -0.2f, 1), along).normalized();
    constexpr int Cells = 12;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    for (int i = 0; i <= Cells; ++i)
        for (int j = 0; j <= Cells; ++j) vertices.push_back(origin + 0.5f * i * along + 0.5f * j * across);
    for (int i = 0; i < Cells; ++i)
        for (int j = 0; j < Cells; ++j) {
            const int corner = i * (Cells + 1) + j, next = corner + Cells + 1;
            if (facesUp) {
                polygons.push_back({corner, next + 1, corner + 1});
                polygons.push_back({corner, next, next + 1});
            }
            if (facesDown) {
                polygons.push_back({corner, corner + 1, next + 1});
                polygons.push_back({corner, next + 1, next});
            }
        }
    return TestMesh(vertices, polygons);
}

/// Forty strands of six points that stand up into the slanted sheet, leaning a little; the first root lies
/// `firstAlong` along the sheet and `firstAcross` across it from its corner.
std::vector<Points> GetStrandsUnderTheSheet(float firstAlong = 1.001f, float firstAcross = 1, float lean = 0.01f) {
    const Vector3f origin(13.1f, -4.2f, 2.7f), along = Vector3f(0.8f, 0.3f, 0.05f).normalized(),
                                               across = Cross(Vector3f(0.1f, -0.2f, 1), along).normalized();
    std::vector<Points> strands;
    for (int k = 0; k < 40; ++k) {
        const Vector3f under = origin + (firstAlong + 0.09f * k) * along +
                               (firstAcross + 0.083f * static_cast<float>((k * 7) % 40)) * across;
        Points& points = strands.emplace_back();
        for (int point = 0; point < 6; ++point)
            points.push_back(Vector3f(under.x() + lean * point, under.y(), 0.9f * point));
    }
    return strands;
}

/// The segments of the strands, six points each, that pass through the slanted sheet, worked out in double.
std::vector<std::pair<int, int>> GetSegmentsThroughTheSheet(const Points& shapes) {
    using Vector3d = Geometry::Vector3d;
    const Vector3d origin(13.1f, -4.2f, 2.7f),
        along = Vector3d(Vector3f(0.8f, 0.3f, 0.05f).normalized()),
        across = Vector3d(Cross(Vector3f(0.1f, -0.2f, 1), Vector3f(along)).normalized());
    const Vector3d up = Cross(along, across);
    std::vector<std::pair<int, int>> through;
    for (int point = 0; point + 1 < std::ssize(shapes); ++point) {
        if (point % 6 == 5) continue;
        const Vector3d start(shapes[point]), end(shapes[point + 1]);
        const double below = Dot(start - origin, up), above = Dot(end - origin, up);
        if (!(below < 0 && above > 0) && !(below > 0 && above < 0)) continue;
        const Vector3d at = start + (end - start) * (below / (below - above)) - origin;
        if (Dot(at, along) > 0 && Dot(at, along) < 6 && Dot(at, across) > 0 && Dot(at, across) < 6)
            through.emplace_back(point / 6, point % 6);
    }
    return through;
}

/// The mesh scaled in its points.
TestMesh ScaledPoints(const TestMesh& mesh, float scale) {
    TestMesh scaled = mesh;
    scaled.Transform(Xform3f::Identity() * scale);
    return scaled;
}

Xform3f Scaling(float scale) {
    Xform3f transform = Xform3f::Identity() * scale;
    transform.setTranslation(Vector3f());
    return transform;
}

// Strands that grow up into a slanted sheet of small faces over the ground bend away from it alike at any size, the
// sheet scaled in its points or by its matrix. A search of a step a thousandth of the strands' roots aside ends
// within a millionth of the sheet's open edge, so that whether that step is still blocked there is rounding's, and
// differs from one size to another: no measure of rounding can tell the way of a step that lands on an edge by chance.
// Such a landing is about as rare as the rounding is small beside a step's move: about one strand in two thousand.
TEST_F(Resolve, BendsStrandsUnderASlantedSheetAlikeAtAnyScale) {
    const std::vector<Points> strands = GetStrandsUnderTheSheet();
    const TestMesh sheet = SlantedSheet(true, false);
    ExpectResolvedAlikeAtAnyScale(strands, [&](int mode, float scale) {
        return ResolvedAtScale(strands, mode, scale, ScaledPoints(sheet, scale), Xform3f::Identity());
    });
    ExpectResolvedAlikeAtAnyScale(
        strands, [&](int mode, float scale) { return ResolvedAtScale(strands, mode, scale, sheet, Scaling(scale)); });
}

// Strands that stand up into the front of a slanted sheet turn out of it whole: none is left through the sheet next to
// a point of its own, where one segment's test ends and the next one's starts.
TEST_F(Resolve, LeavesNoStrandThroughASheetNextToOneOfItsPoints) {
    const TestMesh sheet = SlantedSheet(false, true);
    struct Layout {
        float along, across, lean;
    };
    for (const Layout& layout : {Layout{1, 1, 0.01f}, Layout{1.0618f, 1.0414f, 0}, Layout{1.0854f, 1.0243f, 0.01f},
                                 Layout{1.0472f, 1.0657f, 0.01f}})
        for (const int mode :
             {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)}) {
            const std::vector<Points> strands = GetStrandsUnderTheSheet(layout.along, layout.across, layout.lean);
            Points input;
            for (const Points& points : strands) input.insert(input.end(), points.begin(), points.end());
            ASSERT_EQ(GetSegmentsThroughTheSheet(input).size(), strands.size());
            EXPECT_THAT(GetSegmentsThroughTheSheet(ResolvedAtScale(strands, mode, 1, sheet, Xform3f::Identity())),
                        testing::IsEmpty())
                << "mode " << mode << ", first root " << layout.along << ", " << layout.across;
        }
}

// Faces that coincide facing opposite ways, as a sheet and its copy wound the other way, or the top and bottom of a
// box thinner than the rounding of its coordinates, are met in the order that rounding gives them, another one at
// another size. A strand turns away from the face that it meets from the front, and a ray from a root crosses them
// as it would a surface that it only touches: so the strands resolve alike at any size, under the doubled sheet as
// under the sheet that faces them, and not one of them is laid down as rooted inside a mesh.
TEST_F(Resolve, ResolvesUnderFacesThatCoincideFacingOppositeWaysAlikeAtAnyScale) {
    const std::vector<Points> underTheSheet = GetStrandsUnderTheSheet();
    const TestMesh doubled = SlantedSheet(true, true), facingDown = SlantedSheet(false, true);
    for (const int mode : {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)})
        EXPECT_LT(GetLargestDistance(ResolvedAtScale(underTheSheet, mode, 1, doubled, Xform3f::Identity()),
                                     ResolvedAtScale(underTheSheet, mode, 1, facingDown, Xform3f::Identity())),
                  1e-5f)
            << mode;

    const Vector3f centre(20.3f, 31.7f, 0);
    std::vector<Points> underTheBox;
    for (int i = 0; i < 12; ++i) {
        const float angle = 0.9f * static_cast<float>(i), radius = 0.2f * static_cast<float>(i) + 0.1f;
        const Vector3f root = centre + radius * Vector3f(std::cos(angle), std::sin(angle), 0),
                       step(0.02f * std::cos(angle + 1), 0.02f * std::sin(angle + 1), 0.6f);
        Points& points = underTheBox.emplace_back();
        for (int point = 0; point < 6; ++point) points.push_back(root + step * static_cast<float>(point));
    }
    TestMesh thinBox = TestMesh::Box(Vector3f(8, 8, 1e-7f));
    Xform3f tilt = Xform3f::Identity();
    const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(0.3f, 1, 0.1f).normalized(), 0.4f);
    for (int column = 0; column < 3; ++column) tilt.setColumn(column, turn.column(column));
    tilt.setTranslation(centre + Vector3f(0, 0, 2.07f));
    thinBox.Transform(tilt);

    struct Case {
        const std::vector<Points>& strands;
        const TestMesh& mesh;
    };
    for (const Case& under : {Case{underTheSheet, doubled}, Case{underTheBox, thinBox}}) {
        ExpectResolvedAlikeAtAnyScale(under.strands, [&](int mode, float scale) {
            return ResolvedAtScale(under.strands, mode, scale, ScaledPoints(under.mesh, scale), Xform3f::Identity());
        });
        ExpectResolvedAlikeAtAnyScale(under.strands, [&](int mode, float scale) {
            return ResolvedAtScale(under.strands, mode, scale, under.mesh, Scaling(scale));
        });
    }
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, a strand in a plane that
// is bent by a block and recovers keeps to its plane to the bit, also where it is spread again over its points after
// losing a repeated one, and takes the shape that it takes at the origin. Spread again, its points round in the
// other coordinates, which may turn it by a step more or less.
TEST_F(Resolve, SoftKeepsAStrandFarFromTheOriginInItsPlane) {
    const auto resolve = [](const Points& strand, const Geometry::Vector3d& offset, double scale) {
        ResolveCollisions soft;
        soft.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
        TestMesh ground = TestMesh::Plane(4 * static_cast<float>(scale), 4 * static_cast<float>(scale));
        ground.Transform(Translation(Vector3f(offset)));
        std::vector<MeshSurfacePosition> places;
        ground.GetSurfaceDependenciesFromPositions({strand[0]}, places, nullptr);
        TestHair hair = TestHair::OnRoots(ground, places, static_cast<int>(strand.size()));
        const TestMesh block = TestMesh::Box(Vector3f(Geometry::Vector3d(2, 0.3, 0.3) * scale));
        const auto at = [&](const Geometry::Vector3d& place) { return Translation(Vector3f(offset + place * scale)); };
        const PolygonMeshWithTransform near[] = {{&block, at({0, 0.45, 0.75})}}, gone[] = {{&block, at({0, 50, 50})}};
        Points shapes;
        for (int call = 0; call < 12; ++call) {
            hair.SetStrandPoints(0, 0, std::ssize(strand), strand.data(), IHair::Object);
            EXPECT_TRUE(soft.Apply(hair, call < 3 ? Span(near) : Span(gone), &ground));
            const Points shape = GetAllVertices(hair);
            shapes.insert(shapes.end(), shape.begin(), shape.end());
        }
        return shapes;
    };
    Points repeated = GetStrandBentInAPlane();
    repeated.insert(repeated.begin() + 5, repeated[5]);
    for (const Points& input : {GetStrandBentInAPlane(), repeated}) {
        const Points atOrigin = resolve(input, {}, 1);
        ASSERT_GT(GetLargestDistance(Points(atOrigin.begin(), atOrigin.begin() + std::ssize(input)), input), 0.5f);
        for (const auto& [distance, scale] : FarPlacings) {
            SCOPED_TRACE(testing::Message() << input.size() << " points at " << distance << " by " << scale);
            const Geometry::Vector3d offset = GetFarOffset(distance);
            const Points far = resolve(Place(input, offset, scale), offset, scale);
            if (input.size() < repeated.size()) {
                ExpectAsAtTheOrigin(far, atOrigin, offset, scale);
            } else {
                for (const Vector3f& point : far) EXPECT_EQ(point.x(), static_cast<float>(offset.x()));
            }
        }
    }
}

/// Roots on a mesh at points of the plane turned by `turn`, within `reach` of the origin.
std::vector<MeshSurfacePosition> GetRootsNearOrigin(const TestMesh& mesh, const Geometry::Matrix3f& turn, float reach) {
    std::vector<Vector3f> positions;
    for (int i = 0; i < 400; ++i)
        positions.push_back(turn * Vector3f((i * 37 % 101 - 50) * reach / 50, (i * 53 % 97 - 48) * reach / 50, 0));
    std::vector<MeshSurfacePosition> roots;
    mesh.GetSurfaceDependenciesFromPositions(positions, roots, nullptr);
    return roots;
}

// Strands that stand on a mesh that they collide with are no collision, however short beside the mesh's size or its
// distance from the origin: the surface under a root is met only within the rounding of its coordinates and of the
// triangle's corners. Spheres about the origin and away from it, and two large triangles turned about the origin with
// roots close to it.
TEST(ResolveOnTheirMesh, LeavesStrandsThatStandOnItAsTheyStand) {
    struct Case {
        float size, offset, length;
        bool isPlane;
    };
    const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(0.6f, 0.64f, 0.48f), 0.7f);
    Xform3f turned = Xform3f::Identity();
    for (int column = 0; column < 3; ++column) turned.setColumn(column, turn.column(column));
    for (const Case& at : {Case{1, 0, 1e-3f, false}, Case{100, 0, 0.1f, false}, Case{1, 1000, 1, false},
                           Case{1, 1e5f, 1, false}, Case{1, 0, 1e-3f, true}, Case{100, 0, 1e-2f, true}})
        for (const int mode :
             {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)}) {
            TestMesh mesh = at.isPlane ? TestMesh::Plane(at.size, at.size) : TestMesh::Sphere(at.size, 24, 12);
            mesh.Transform(at.isPlane ? turned : Translation(Vector3f(1, 0.37f, 0) * at.offset));
            TestHair hair = at.isPlane
                                ? TestHair::OnRoots(mesh, GetRootsNearOrigin(mesh, turn, at.length), 5, at.length)
                                : TestHair::OnMesh(mesh, 400, 5, at.length);
            hair.SetCoordinateSpace(IHair::Object);
            const Points standing = GetAllVertices(hair);
            ResolveCollisions resolver;
            resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
            const PolygonMeshWithTransform meshes[] = {{&mesh}};
            EXPECT_TRUE(resolver.Apply(hair, meshes, &mesh));
            EXPECT_LT(GetLargestDistance(GetAllVertices(hair), standing), 1e-3f * at.length)
                << "mode " << mode << ", size " << at.size << " at " << at.offset << ", length " << at.length
                << (at.isPlane ? ", turned plane" : ", sphere");
        }
}

// A strand that reaches farther than rays can be cast is left as it came, in every mode, and the others are resolved.
TEST_F(Resolve, LeavesStrandsBeyondTheReachOfRaysAsTheyCame) {
    const Points leaning = Leaning(9, 2.8f, 1);
    Points huge;
    for (int i = 0; i < 9; ++i) huge.push_back(Vector3f(5, 0, 1e29f * static_cast<float>(i)));
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    for (const int mode : {int(ResolveCollisions::Stiff), int(ResolveCollisions::Bend), int(ResolveCollisions::Soft)}) {
        resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
        TestHair hair = MakeHair({leaning, huge}, ground);
        const PolygonMeshWithTransform meshes[] = {{&box, Translation(boxCentre)}};
        EXPECT_TRUE(resolver.Apply(hair, meshes, &ground));
        const Points resolved = GetAllVertices(hair);
        EXPECT_FALSE(EntersBox(Points(resolved.begin(), resolved.begin() + 9), boxCentre, boxSize)) << mode;
        EXPECT_EQ(Points(resolved.begin() + 9, resolved.end()), huge) << mode;
    }
}

TEST_F(Resolve, SoftLeavesStrandsThatNeverCollidedAsTheyCame) {
    resolver.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
    Points repeated = Leaning(6, 1, 0.3f);
    repeated.insert(repeated.begin() + 2, repeated[2]);
    for (const Points& input : {Leaning(9, 2, 0.5f), repeated}) {
        resolver.SetParameterValue(ResolveCollisions::PreserveRotations, false);
        EXPECT_EQ(Resolved(input, farAway), input);
    }
}

// A new strand took the turns of its nearest known strands, also of those outside the groups that it resolves, which
// were never turned: beside one of them, it kept none of the turn that its own neighbours keep.
TEST_F(Resolve, ANewStrandTakesTheTurnsOfTheNeighboursThatItResolves) {
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    const std::vector<Points> pair = {Leaning(9, 2.8f, 1), Leaning(9, 2.8f, 1, {0, 0.5f, 0})};
    std::vector<Points> grown = pair;
    grown.push_back(Leaning(9, 2.8f, 1, {0, 0.55f, 0}));
    const int groups[] = {1, 2, 1};
    resolver.SetParameterValue(ResolveCollisions::Plasticity, 1.0f);
    resolver.SetParameterValue(ResolveCollisions::StrandGroupPattern, L"1");

    TestHair hair = MakeHair(pair, ground);
    hair.WithGroups(Span(groups).first(2));
    const PolygonMeshWithTransform box[] = {{&this->box, Translation(boxCentre)}};
    ASSERT_TRUE(resolver.Apply(hair, box, &ground));
    const float turn = GetSegmentTurns(GetAllStrands(hair)[0], pair[0])[0];
    ASSERT_GT(turn, 0.01f);

    TestHair more = MakeHair(grown, ground);
    more.WithGroups(groups);
    const PolygonMeshWithTransform away[] = {{&this->box, Translation(farAway)}};
    ASSERT_TRUE(resolver.Apply(more, away, &ground));
    const StrandPoints resolved = GetAllStrands(more);
    EXPECT_NEAR(GetSegmentTurns(resolved[0], grown[0])[0], turn, 1e-5f) << "a known strand keeps its turn";
    EXPECT_EQ(resolved[1], grown[1]);
    EXPECT_NEAR(GetSegmentTurns(resolved[2], grown[2])[0], turn, 1e-5f);
}

TEST_F(Resolve, ChangingTheModeOrDroppingRotationsStartsAfresh) {
    const Points input = Leaning(9, 2.8f, 1);
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    resolver.SetParameterValue(ResolveCollisions::RecoveryRate, 0.0f);
    const Points turned = Resolved(input, boxCentre);
    ASSERT_NE(turned, input);
    EXPECT_EQ(Resolved(input, farAway), turned);

    resolver.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Bend));
    EXPECT_EQ(Resolved(input, farAway), input);
    Resolved(input, boxCentre);
    resolver.SetParameterValue(ResolveCollisions::PreserveRotations, false);
    EXPECT_EQ(Resolved(input, farAway), input);
}

TEST_F(Resolve, SearchesThatCannotAdvanceEnd) {
    const Points input = Leaning(9, 2, 0.5f);
    const Vector3f boxCentre = input[7] + Vector3f(0.25f, 0, 0);
    for (const int mode : {ResolveCollisions::Stiff, ResolveCollisions::Bend, ResolveCollisions::Soft})
        for (const float step : {0.0f, -0.1f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", step " << step);
            ResolveCollisions resolver;
            resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
            resolver.SetParameterValue(ResolveCollisions::AngleStep, step);
            TestHair hair = MakeHair({input}, ground);
            const PolygonMeshWithTransform meshes[] = {{&box, Translation(boxCentre)}};
            ASSERT_TRUE(resolver.Apply(hair, meshes, &ground));
            if (mode != ResolveCollisions::Soft) {
                EXPECT_EQ(GetAllVertices(hair), input);
            }
            for (const Vector3f& point : GetAllVertices(hair)) EXPECT_TRUE(std::isfinite(point.x()));
        }
}

TEST_F(Resolve, ATinyStepSearchesInABoundedNumberOfSteps) {
    constexpr int MaxSteps = ResolveCollisions::MaxSearchSteps;
    EXPECT_EQ(ResolveCollisions::GetSearchStep(1e-30f, Pi), Pi / MaxSteps);
    EXPECT_EQ(ResolveCollisions::GetSearchStep(0.01f, Pi), 0.01f);
    for (const float step : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(ResolveCollisions::GetSearchStep(step, Pi) > 0) << "a search that cannot advance stays so";

    // A step far below rounding once took hours; it now searches as the smallest step that it is held to does.
    const Points input = Leaning(9, 2.8f, 1);
    const Vector3f boxCentre(1.5f, 0, 1.2f);
    const float angleMax = ResolveCollisions::AngleMaxDefaultValue;
    for (const int mode : {ResolveCollisions::Stiff, ResolveCollisions::Bend, ResolveCollisions::Soft}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const auto resolve = [&](float step) {
            resolver = ResolveCollisions();
            resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
            resolver.SetParameterValue(ResolveCollisions::AngleStep, step);
            return Resolved(input, boxCentre);
        };
        const Points tiny = resolve(1e-30f);
        for (const Vector3f& point : tiny) EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.z()));
        if (mode != ResolveCollisions::Soft) {
            EXPECT_FALSE(EntersBox(tiny, boxCentre, boxSize));
            EXPECT_EQ(tiny, resolve(angleMax / MaxSteps));
        }
    }
}

TEST_F(Resolve, CountsCrossingsFarFromTheOrigin) {
    // Past a distance of 2048 a fixed step along the ray is lost in rounding.
    const Points input = Leaning(5, 1, 0.2f);
    const TestMesh ceiling = TestMesh::Plane(10, 10);
    TestHair hair = MakeHair({input}, ground);
    // Facing down, so that the ray from the root enters both.
    const auto facingDown = [](float height) { return Xform3f(1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, height); };
    const PolygonMeshWithTransform meshes[] = {{&ceiling, facingDown(3000)}, {&ceiling, facingDown(5000)}};
    ASSERT_TRUE(resolver.Apply(hair, meshes, &ground));
    EXPECT_EQ(GetAllVertices(hair), input);
}

TEST_F(Resolve, SoftWithNoAffectedSegmentsStillBendsTheHitOne) {
    resolver.SetParameterValue(ResolveCollisions::ResolveMode, int(ResolveCollisions::Soft));
    resolver.SetParameterValue(ResolveCollisions::AffectedSegmentCount, 0);
    const Points input = Leaning(9, 2, 0.5f);
    const Points bent = Resolved(input, input[7] + Vector3f(0.25f, 0, 0));
    EXPECT_NE(bent, input);
    for (const Vector3f& point : bent) EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.z()));
}

TEST_F(Resolve, RejectsHairAndMeshesThatItCannotWorkWith) {
    const Points input = Leaning(5, 1, 0.2f);
    const TestMesh empty;
    const PolygonMeshWithTransform boxes[] = {{&box}};
    {
        LogCapture log;
        TestHair bare = TestHair::FromStrands({input});
        EXPECT_FALSE(resolver.Apply(bare, boxes, &ground));
        TestHair withoutFrames = MakeHair({input}, ground);
        withoutFrames.SetUseStrandToObjectTransforms(false);
        EXPECT_FALSE(resolver.Apply(withoutFrames, boxes, &ground));
        EXPECT_THAT(log.Errors(), testing::ElementsAre("Strands should keep surface dependency",
                                                       "Strands should use per strand transformations"));
    }
    TestHair hair = MakeHair({input}, ground);
    const PolygonMeshWithTransform withEmpty[] = {{&box}, {&empty}};
    EXPECT_FALSE(resolver.Apply(hair, withEmpty, &ground));
    AssertionCounter assertions;
    const PolygonMeshWithTransform withNull[] = {{nullptr}};
    EXPECT_FALSE(resolver.Apply(hair, withNull, &ground));
    EXPECT_EQ(assertions.LastExpression(), "targetCollisionObject.mesh != nullptr");
    EXPECT_EQ(GetAllVertices(hair), input);
}

// A scene that cannot be built for want of memory is a failed compute, not hair that passes on as if resolved.
TEST_F(Resolve, RunningOutOfMemoryFailsTheCompute) {
    struct OutOfMemory : TestMesh {
        explicit OutOfMemory(const TestMesh& mesh) : TestMesh(mesh) {}
        using TestMesh::GetVertices;
        void GetVertices(int, int, Vector3f*) const override { throw std::bad_alloc(); }
    };
    const OutOfMemory starved(box);
    const Points input = Leaning(5, 1, 0.2f);
    TestHair hair = MakeHair({input}, ground);
    const PolygonMeshWithTransform meshes[] = {{&starved}};
    EXPECT_THROW(resolver.Apply(hair, meshes, &ground), std::bad_alloc);
    EXPECT_EQ(GetAllVertices(hair), input);
}

TEST_F(Resolve, GivesEachStrandTheSameResultOnAnyThreads) {
    TestHair input = TestHair::OnMesh(ground, 400, 9, 3);
    const TestMesh ball = TestMesh::Sphere(20, 32, 16);
    for (const int mode : {ResolveCollisions::Stiff, ResolveCollisions::Soft})
        ExpectSameResultPerId(input, [&](TestHair& hair) {
            ResolveCollisions resolver;
            resolver.SetParameterValue(ResolveCollisions::ResolveMode, mode);
            const PolygonMeshWithTransform meshes[] = {{&ball, Translation({0, 0, 20.5f})}};
            EXPECT_TRUE(resolver.Apply(hair, meshes, &ground));
        });
}

}  // namespace
}  // namespace Quorvel::Plumara
