/*
 * Runs Python scripts against C++ hair and simulator objects and checks both what the scripts
 * report and what they leave behind. A test builds its objects, RunScript loads a script into a
 * ProbeContext, shares the objects under global names and returns the failure text, where an empty
 * string means success. The suite that builds mesh wrappers loads the solver library first.
 */
#include <gmock/gmock.h>

#include <thread>

#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"
#include "Ruvo/RuvoWrapper.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"
#include "Support/Python/ProbeContext.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Quorvel::Testing;
using namespace Quorvel::Plumara;
using Geometry::Vector3f;
using Geometry::Xform3f;
using Plumara::Testing::ProbeContext;

Xform3f Translation(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

std::shared_ptr<AnimatedPolygonMesh> MakeAnimatedMesh(const TestMesh& shape, const Xform3f& transform) {
    auto mesh = std::make_shared<AnimatedPolygonMesh>();
    // Assigns the geometry part alone, so the transform and the animation mode of the new mesh are
    // not touched by the copy.
    static_cast<Geometry::PolygonMesh&>(*mesh) = shape.ToPolygonMesh();
    mesh->transform = transform;
    return mesh;
}

/// Runs the test functions of a script of the folder "Scripts" with the objects that the test shares.
std::string RunScript(const char* name, const std::function<void(ProbeContext&)>& share) {
    const std::string path = SourcePath("tests/Plugins/Plumara/Python/Scripts/") + name;
    const std::string script = ReadFile(path);
    const std::string kit = SourcePath("tests/Plugins/Ruvo/Python/Scripts");
    ProbeContext context;
    // The message is not empty, so a script that fails to load also fails the caller's comparison
    // with "". Sharing comes after the load and before the run, since the test functions look the
    // objects up as globals.
    if (!context.InitFromPythonScript(script.c_str(), path.c_str(), {kit})) return "The script does not load";
    share(context);
    // On a thread of its own, as the host evaluates scenes.
    std::string failures;
    // The join comes at once, so the references that the lambda captures outlive the thread, and
    // the text is complete before it is read.
    std::thread([&] { failures = context.Execute("import scripttest\nscripttest.run(globals())"); }).join();
    return failures;
}

TestHair TwoStrands() {
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0.5}, {1, 0, 1}}});
    // One value for each strand: 1 for the strand at x = 0 and 2 for the strand at x = 1.
    const float widths[] = {1, 2};
    hair.AddChannel(IHair::PerStrand, L"width", widths);
    return hair;
}

TEST(PlumaraModule, HairAndValues) {
    TestHair hair = TwoStrands();
    // Must exist before the script runs to catch its warnings. ElementsAre below accepts exactly
    // one, so an unexpected extra warning fails the test too.
    const LogCapture log;
    EXPECT_EQ(
        RunScript("test_module.py", [&](ProbeContext& context) { context.Share("hair", static_cast<IHair&>(hair)); }),
        "");
    // Only the name that is longer than a name can hold by more than its end.
    EXPECT_THAT(log.Warnings(), ElementsAre("Strand channel name 'bbbbbbbbbbbbbbbbbbbb' too long, truncating to 16 "
                                            "symbols"));
}

class SimulatorScripts : public Test {
protected:
    static void SetUpTestSuite() { LoadSolverLibrary(); }
};

TEST_F(SimulatorScripts, WorldPointsMeshesAndQueries) {
    TestHair hair = TwoStrands();
    RuvoHairSimulator simulator;
    simulator.SetHair(&hair);
    simulator.SetTransform(Translation({0, 0, 10}), true);
    simulator.distributionMesh = MakeAnimatedMesh(TestMesh::Plane(), Xform3f::Identity());
    simulator.collisionMeshes = {MakeAnimatedMesh(TestMesh::Box(), Translation({3, 0, 0}))};
    // Comes after both mesh fields are set, because the wrappers are built from what the fields
    // hold at this call.
    simulator.ResetMeshes();
    EXPECT_EQ(RunScript("test_simulator.py", [&](ProbeContext& context) { context.Share("simulator", simulator); }),
              "");
    EXPECT_EQ(simulator.GetSubstepCount(), 1);
    EXPECT_EQ(simulator.GetSelectedSubstep(), 0);
}

TEST_F(SimulatorScripts, WithoutHairTheHairQueriesRaise) {
    RuvoHairSimulator simulator;
    ProbeContext context;
    ASSERT_TRUE(context.InitFromPythonScript("import quorvel_plumara\n", nullptr));
    context.Share("simulator", simulator);
    // The expected text is the asserted condition itself, so rewording that condition in the
    // simulator changes what Python sees and breaks this check.
    EXPECT_THAT(context.Execute("simulator.GetStrandCount()"), HasSubstr("RuntimeError: GetHair() != nullptr"));
    EXPECT_THAT(context.Execute("simulator.GetStrandOrientationQuaternion(0)"),
                HasSubstr("RuntimeError: hair != nullptr"));
    // These calls tolerate missing hair: asking for three points gives an empty list, and writing
    // an empty list does nothing. Execute returns an empty string when no statement raised.
    EXPECT_EQ(context.Execute("assert simulator.GetVertexCount() == 0 and simulator.GetHair() is None\n"
                              "assert simulator.GetStrandsPointsInWorldCoordinates([0], 0, 3) == []\n"
                              "simulator.SetStrandPointsInWorldCoordinates(0, 0, 3, [])\n"
                              "assert simulator.GetPolygonMeshes() == []\n"),
              "");
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
