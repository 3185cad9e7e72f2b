/*
 * Builds strands that run from their root through one point on each of a series of shell meshes.
 * Shells takes an input hair and an output hair; shells are added in order, options are set, and
 * Compute then writes the output. The input gives the root points, while the surface positions
 * come from the output, so the tests start the output as a copy and alter it where needed. Each
 * position is looked up on every shell by the same triangle and barycentric weights, which is why
 * the shells here share one topology.
 */
#include "Plugins/Plumara/Private/Shells.h"

#include "Core/OperatorDefinition.h"
#include "Plugins/HostTriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;

Xform3f Moved(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

class ShellsTest : public PluginTest {
protected:
    /// Two unit quads in the XZ plane at height `y`, facing up Y.
    static std::shared_ptr<PolygonObjectWrapper> Shell(float y) {
        const auto strip = MakeQuadStrip(2);
        // The strip is flattened to the height before it is wrapped, so the wrapper is built from
        // the moved points.
        for (Vector& point : strip->GetPointW()) point.y = y;
        auto wrapper = std::make_shared<PolygonObjectWrapper>();
        wrapper->Make(strip.get(), nullptr);
        return wrapper;
    }

    /// Strands on the triangles of the strip, one point each, of which the one on triangle 2 is at its first corner.
    static TestHair Hair(bool topology) {
        // Both forms have the same roots at x = 0 to 3. They differ in whether the hair stores a
        // point count for each strand or one for them all.
        TestHair hair = topology ? TestHair::FromStrands({{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}})
                                 : TestHair::Uniform(4, 1);
        hair.SetUseSurfaceDependency(true);
        hair.SetStrandCount(4);
        const std::vector<MeshSurfacePosition> roots = {
            {0, {0.2f, 0.3f, 0.5f}}, {1, {0.6f, 0.2f, 0.2f}}, {2, {1, 0, 0}}, {3, {0.1f, 0.1f, 0.8f}}};
        hair.SetSurfaceDependencies(0, 4, roots.data());
        return hair;
    }

    // Works out the expected point straight from the mesh, independently of Shells.
    static Vector3f On(const PolygonObjectWrapper& shell, const MeshSurfacePosition& root) {
        const HostTriangleMeshAccess access(shell);
        return access.GetVertex(root.faceIndex, root.barycentricCoordinate);
    }
};

TEST_F(ShellsTest, EachStrandGetsItsRootAndAPointOnEveryShell) {
    for (const bool topology : {false, true}) {
        const TestHair input = Hair(topology);
        TestHair output = input;
        const auto low = Shell(1), high = Shell(3);
        Shells shells(input, output);
        shells.AddShellMesh(low, Xform3f::Identity());
        shells.AddShellMesh(high, Xform3f::Identity());
        shells.Compute();

        ASSERT_EQ(output.GetStrandCount(), 4);
        const StrandPoints strands = GetAllStrands(output);
        MeshSurfacePosition roots[4];
        output.GetSurfaceDependencies(0, 4, roots);
        for (int strand = 0; strand < 4; ++strand) {
            // One root and two shells make three points.
            ASSERT_THAT(strands[strand], SizeIs(3)) << topology;
            EXPECT_EQ(strands[strand][0], Vector3f(float(strand), 0, 0));
            EXPECT_THAT(strands[strand][1], IsNear(On(*low, roots[strand])));
            EXPECT_THAT(strands[strand][2], IsNear(On(*high, roots[strand])));
        }
        // Weights of (1, 0, 0) select a corner, so the result can be compared without tolerance.
        EXPECT_EQ(strands[2][1], Vector3f(1, 1, 0));  // The first corner of triangle 2, exactly.
        EXPECT_EQ(output.HasStrandTopology(), topology);
        if (topology) {
            // In a hair with its own topology the count per strand has to grow from 1 to 3 as
            // well.
            EXPECT_EQ(output.GetStrandPointCount(3), 3);
        }
    }
}

TEST_F(ShellsTest, CuttingStopsStrandsBeforeTheyPassAShellAgainstItsNormal) {
    for (const bool cut : {false, true}) {
        const TestHair input = Hair(false);
        TestHair output = input;
        Shells shells(input, output);
        shells.SetCutPenetratingStrands(cut);
        // The shells are at 2, 1 and 4 and face up. Going from 2 to 1 runs against the normal, so
        // a cut strand stops at 2 and repeats that point, even for the shell at 4, which it would
        // otherwise reach.
        shells.AddShellMesh(Shell(2), Xform3f::Identity());
        shells.AddShellMesh(Shell(1), Xform3f::Identity());  // Below the first.
        shells.AddShellMesh(Shell(4), Xform3f::Identity());
        shells.Compute();
        for (const std::vector<Vector3f>& strand : GetAllStrands(output)) {
            EXPECT_FLOAT_EQ(strand[1].y(), 2);
            EXPECT_FLOAT_EQ(strand[2].y(), cut ? 2 : 1);
            EXPECT_FLOAT_EQ(strand[3].y(), cut ? 2 : 4);
            if (cut) {
                EXPECT_EQ(strand[3], strand[1]);
            }
        }
    }
}

TEST_F(ShellsTest, ShellsAreCarriedIntoTheStrandsSpace) {
    // The hair object stands 5 above the world's origin, the strands' frames 1 further along X, the shell 2 above.
    const Xform3f frame = Moved({1, 0, 0});
    const TestHair input = Hair(false).WithTransforms(std::vector(4, frame));
    TestHair output = input;
    Shells shells(input, output);
    // This has to be known when Compute carries shell points from the world into the hair object.
    shells.SetHairObjectToWorldTransform(Moved({0, 5, 0}));
    const auto shell = Shell(1);
    shells.AddShellMesh(shell, Moved({0, 2, 0}));
    shells.Compute();

    EXPECT_EQ(output.GetCoordinateSpace(), IHair::Strand);
    MeshSurfacePosition roots[4];
    output.GetSurfaceDependencies(0, 4, roots);
    std::vector<Vector3f> points(2);
    for (int strand = 0; strand < 4; ++strand) {
        // Reading in strand space returns the stored points without a conversion that could hide a
        // wrong frame.
        ASSERT_TRUE(output.GetStrandPoints(strand, 0, 2, points.data(), IHair::Strand));
        std::vector<Vector3f> root(1);
        input.GetStrandPoints(strand, 0, 1, root.data(), IHair::Strand);
        EXPECT_EQ(points[0], root[0]);
        // The shell's 2 is added, the object's 5 taken off, and the frame's 1 along X taken off: a
        // point at (x, 1, z) ends at (x - 1, -2, z).
        EXPECT_THAT(points[1], IsNear(On(*shell, roots[strand]) + Vector3f(-1, 2 - 5, 0)));
    }
}

TEST_F(ShellsTest, PositionsOffTheShellRepeatThePointBefore) {
    const TestHair input = Hair(false);
    TestHair output = input;
    const MeshSurfacePosition off[] = {{-1, {1, 0, 0}}, {99, {1, 0, 0}}};
    // Strands 1 and 2 get a negative and a too large triangle index. Their first point is the
    // root, so each later point repeats it, while strand 3 still reaches the second shell at
    // height 2.
    output.SetSurfaceDependencies(1, 2, off);
    Shells shells(input, output);
    shells.AddShellMesh(Shell(1), Xform3f::Identity());
    shells.AddShellMesh(Shell(2), Xform3f::Identity());
    shells.Compute();
    const StrandPoints strands = GetAllStrands(output);
    for (const int strand : {1, 2}) EXPECT_THAT(strands[strand], Each(Vector3f(float(strand), 0, 0)));
    EXPECT_FLOAT_EQ(strands[3][2].y(), 2);
}

TEST_F(ShellsTest, NothingChangesWithoutShellsOrSurfacePositions) {
    const TestHair input = Hair(false);
    TestHair output = input;
    Shells(input, output).Compute();
    EXPECT_EQ(GetAllStrands(output), GetAllStrands(input));

    // This output has no surface positions although the input does, and its strand count and point
    // count differ too. Compute must leave it exactly as it is.
    TestHair unrooted = TestHair::Uniform(3, 4);
    Shells shells(input, unrooted);
    shells.AddShellMesh(Shell(1), Xform3f::Identity());
    shells.Compute();
    EXPECT_EQ(GetAllStrands(unrooted), GetAllStrands(TestHair::Uniform(3, 4)));
}

TEST(ShellsDefinitionTest, HasOneSwitch) {
    const Core::OperatorDefinition& definition = Shells::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "Shells");
    // The operator library's test expects no definition under this number, so registering Shells
    // there means changing both.
    EXPECT_EQ(definition.type, 17);
    ASSERT_THAT(definition.GetParameters(), SizeIs(1));
    EXPECT_STREQ(definition.GetParameters()[0].name, "cutPenetratingStrands");
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
