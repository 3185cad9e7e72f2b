#include <gmock/gmock.h>
#include <tbb/global_control.h>

#include <iterator>
#include <sstream>

#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/Log.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Hair/TestHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plumara {
namespace {

using namespace testing;
using Geometry::Vector3f;
using Geometry::Xform3f;
using Quorvel::Testing::GetAllStrands;
using Quorvel::Testing::StrandPoints;
using Quorvel::Testing::TestHair;
using Quorvel::Testing::TestMesh;

constexpr double FrameTime = 1.0 / 24;
constexpr float Length = 9;

/// Strands of ten points along +X, their roots at x = 0 and the given z; the world's up is +Y.
TestHair Horizontal(std::initializer_list<float> rows) {
    StrandPoints strands;
    for (const float z : rows) {
        std::vector<Vector3f>& points = strands.emplace_back();
        for (int k = 0; k < 10; ++k) points.emplace_back(Length * k / 9, 0.f, z);
    }
    return TestHair::FromStrands(strands);
}

Xform3f Moved(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

float StrandLength(const std::vector<Vector3f>& points) {
    float length = 0;
    for (size_t k = 1; k < points.size(); ++k) length += Distance(points[k - 1], points[k]);
    return length;
}

float LargestMove(const StrandPoints& a, const StrandPoints& b) {
    float move = 0;
    for (size_t s = 0; s < a.size(); ++s)
        for (size_t k = 0; k < a[s].size(); ++k) move = std::max(move, Distance(a[s][k], b[s][k]));
    return move;
}

/// To the nearest of the mesh's faces.
float DistanceToMesh(const TestMesh& mesh, const Vector3f& point) {
    const std::vector<Vector3f>& vertices = mesh.GetPositions();
    float nearest = std::numeric_limits<float>::infinity();
    for (int k = 0; k < mesh.GetTriangleCount(); ++k) {
        Geometry::Vector3i corners;
        mesh.GetTriangleVerticesIndices(k, 1, &corners);
        nearest = std::min(nearest, Geometry::GetDistanceToTriangleSquared(point, vertices[corners[0]],
                                                                           vertices[corners[1]], vertices[corners[2]]));
    }
    return std::sqrt(nearest);
}

/// The dynamics modifier's part: each frame the guides come in as they are upstream, in an object that may move.
class DefaultScript : public Test {
protected:
    static void SetUpTestSuite() { Quorvel::Testing::LoadSolverLibrary(); }

    void Load(const std::string& extra = "") {
        const std::string path = Quorvel::Testing::SourcePath("res/scripts/Ruvo/HairSimulator.py");
        const std::string script = Quorvel::Testing::ReadFile(path) + extra;
        ASSERT_TRUE(context.InitFromPythonScript(script.c_str(), path.c_str()));
        context.CreateParametersFromPythonTuple();
        ASSERT_TRUE(context.IsValid());
    }

    static TestMesh Sphere(float radius) { return TestMesh::Sphere(radius, 32, 16); }

    void AddSphere(float radius, const Vector3f& centre) {
        auto mesh = std::make_shared<AnimatedPolygonMesh>();
        static_cast<Geometry::PolygonMesh&>(*mesh) = Sphere(radius).ToPolygonMesh();
        mesh->transform = Moved(centre);
        context.GetSimulator().collisionMeshes.push_back(mesh);
    }

    /// The guides in the world after the frame.
    StrandPoints Frame(int frame, const Xform3f& transform = Xform3f::Identity()) {
        RuvoHairSimulator& simulator = context.GetSimulator();
        working = input;
        simulator.SetHair(&working);
        simulator.SetTransform(transform, frame == 0);
        if (frame == 0 || !simulator.UpdateMeshes()) simulator.ResetMeshes();
        answers.push_back(context.Evaluate(frame * FrameTime, frame == 0, frame == 0));
        StrandPoints strands = GetAllStrands(working);
        for (std::vector<Vector3f>& points : strands)
            for (Vector3f& point : points) point = transform * point;
        return strands;
    }

    PythonParam& Parameter(std::string_view name) {
        const int index = context.FindParameterIndex(name);
        EXPECT_GE(index, 0) << name;
        return context.GetParameters().at(index);
    }

    TestHair input;
    TestHair working;
    RuvoPythonContext context;
    std::vector<bool> answers;
};

TEST_F(DefaultScript, HorizontalGuidesFallOntoASphereAndComeToRestOnIt) {
    // The guides fold over the sphere, which lies under their roots, and hang down its side. The collision radius holds
    // them off the faces of its mesh, up to 1% of the radius.
    const Vector3f centre(3, -5, 0);
    const TestMesh sphere = Sphere(4);
    for (const float radius : {0.2f, 0.5f}) {
        SCOPED_TRACE(radius);
        input = Horizontal({-1, 0, 1});
        context.GetSimulator().collisionMeshes.clear();
        AddSphere(4, centre);
        Load();
        EXPECT_EQ(Parameter("collisionRadius").f, 0.2f);
        Parameter("collisionRadius").f = radius;
        StrandPoints previous, current = Frame(0);
        for (int frame = 1; frame <= 150; ++frame) previous = std::exchange(current, Frame(frame));
        EXPECT_LT(LargestMove(previous, current), 0.01f * Length);
        float nearest = std::numeric_limits<float>::infinity();
        for (const std::vector<Vector3f>& points : current) {
            EXPECT_NEAR(StrandLength(points), Length, 0.02f * Length);
            // Fallen: the tip hangs below the root.
            EXPECT_LT(points.back().y(), -1);
            for (const Vector3f& point : points) {
                EXPECT_GT(Distance(point, centre), 4) << point;
                nearest = std::min(nearest, DistanceToMesh(sphere, point - centre));
            }
        }
        // Resting on the sphere, not beside it.
        EXPECT_THAT(nearest, AllOf(Ge(0.99f * radius), Le(1.01f * radius)));
    }
    EXPECT_THAT(answers, Each(true));
}

TEST_F(DefaultScript, EveryParameterActs) {
    const auto zero = std::make_shared<Quorvel::Testing::FunctionRamp>(0.f);
    const std::vector<std::pair<std::string, std::function<void(PythonParam&)>>> changes = {
        {"gravity", [](PythonParam& p) { p.f = 300; }},
        {"damping", [](PythonParam& p) { p.f = 0.5f; }},
        {"stretchStiffness", [](PythonParam& p) { p.f = 0.2f; }},
        {"bendStiffness", [](PythonParam& p) { p.f = 1; }},
        {"stiffnessRamp", [&](PythonParam& p) { p.rampFunction = zero; }},
        {"collisionRadius", [](PythonParam& p) { p.f = 1; }},
        {"friction", [](PythonParam& p) { p.f = 1; }},
        {"substeps", [](PythonParam& p) { p.i = 5; }},
        {"iterations", [](PythonParam& p) { p.i = 5; }},
        {"maxSpeed", [](PythonParam& p) { p.f = 20; }},
        {"collisionTolerance", [](PythonParam& p) { p.f = 2; }},
    };
    input = Horizontal({-1, 0, 1});
    AddSphere(4, {3, -5, 0});
    // From the guides as they come in, or from a state captured after they fell onto the sphere.
    for (const bool fromCapture : {false, true}) {
        const auto run = [&](const std::function<void(PythonParam&)>& change, const std::string& name) {
            Load();
            context.SetInitialState({});
            if (fromCapture) {
                for (int frame = 0; frame <= 12; ++frame) Frame(frame);
                context.CaptureInitialState();
            }
            if (change) change(Parameter(name));
            StrandPoints last;
            for (int frame = 0; frame <= 12; ++frame) last = Frame(frame);
            return last;
        };
        const StrandPoints standard = run(nullptr, "");
        EXPECT_EQ(context.GetParameters().size(), changes.size());
        for (const auto& [name, change] : changes)
            EXPECT_GT(LargestMove(run(change, name), standard), 1e-3f)
                << name << (fromCapture ? " from a capture" : "");
    }
    EXPECT_THAT(answers, Each(true));
}

// A scene of another size, with gravity, the collision radius, the speed limit and the collision tolerance scaled
// alike, falls as the scene of size 1 does, times that size, but for the rounding of a second of frames. The speed
// limit and the tolerance were the solver's own, in scene units: guides 7.3 times as long, under 7.3 times the
// gravity, fell up to 30% of their length away from those of size 1, slowed by the limit; at 0.37 on a sphere, up to
// 5% of it, by the reach within which the solver finds contacts. The bends of guides 100 times as long were held back
// by a fixed floor under the weight of a bend, which left them up to 0.9% of their length away on a sphere.
TEST_F(DefaultScript, AScaledSceneWithItsLengthsScaledFallsAsTheSceneOfSizeOne) {
    const auto run = [&](float scale, bool onSphere) {
        StrandPoints strands = GetAllStrands(Horizontal({-1, 0, 1}));
        for (std::vector<Vector3f>& points : strands)
            for (Vector3f& point : points) point *= scale;
        input = TestHair::FromStrands(strands);
        context.GetSimulator().collisionMeshes.clear();
        if (onSphere) AddSphere(4 * scale, Vector3f(3, -5, 2.5f) * scale);
        Load();
        EXPECT_EQ(Parameter("maxSpeed").f, 600.f);
        EXPECT_EQ(Parameter("collisionTolerance").f, 0.1f);
        for (const char* length : {"gravity", "collisionRadius", "maxSpeed", "collisionTolerance"})
            Parameter(length).f *= scale;
        std::vector<StrandPoints> frames;
        for (int frame = 0; frame <= 24; ++frame) {
            frames.push_back(Frame(frame));
            for (std::vector<Vector3f>& points : frames.back())
                for (Vector3f& point : points) point /= scale;
        }
        return frames;
    };
    for (const bool onSphere : {false, true}) {
        const std::vector<StrandPoints> one = run(1, onSphere);
        for (const float scale : {0.37f, 7.3f, 100.f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (onSphere ? " on a sphere" : ""));
            const std::vector<StrandPoints> scaled = run(scale, onSphere);
            ASSERT_EQ(scaled.size(), one.size());
            float largest = 0;
            for (std::size_t frame = 0; frame < one.size(); ++frame)
                largest = std::max(largest, LargestMove(scaled[frame], one[frame]));
            EXPECT_LT(largest, 1e-5f * Length);
        }
    }
    EXPECT_THAT(answers, Each(true));
}

/// Prints, after each frame, the speeds along Y at which the solver saw the first collision mesh move in its steps.
constexpr char ColliderSpeeds[] = R"(
class _Recorder:
    def __init__(self, solver):
        self.solver, self.speeds = solver, []
    def __getattr__(self, name):
        return getattr(self.solver, name)
    def Step(self, h):
        self.solver.Step(h)
        if guides.meshes is not None:
            self.speeds.append(self.solver.GetParticleInformation(guides.meshes, Velocity)[0].v[1])

_evaluate = Evaluate
def Evaluate(*arguments):
    global _solver
    if not isinstance(_solver, _Recorder):
        _solver = _Recorder(_solver)
    answer = _evaluate(*arguments)
    print(" ".join(str(speed) for speed in _solver.speeds))
    _solver.speeds.clear()
    return answer
)";

std::string printed;

TEST_F(DefaultScript, TheSolverSeesACollisionMeshMoveAtItsOwnSpeed) {
    input = Horizontal({0});
    AddSphere(2, {20, 0, 0});
    const std::shared_ptr<AnimatedPolygonMesh> ball = context.GetSimulator().collisionMeshes.back();
    ball->animation = AnimatedPolygonMesh::TransformAnimated;
    Load(ColliderSpeeds);
    context.SetPythonOutputRedirectors([](const std::string& text) { printed += text; }, nullptr);
    // Up at one unit a frame, in two substeps a frame.
    for (int frame = 0; frame <= 4; ++frame) {
        if (frame == 1) printed.clear();
        ball->transform = Moved({20, float(frame), 0});
        Frame(frame);
    }
    std::istringstream speeds(printed);
    std::vector<float> seen{std::istream_iterator<float>(speeds), std::istream_iterator<float>()};
    EXPECT_THAT(seen, SizeIs(8));
    EXPECT_THAT(seen, Each(FloatNear(24, 1e-2f)));
    EXPECT_THAT(answers, Each(true));
}

TEST_F(DefaultScript, TheRootsFollowTheMovingObject) {
    input = Horizontal({0});
    Load();
    StrandPoints previous, current = Frame(0);
    // Carried 10 along Z in two seconds, then left to settle.
    for (int frame = 1; frame <= 200; ++frame) {
        const float z = 10 * std::min(frame / 48.f, 1.f);
        previous = std::exchange(current, Frame(frame, Moved({0, 0, z})));
        EXPECT_EQ(current[0][0], Vector3f(0, 0, z));
    }
    EXPECT_LT(LargestMove(previous, current), 0.01f * Length);
    for (const Vector3f& point : current[0]) EXPECT_NEAR(point.z(), 10, 0.1f);
    EXPECT_NEAR(current[0].back().y(), -Length, 0.02f * Length);
}

TEST_F(DefaultScript, EveryRunGivesTheSameFrames) {
    // Where they come to rest on the sphere.
    input = Horizontal({-1, 0, 1});
    AddSphere(4, {3, -5, 0});
    const auto run = [&] {
        Load();
        std::vector<StrandPoints> frames;
        for (int frame = 0; frame <= 30; ++frame) frames.push_back(Frame(frame));
        return frames;
    };
    const std::vector<StrandPoints> first = run();
    EXPECT_EQ(run(), first);
    {
        const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(run(), first);
    }
    // A rewind starts again from the guides as they come in.
    EXPECT_EQ(Frame(0), first[0]);
    EXPECT_EQ(Frame(1), first[1]);
}

TEST_F(DefaultScript, StartsFromTheCapturedState) {
    input = Horizontal({-1, 0, 1});
    AddSphere(4, {5, -5, 0});
    AddSphere(1, {-20, 0, 0});
    Load();
    StrandPoints fallen;
    for (int frame = 0; frame <= 24; ++frame) fallen = Frame(frame);
    context.CaptureInitialState();
    ASSERT_TRUE(context.HasInitialState());
    // The capture holds the spheres' colliders too, which the restart makes anew: the solver has nothing to warn of.
    const Quorvel::Testing::LogCapture log;
    Ruvo::RuvoLibrary.SetLogCallback(
        [](Ruvo_LogLevel level, const char* text) { QV_LOG(static_cast<Log::Level>(level), "{}", text); });
    EXPECT_EQ(Frame(0), fallen);
    Frame(1);
    Ruvo::RuvoLibrary.SetLogCallback(nullptr);
    EXPECT_THAT(log.Warnings(), IsEmpty());
    EXPECT_THAT(log.Errors(), IsEmpty());
    EXPECT_THAT(answers, Each(true));
}

TEST_F(DefaultScript, TakesHairWithoutStrandsOrWithStrandsOfOnePoint) {
    Load();
    input = TestHair::FromStrands({});
    Frame(0);
    Frame(1);
    input = TestHair::FromStrands({{{0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}});
    Frame(2);
    const StrandPoints after = Frame(3);
    EXPECT_THAT(answers, Each(true));
    EXPECT_EQ(after[0][0], Vector3f(0, 0, 0));
    EXPECT_LT(after[1][1].y(), 0);
}

TEST_F(DefaultScript, AScriptThatFailsLeavesTheHairAsItCame) {
    input = Horizontal({0});
    Load("\ndef Evaluate(simulator, *arguments):\n    raise ValueError('no frame')\n");
    const Quorvel::Testing::LogCapture log;
    EXPECT_EQ(Frame(0), GetAllStrands(input));
    EXPECT_EQ(Frame(1), GetAllStrands(input));
    EXPECT_THAT(answers, ElementsAre(false, false));
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("ValueError: no frame"), HasSubstr("ValueError: no frame")));
}

}  // namespace
}  // namespace Quorvel::Plumara
