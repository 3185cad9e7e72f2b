/*
 * Moves a strand's root on the mesh after the hair was filled and checks that the simulator
 * derives world points from the new root, not from the frame it had before.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Hair;
using Quorvel::Plumara::RuvoHairSimulator;

using HostHairSimulator = PluginTest;

TEST_F(HostHairSimulator, WorldPointsFollowRootsThatMovedOnTheMesh) {
    const auto strip = MakeQuadStrip(2);
    Hair hair;
    hair.SetMesh(strip.get(), nullptr);
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = hair.GetDistributionMeshSA();
    ASSERT_NE(mesh, nullptr);
    // Each triple sums to 1, as barycentric weights do, so both roots lie within their faces.
    const MeshSurfacePosition before{0, {0.2f, 0.3f, 0.5f}}, after{2, {0.6f, 0.2f, 0.2f}};
    Fill(hair, TestHair::OnRoots(*mesh, std::vector{before}, 3));
    hair.SetMesh(strip.get(), nullptr);

    // The root moves to another face; the strand's frame is stale until someone asks with the mesh.
    hair.WriteSurfaceDependencies()[0] = after;
    hair.InvalidateSurfaceTransforms();
    RuvoHairSimulator simulator;
    simulator.SetHair(&hair);
    // The expected tip of the chain is built afresh with the root at its new place. The simulator
    // was given no transform, so object points and world points can be compared directly.
    const Vector3f expected = TestHair::OnRoots(*mesh, std::vector{after}, 3).GetStrandPoints(0, IHair::Object)[0];
    EXPECT_THAT(simulator.GetStrandPointsInWorldCoordinates(0)[0], IsNear(expected));
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
