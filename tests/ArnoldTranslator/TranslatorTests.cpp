#include "ArnoldTranslator/GuardedTranslator.h"
#include "ArnoldTranslator/PlumaraHairTranslator.h"
#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/ModuleManager.h"
#include "Platform/Arnold/Integration/Registration.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Arnold/Renderer/Messages.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostTest.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Geometry::Vector3f;
using Quorvel::Plumara::IHair;

template <class T>
std::vector<T> Read(const AtNode* node, const char* name) {
    const std::span<T> values = AiArrayMapKey<T>(AiNodeGetArray(node, name));
    return {values.begin(), values.end()};
}

/// The orientations of a node in the hair's space: the host's export mirrors them along Z, as it does the points.
std::vector<Vector3f> ReadOrientations(const AtNode* node) {
    std::vector<Vector3f> orientations;
    for (const AtVector& x : Read<AtVector>(node, "orientations")) orientations.emplace_back(x.x, x.y, -x.z);
    return orientations;
}

/// Free strands whose own frames are those of the object, as those of hair read from a file: their frames start
/// against the Y axis.
TestHair WithObjectsFrames(const StrandPoints& strands) {
    TestHair hair = TestHair::FromStrands(strands);
    hair.SetUseStrandToObjectTransforms(true);
    return hair;
}

class CurvesExport : public Test {
protected:
    void Export(const IHair& hair, int mode, C4DArnoldExport::Basis basis = C4DArnoldExport::CatmullRom) {
        exporter_.Export(node_, hair, basis, 0.25f, mode);
        for (const int step : {0, 1}) exporter_.ExportMotionData(node_, hair, nullptr, step, 2);
    }

    AtUniverse universe_;
    AtNode* node_ = AiNode(&universe_, "curves", "Hair");
    C4DArnoldExport exporter_;
};

TEST_F(CurvesExport, StrandsOfTwoAndThreePointsAreCurvesOfEitherBasis) {
    TestHair hair =
        TestHair::FromStrands({{{9, 9, 9}, {8, 8, 8}}, {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}}}).WithWidths({9, 9, 1, 2, 3});
    hair.AddTextureChannel(IHair::PerStrand, {{9, 9, 0}, {0.5f, 1, 0}});
    Arnold::TakeMessages();
    Export(hair, 77);
    EXPECT_EQ(AiNodeGetStr(node_, "mode"), "ribbon");
    EXPECT_THAT(Read<int>(node_, "num_points"), ElementsAre(4, 5));
    EXPECT_THAT(Read<unsigned>(node_, "curve_id"), ElementsAre(0, 1));
    EXPECT_THAT(Read<float>(node_, "radius"), ElementsAre(18, 18, 2, 4, 6));
    EXPECT_EQ(Read<AtVector2>(node_, "uvs"), (std::vector<AtVector2>{{9, 9}, {0.5f, 1}}));
    EXPECT_EQ(Read<AtVector>(node_, "points"), (std::vector<AtVector>{{18, 18, -18},
                                                                      {18, 18, -18},
                                                                      {16, 16, -16},
                                                                      {16, 16, -16},
                                                                      {2, 0, -2},
                                                                      {2, 0, -2},
                                                                      {4, 0, -4},
                                                                      {6, 0, -6},
                                                                      {6, 0, -6}}));
    for (const Arnold::Message& message : Arnold::TakeMessages())
        EXPECT_NE(message.severity, Arnold::Message::Error) << message.text;

    Export(hair, C4DArnoldExport::Oriented, C4DArnoldExport::Linear);
    EXPECT_THAT(Read<int>(node_, "num_points"), ElementsAre(2, 3));
    EXPECT_EQ(Read<AtVector>(node_, "points").size(), 5u);
    EXPECT_EQ(AiNodeGetArray(node_, "orientations"), nullptr);
}

TEST_F(CurvesExport, AStrandThatNoBasisTakesFailsTheExport) {
    // A strand of one point has no curve in either basis; rendering the rest would pass for the whole hair.
    const TestHair hair = TestHair::FromStrands({{{1, 0, 1}, {2, 0, 2}}, {{3, 0, 3}}});
    for (const C4DArnoldExport::Basis basis : {C4DArnoldExport::CatmullRom, C4DArnoldExport::Linear}) {
        EXPECT_THAT([&] { exporter_.Export(node_, hair, basis, 0, C4DArnoldExport::Ribbon); },
                    ThrowsMessage<std::runtime_error>(HasSubstr("strand 1 has 1 point(s)")));
    }
    // So does one that grew so since the arrays were made.
    exporter_.Export(node_, TestHair::Uniform(2, 3), C4DArnoldExport::CatmullRom, 0, C4DArnoldExport::Ribbon);
    EXPECT_THROW(exporter_.ExportMotionData(node_, hair, nullptr, 0, 1), std::runtime_error);
}

TEST_F(CurvesExport, OrientationsAreCarriedAlongTheStrand) {
    // Half a circle in the plane of Y and Z, past the direction in which a fixed up vector would flip the frame; and
    // an arc that bends by a third of a turn at its middle point, past a right angle towards the carried up vector.
    for (const auto& [step, segments] : {std::pair(0.39f, 8), std::pair(2.1f, 2)}) {
        std::vector<Vector3f> points;
        for (int i = 0; i <= segments; ++i) points.push_back({0, 1 - std::cos(i * step), std::sin(i * step)});
        Export(WithObjectsFrames({points}), C4DArnoldExport::Oriented);
        EXPECT_THAT(Read<AtVector>(node_, "orientations"),
                    AllOf(SizeIs(segments + 3), Each(Field(&AtVector::x, FloatNear(1, 1e-5f)))))
            << "in steps of " << step;
    }
}

TEST_F(CurvesExport, OrientationsTurnAsTheHairsFramesDo) {
    // A strand that winds out of any plane, with bends of all sizes; and strands that fold back short of a half turn,
    // by a little and by up to 12 degrees, leaning every way from the frame's X axis: the ribbon's X axes are those of
    // the frames that the hair's operators carry along the strand from the same first frame.
    std::vector<std::vector<Vector3f>> strands(1);
    for (int i = 0; i < 12; ++i) {
        const float t = 0.7f * static_cast<float>(i);
        strands[0].push_back({std::sin(t), 0.4f * static_cast<float>(i % 3), std::cos(1.3f * t) + 0.2f * t});
    }
    for (const float shortfall : {1.7f, 5.0f, 10.0f})
        for (const float lean : {0.0f, 45.0f, 90.0f, 160.0f, 250.0f}) {
            const float theta = (180 - shortfall) * std::numbers::pi_v<float> / 180;
            const float phi = lean * std::numbers::pi_v<float> / 180;
            const Vector3f back(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            strands.push_back({{0, 0, 0},
                               {0, 0, 1},
                               {0, 0, 2},
                               Vector3f(0, 0, 2) + back,
                               Vector3f(0, 0, 2) + 2 * back,
                               Vector3f(0.3f, 0, 0) + Vector3f(0, 0, 2) + 2 * back});
        }
    for (const std::vector<Vector3f>& points : strands) {
        Export(WithObjectsFrames({points}), C4DArnoldExport::Oriented);
        const std::vector<Vector3f> orientations = ReadOrientations(node_);
        ASSERT_EQ(orientations.size(), points.size() + 2);
        std::vector<Geometry::Xform3f> frames(points.size());
        Quorvel::Plumara::GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(),
                                                      {0, 1, 0}, false);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_THAT(orientations[i + 1], IsNear(frames[i].column(0), 1e-5f))
                << &points - strands.data() << ", " << i;
    }
}

TEST_F(CurvesExport, AStrandsRotationTurnsItsRibbonOnce) {
    // Two strands on one root, turned by 0 and by a quarter turn: their ribbons lie a quarter turn apart, clockwise as
    // the hair's frames turn. The same without frames, where the rotation turns the ribbon alone.
    const TestMesh mesh = TestMesh::Plane();
    const Geometry::MeshSurfacePosition root{1, {0.2f, 0.3f, 0.5f}};
    const std::vector<Vector3f> straight = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    for (TestHair hair : {TestHair::OnRoots(mesh, {root, root}), TestHair::FromStrands({straight, straight})}) {
        SCOPED_TRACE(hair.HasStrandToObjectTransforms() ? "with frames" : "without frames");
        hair.SetUseStrandRotations(true);
        const float rotations[] = {0, std::numbers::pi_v<float> / 2};
        hair.SetStrandRotationsImpl(0, 2, rotations, IHair::PerStrand);
        ASSERT_TRUE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh));

        exporter_.Export(node_, hair, C4DArnoldExport::CatmullRom, 0.25f, C4DArnoldExport::Oriented);
        exporter_.ExportMotionData(node_, hair, &mesh, 0, 1);
        const std::vector<Vector3f> orientations = ReadOrientations(node_);
        ASSERT_EQ(orientations.size(), 14u);
        const auto axis = [&](int entry) { return orientations[entry]; };
        const Vector3f along =
            hair.HasStrandToObjectTransforms() ? hair.ReadStrandToObjectTransforms()[0].column(2) : Vector3f(0, 0, 1);
        for (const int point : {0, 3, 6}) {
            EXPECT_NEAR(Dot(axis(point), axis(7 + point)), 0, 1e-5f) << point;
            EXPECT_THAT(Cross(axis(point), axis(7 + point)), IsNear(-along, 1e-5f)) << point;
        }
    }
}

TEST_F(CurvesExport, RibbonsTurnAsTheHairsOwnFramesPastRepeatedPointsAndTwists) {
    // The ribbons that Mesh from Strands builds lie on the hair's own frames, which look past a repeated point and turn
    // with the twist that Rotate Strands gives: the render's ribbon keeps, at every point, the place in the hair's
    // frame that it has at the root, on a strand rooted on a mesh and on one of free points.
    const TestMesh mesh = TestMesh::Plane();
    const Geometry::MeshSurfacePosition root{1, {0.2f, 0.3f, 0.5f}};
    std::vector<Vector3f> winding;
    for (int i = 0; i < 9; ++i) {
        const float t = 0.8f * static_cast<float>(i);
        winding.push_back({0.3f * std::sin(t), 0.3f * (1 - std::cos(t)), 0.25f * static_cast<float>(i)});
    }
    const struct {
        const char* name;
        std::vector<int> repeated;
        float twist;
    } cases[] = {
        {"plain", {}, 0},           {"a repeat", {4}, 0},
        {"two repeats", {5, 5}, 0}, {"a repeated root and tip", {8, 0}, 0},
        {"a twist", {}, 2.5f},      {"a twist and a repeat", {3}, -1.5f},
    };
    for (const auto& [name, repeated, twist] : cases)
        for (const bool onMesh : {true, false}) {
            SCOPED_TRACE(fmt::format("{}, {}", name, onMesh ? "on a mesh" : "free"));
            std::vector<Vector3f> points = winding;
            for (const int point : repeated) points.insert(points.begin() + point, points[point]);
            const int count = static_cast<int>(points.size());
            TestHair hair = onMesh ? TestHair::OnRoots(mesh, {&root, 1}, count) : TestHair::FromStrands({points});
            if (onMesh) {
                const Vector3f base = hair.GetStrandPoints(0, IHair::Object)[0];
                for (Vector3f& point : points) point += base;
                ASSERT_TRUE(hair.SetStrandPoints(0, 0, count, points.data(), IHair::Object));
            }
            if (twist != 0) {
                Quorvel::Plumara::StrandRotator rotator;
                rotator.SetParameterValue(Quorvel::Plumara::StrandRotator::Twist, twist);
                rotator.Apply(hair, onMesh ? &mesh : nullptr);
            }

            exporter_.Export(node_, hair, C4DArnoldExport::CatmullRom, 0.25f, C4DArnoldExport::Oriented);
            exporter_.ExportMotionData(node_, hair, onMesh ? &mesh : nullptr, 0, 1);
            const std::vector<Vector3f> orientations = ReadOrientations(node_);
            ASSERT_EQ(orientations.size(), points.size() + 2);
            hair.ValidateVertexToObjectTransformsSA(onMesh ? &mesh : nullptr);
            std::vector<Geometry::Xform3f> frames;
            hair.GetStrandVertexTransforms(0, frames, nullptr, IHair::Object);
            const auto inFrame = [&](int point) {
                const Vector3f& x = orientations[point + 1];
                return Vector3f(Dot(x, frames[point].column(0)), Dot(x, frames[point].column(1)),
                                Dot(x, frames[point].column(2)));
            };
            EXPECT_NEAR(inFrame(0).z(), 0, 1e-5f);
            for (int point = 1; point < count; ++point) EXPECT_THAT(inFrame(point), IsNear(inFrame(0), 1e-5f)) << point;
        }
}

/// A strand of `count` points whose first step, in its strand space, leans `tilt` degrees from the Y axis towards
/// the Z axis turned `lean` degrees about Y, and which then winds away; with `repeatsRoot`, one point more at its root.
std::vector<Vector3f> StartingNearY(float tilt, float lean, int count, bool repeatsRoot) {
    const float a = tilt * std::numbers::pi_v<float> / 180, b = lean * std::numbers::pi_v<float> / 180;
    std::vector<Vector3f> points = {{0, 0, 0}};
    if (repeatsRoot) points.push_back(points.back());
    points.push_back(0.3f * Vector3f(std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b)));
    for (int i = 2; i < count; ++i) {
        const float t = 0.9f * static_cast<float>(i);
        points.push_back(points.back() + 0.2f * Vector3f(std::sin(t), 0.5f, std::cos(t)));
    }
    return points;
}

TEST_F(CurvesExport, RibbonsStartWhereTheHairsOwnFramesStart) {
    // A strand with a frame of its own starts its frames against that frame's Y axis, or against its Z axis where the
    // strand starts along Y, within 0.08 degrees of it; one without starts them against the first edge of its root's
    // triangle, or against Z. The render's ribbon starts there too, and so faces as the ribbon of Mesh from Strands at
    // every point: on a tilted frame, on the frames of hair read from a file, which are those of the object, and on
    // hair without frames, free and rooted on a mesh. A repeated root starts them along the segment after it, and a
    // strand of one segment along that alone.
    const TestMesh sphere = TestMesh::Sphere(2, 7, 5);
    const Geometry::MeshSurfacePosition root{9, {0.2f, 0.3f, 0.5f}};
    enum Kind { OwnFrame, FileFrame, Free, OnMeshWithoutFrames };
    const struct {
        float tilt, lean;
        int count = 7;
        bool repeatsRoot = false;
    } starts[] = {{0, 0},
                  {0.05f, 0},
                  {0.05f, 100},
                  {0.075f, 230},
                  {0.05f, 180},
                  {1, 40},
                  {3, 300},
                  {90, 0},
                  {180, 0},
                  {0, 0, 7, true},
                  {0.05f, 100, 7, true},
                  {3, 300, 7, true},
                  {0.05f, 0, 2, true},
                  {0, 0, 2},
                  {1, 40, 2}};
    for (const Kind kind : {OwnFrame, FileFrame, Free, OnMeshWithoutFrames})
        for (const auto& [tilt, lean, pointCount, repeatsRoot] : starts) {
            SCOPED_TRACE(fmt::format("kind {}, {} degrees off Y, leaning {}, {} points{}", static_cast<int>(kind), tilt,
                                     lean, pointCount, repeatsRoot ? " after a repeated root" : ""));
            const std::vector<Vector3f> points = StartingNearY(tilt, lean, pointCount, repeatsRoot);
            const int count = static_cast<int>(points.size());
            const bool isRooted = kind == OwnFrame || kind == OnMeshWithoutFrames;
            TestHair hair = isRooted ? TestHair::OnRoots(sphere, {&root, 1}, count) : TestHair::FromStrands({points});
            if (isRooted) {
                ASSERT_TRUE(hair.SetStrandPoints(0, 0, count, points.data(), IHair::Strand));
            }
            if (kind == FileFrame) hair.SetUseStrandToObjectTransforms(true);
            if (kind == OnMeshWithoutFrames) {
                const std::vector<Vector3f> placed = hair.GetStrandPoints(0, IHair::Object);
                hair.SetUseStrandToObjectTransforms(false);
                ASSERT_TRUE(hair.SetStrandPoints(0, 0, count, placed.data(), IHair::Object));
            }
            const Geometry::IPolygonMeshSA* mesh = kind == Free || kind == FileFrame ? nullptr : &sphere;

            exporter_.Export(node_, hair, C4DArnoldExport::CatmullRom, 0.25f, C4DArnoldExport::Oriented);
            exporter_.ExportMotionData(node_, hair, mesh, 0, 1);
            const std::vector<Vector3f> orientations = ReadOrientations(node_);
            ASSERT_EQ(orientations.size(), points.size() + 2);
            hair.ValidateVertexToObjectTransformsSA(mesh);
            std::vector<Geometry::Xform3f> frames;
            hair.GetStrandVertexTransforms(0, frames, nullptr, IHair::Object);
            // Each end point's orientation is repeated with it.
            for (int entry = 0; entry < count + 2; ++entry)
                EXPECT_THAT(orientations[entry], IsNear(frames[std::clamp(entry - 1, 0, count - 1)].column(0), 1e-5f))
                    << entry;
        }
}

TEST_F(CurvesExport, OrientationsLieInThePointsSpace) {
    // The host's space is mirrored along Z in the renderer's. A ribbon's orientation is mirrored with the points that
    // it goes with, so that it lies across the curve there and the ribbon faces as the hair's frames across the strand:
    // the base export, which mirrors nothing, writes those frames as they are.
    std::vector<Vector3f> points;
    for (int i = 0; i < 8; ++i) {
        const float t = 0.6f * static_cast<float>(i);
        points.push_back({std::sin(t), 0.3f * t, std::cos(1.4f * t) + 0.5f * t});
    }
    const TestHair hair = WithObjectsFrames({points});
    hair.ValidateVertexToObjectTransformsSA(nullptr);
    std::vector<Geometry::Xform3f> frames;
    hair.GetStrandVertexTransforms(0, frames, nullptr, IHair::Object);
    using Quorvel::Plumara::ArnoldExport;
    const ArnoldExport unmirrored;
    for (const ArnoldExport* exporter : {static_cast<const ArnoldExport*>(&exporter_), &unmirrored}) {
        const bool mirrors = exporter == &exporter_;
        SCOPED_TRACE(mirrors ? "mirrored" : "as it is");
        exporter->Export(node_, hair, C4DArnoldExport::CatmullRom, 0.25f, C4DArnoldExport::Oriented);
        exporter->ExportMotionData(node_, hair, nullptr, 0, 1);
        const std::vector<AtVector> curve = Read<AtVector>(node_, "points");
        const std::vector<AtVector> orientations = Read<AtVector>(node_, "orientations");
        ASSERT_EQ(orientations.size(), points.size() + 2);
        for (size_t point = 0; point < points.size(); ++point) {
            const AtVector& x = orientations[point + 1];
            const Vector3f orientation(x.x, x.y, x.z);
            const Vector3f expected = frames[point].column(0);
            EXPECT_THAT(orientation,
                        IsNear(Vector3f(expected.x(), expected.y(), mirrors ? -expected.z() : expected.z()), 1e-5f))
                << point;
            // The frame looks along the segment from its point, and the last along the one before.
            const size_t from = std::min(point, points.size() - 2) + 1;
            const Vector3f along(curve[from + 1].x - curve[from].x, curve[from + 1].y - curve[from].y,
                                 curve[from + 1].z - curve[from].z);
            EXPECT_NEAR(Dot(orientation, along.normalized()), 0, 1e-5f) << point;
        }
    }
}

TEST_F(CurvesExport, HairThatHasGrownSinceTheArraysWereMadeGetsNewOnes) {
    Export(TestHair::Uniform(1, 4), C4DArnoldExport::Thick);
    exporter_.ExportMotionData(node_, TestHair::Uniform(3, 5), nullptr, 0, 1);
    EXPECT_THAT(Read<int>(node_, "num_points"), ElementsAre(7, 7, 7));
    EXPECT_THAT(Read<float>(node_, "radius"), AllOf(SizeIs(15), Each(0.5f)));
}

struct ThrowingTranslator : AbstractTranslator {
    using AbstractTranslator::AbstractTranslator;

    void CreateArnoldNode() override { throw std::runtime_error("broken"); }
    void ResetState() override { throw std::runtime_error("broken"); }
    void CheckModified() override { throw std::runtime_error("broken"); }
    const char* GetAiNodeEntryName() override { throw std::runtime_error("broken"); }
    void InitSteps(int) override { throw std::bad_alloc(); }
    void Export(int) override { throw std::logic_error("no frame"); }
    void CreateTranslators() override { throw 7; }
};

class GuardedTranslators : public HostTest {};

TEST_F(GuardedTranslators, SayWhatFailedAndAbortTheRender) {
    BaseObject& object = AddObject(Onull);
    object.SetName("Fur");
    RenderContext context;
    Arnold::TakeMessages();
    GuardedTranslator<ThrowingTranslator> translator(&object, &context);
    translator.CreateArnoldNode();
    translator.CreateTranslators();
    translator.CheckModified();
    EXPECT_STREQ(translator.GetAiNodeEntryName(), "");
    translator.InitSteps(1);
    translator.Export(0);
    translator.ResetState();
    // The render says each failure, once: the console is left to it.
    EXPECT_THAT(ConsoleLines(), testing::IsEmpty());
    using Arnold::Message;
    EXPECT_THAT(Arnold::TakeMessages(), ElementsAre(Message{Message::Fatal, "Fur cannot be exported: broken"},
                                                    Message{Message::Fatal, "Fur cannot be exported: an unknown error"},
                                                    Message{Message::Fatal, "Fur cannot be exported: broken", 2},
                                                    Message{Message::Fatal, "Fur cannot be exported: out of memory"},
                                                    Message{Message::Fatal, "Fur cannot be exported: no frame"},
                                                    Message{Message::Fatal, "Fur cannot be exported: broken"}));
}

/// Answers the renderer's call for modules with one of `name` whose translators `creator` makes.
bool AddModuleOf(int id, void* data, const char* name, TranslatorCreator creator) {
    if (id != C4DTOA_MSG_LOAD_MODULES) return false;
    auto module = std::make_unique<Module>(name);
    module->RegisterTranslatorCreator(creator);
    static_cast<ModuleLoadData*>(data)->manager->RegisterModule(std::move(module));
    return true;
}

/// Takes the objects named "Fur", and fails at every callback.
bool AddThrowingModule(int id, void* data) {
    return AddModuleOf(id, data, "throwing", [](BaseList2D* node, RenderContext* context) -> AbstractTranslator* {
        return node->GetName() == "Fur" ? new GuardedTranslator<ThrowingTranslator>(node, context) : nullptr;
    });
}

TEST_F(GuardedTranslators, ARenderWhoseObjectCouldNotBeExportedFailsAndWritesNothing) {
    const TemporaryFolder folder;
    Host::AddModule(
        Filename(folder.Path()), [] { return Arnold::RegisterIntegration(); }, AddThrowingModule);
    ASSERT_TRUE(Host::StartModules());
    AddObject(Onull).SetName("Fur");
    Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, ARNOLD_RENDERER);
    const std::string file = folder.File("nodes.txt");
    String error;
    EXPECT_FALSE(Host::RenderDocument(Doc(), Filename(file), &error));
    EXPECT_EQ(error, "Cannot render " + file + ": Fur cannot be exported: broken");
    EXPECT_FALSE(std::filesystem::exists(file));
    // The error says it: the console does not say it first. What else failed in the render is said once each.
    EXPECT_THAT(ConsoleLines(), testing::Each(testing::Not(HasSubstr("broken"))));
}

/// Fails to make a translator for the objects named "Fur" with the exception of the object's first child's name.
bool AddFailingCreatorModule(int id, void* data) {
    return AddModuleOf(id, data, "failing", [](BaseList2D* node, RenderContext*) -> AbstractTranslator* {
        if (node->GetName() != "Fur") return nullptr;
        if (static_cast<BaseObject*>(node)->GetDown()->GetName() == "memory") throw std::bad_alloc();
        throw std::runtime_error("no room");
    });
}

TEST_F(GuardedTranslators, ARenderThatTheRendererItselfCannotFinishSaysWhy) {
    const TemporaryFolder folder;
    Host::AddModule(
        Filename(folder.Path()), [] { return Arnold::RegisterIntegration(); }, AddFailingCreatorModule);
    ASSERT_TRUE(Host::StartModules());
    Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, ARNOLD_RENDERER);
    BaseObject& fur = AddObject(Onull);
    fur.SetName("Fur");
    BaseObject* cause = &AddObject(Onull, &fur);
    for (const auto& [name, said] : {std::pair{"memory", "out of memory"}, std::pair{"other", "no room"}}) {
        SCOPED_TRACE(name);
        cause->SetName(name);
        const std::string file = folder.File("nodes.txt");
        String error;
        EXPECT_FALSE(Host::RenderDocument(Doc(), Filename(file), &error));
        EXPECT_EQ(error, "Cannot render " + file + ": " + said);
        EXPECT_FALSE(std::filesystem::exists(file));
        // Said once, by the error.
        EXPECT_THAT(ConsoleLines(), testing::Each(testing::Not(HasSubstr(said))));
    }
}

/// The built modules, as the host loads them.
class Translator : public HostTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Host::LoadModules(BuildPath("plugins")));
        ASSERT_TRUE(Host::StartModules());
    }

    // The translator reaches the plug-in's classes only through the host, so it names them by their numbers.
    static constexpr int GuidesFromMesh = 1050342, HairFromGuides = 1050343, InputMesh = 2001;

    /// A hair object on a sphere, with guides from the sphere and hair from the guides.
    struct Groom {
        BaseObject* object;
        BaseObject* guides;
        BaseObject* hair;
    };
    static Groom AddGroom(BaseDocument& doc) {
        BaseObject* sphere = doc.InsertObject(BaseObject::Alloc(Osphere));
        BaseObject* object = doc.InsertObject(BaseObject::Alloc(HairObjectType));
        BaseObject* guides = object->InsertChild(BaseObject::Alloc(GuidesFromMesh));
        guides->SetParameter(InputMesh, BaseLink(sphere));
        return {object, guides, object->InsertChild(BaseObject::Alloc(HairFromGuides), guides)};
    }

    TemporaryFolder folder_;
    ScopedVariable logFolder_{"TMPDIR", folder_.Path().c_str()};
};

TEST_F(Translator, RegistersOnlyWithItsOwnVersionOfTheIntegration) {
    for (const int version : {13, 14}) {
        ModuleManager manager;
        ModuleLoadData load{&manager, version};
        GePluginMessage(C4DTOA_MSG_LOAD_MODULES, &load);
        EXPECT_EQ(manager.GetModules().size(), version == 14);
    }
}

TEST_F(Translator, SaysOnceThatItIsLoaded) {
    ConsoleLines();
    for (int render = 0; render < 3; ++render) Arnold::RenderSession();
    const std::vector<std::string> lines = ConsoleLines();
    EXPECT_LE(std::ranges::count(lines, "Plumara Arnold Translator loaded"), 1);
    EXPECT_EQ(std::ranges::count(lines, "Plumara Arnold Translator unloaded"), 0);
}

TEST_F(Translator, ExportsTheHairObjectsStrandsAndAgainOnlyWhenTheyChange) {
    constexpr int GuideCount = 2005, Distribution = 2001, CopyInput = 5;
    BaseDocument& doc = *GetActiveDocument();
    const auto [object, guides, hair] = AddGroom(doc);
    hair->SetParameter(Distribution, CopyInput);
    object->MakeTag(ARNOLD_TAG)->SetParameter(C4DAIP_CURVES_MODE, 1);

    Arnold::RenderSession session;
    const auto update = [&] {
        EventAdd();
        Host::PumpEvents();
        return session.Update(doc);
    };
    for (const int count : {20, 50}) {
        guides->SetParameter(GuideCount, count);
        EXPECT_GT(update(), 0);
        EXPECT_EQ(update(), 0);

        const AtNode* node = session.FindTranslator(object)->GetAiNode();
        std::vector<AtVector> expected;
        for (std::vector<Vector3f> points : GetAllStrands(*GetHairInterface(object).value)) {
            points.insert(points.begin(), Vector3f(points.front()));
            points.push_back(Vector3f(points.back()));
            for (const Vector3f& point : points) expected.push_back({point.x(), point.y(), -point.z()});
        }
        EXPECT_EQ(std::ssize(expected), count * 12);
        EXPECT_TRUE(Read<AtVector>(node, "points") == expected);
        EXPECT_EQ(AiNodeGetStr(node, "mode"), "thick");
    }
    // The integration gets it inside the guard.
    const AbstractTranslator& translator = *session.FindTranslator(object);
    EXPECT_THAT(typeid(translator).name(), HasSubstr("GuardedTranslator"));
}

TEST_F(Translator, HandsOverStrandsOfTwoAndThreePointsThroughEveryConverter) {
    constexpr int PointCount = 2006, CurvesFromStrands = 1050344, MeshFromStrands = 1050345;
    for (const int converterType : {0, CurvesFromStrands, MeshFromStrands}) {
        for (const int pointCount : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "converter " << converterType << ", " << pointCount << " points");
            BaseDocument& doc = *GetActiveDocument();
            while (BaseObject* first = doc.GetFirstObject()) first->Remove().reset();
            const auto [object, guides, hair] = AddGroom(doc);
            guides->SetParameter(PointCount, pointCount);
            if (converterType) object->InsertChild(BaseObject::Alloc(converterType), hair);
            doc.GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, ARNOLD_RENDERER);
            for (int pass = 0; pass < 2; ++pass) {
                EventAdd();
                Host::PumpEvents();
            }
            Arnold::TakeMessages();
            Arnold::RenderSession session;
            EXPECT_GT(session.Update(doc), 0);
            for (const Arnold::Message& message : Arnold::TakeMessages())
                EXPECT_EQ(message.severity, Arnold::Message::Info) << message.text;

            const auto published = GetHairInterface(object).value;
            ASSERT_TRUE(published);
            ASSERT_GT(published->GetStrandCount(), 0);
            const BaseObject* generated = object->GetCache() ? object->GetCache()->GetDeformCache() : nullptr;
            const AtNode* node = converterType
                                     ? AiNodeLookUpByName(&session.GetContext().universe, generated->GetName().Utf8())
                                     : session.FindTranslator(object)->GetAiNode();
            ASSERT_TRUE(node);
            if (converterType == MeshFromStrands) {
                EXPECT_THAT(Read<AtVector>(node, "vlist"), SizeIs(Gt(0)));
                continue;
            }
            const std::vector<int> counts = Read<int>(node, "num_points");
            EXPECT_THAT(counts, SizeIs(published->GetStrandCount()));
            EXPECT_THAT(counts, Each(pointCount + (converterType ? 0 : 2)));
        }
    }
}

TEST_F(Translator, LeavesAStackThatEndsInAMeshToTheGeneratorTranslator) {
    constexpr int MeshFromStrands = 1050345;
    BaseDocument& doc = *GetActiveDocument();
    const auto [object, guides, hair] = AddGroom(doc);
    BaseObject* converter = object->InsertChild(BaseObject::Alloc(MeshFromStrands), hair);

    constexpr int GuideCount = 2005;
    Arnold::RenderSession session;
    const auto update = [&] {
        EventAdd();
        Host::PumpEvents();
        return session.Update(doc);
    };
    int guideCount = 31;
    for (const bool endsInMesh : {true, false, true}) {
        converter->SetDeformMode(endsInMesh);
        EXPECT_GT(update(), 0);
        // Strands, and a mesh made of them, are exported again only when the hair changes.
        EXPECT_EQ(update(), 0);
        guides->SetParameter(GuideCount, guideCount += 6);
        EXPECT_GT(update(), 0);
        EXPECT_EQ(update(), 0);
        const AbstractTranslator* translator = session.FindTranslator(object);
        ASSERT_EQ(translator->GetAiNode() == nullptr, endsInMesh);
        if (!endsInMesh) {
            EXPECT_THAT(Read<int>(translator->GetAiNode(), "num_points"), SizeIs(Gt(900)));
            continue;
        }
        // The mesh is that which the modifier wrote into the hair object's placeholder.
        const auto* mesh = static_cast<const PolygonObject*>(object->GetCache()->GetDeformCache());
        const AtNode* polymesh = AiNodeLookUpByName(&session.GetContext().universe, mesh->GetName().Utf8());
        ASSERT_TRUE(polymesh);
        EXPECT_EQ(Read<AtVector>(polymesh, "vlist").size(), std::size_t(mesh->GetPointCount()));
        EXPECT_GT(mesh->GetPolygonCount(), 900);
    }
}

TEST_F(Translator, OrientedCurvesFaceAsTheRibbonsOfMeshFromStrands) {
    // One strand, one shape: the ribbon that Mesh from Strands makes of a strand and the render's oriented curve of it
    // lie across the same direction at every point, in the renderer's space.
    constexpr int MeshFromStrands = 1050345, MeshType = 2001, Ribbon = 1, CrossSectionSize = 2002, Oriented = 2;
    BaseDocument& doc = *GetActiveDocument();
    const auto [object, guides, hair] = AddGroom(doc);
    BaseObject* converter = object->InsertChild(BaseObject::Alloc(MeshFromStrands), hair);
    converter->SetParameter(MeshType, Ribbon);
    converter->SetParameter(CrossSectionSize, 1);
    object->MakeTag(ARNOLD_TAG)->SetParameter(C4DAIP_CURVES_MODE, Oriented);
    Arnold::RenderSession session;
    const auto update = [&](bool endsInMesh) {
        converter->SetDeformMode(endsInMesh);
        EventAdd();
        Host::PumpEvents();
        session.Update(doc);
    };

    update(true);
    const auto* mesh = static_cast<const PolygonObject*>(object->GetCache()->GetDeformCache());
    const AtNode* polymesh = AiNodeLookUpByName(&session.GetContext().universe, mesh->GetName().Utf8());
    ASSERT_TRUE(polymesh);
    const std::vector<AtVector> ribbons = Read<AtVector>(polymesh, "vlist");
    update(false);
    const AtNode* curves = session.FindTranslator(object)->GetAiNode();
    ASSERT_TRUE(curves);
    const std::vector<int> counts = Read<int>(curves, "num_points");
    const std::vector<AtVector> points = Read<AtVector>(curves, "points");
    const std::vector<AtVector> orientations = Read<AtVector>(curves, "orientations");
    ASSERT_EQ(orientations.size(), points.size());
    ASSERT_GT(counts.size(), 20u);

    const auto toVector = [](const AtVector& v) { return Vector3f(v.x, v.y, v.z); };
    // Each point of a ribbon has a vertex at either edge.
    size_t ribbon = 0, curve = 0;
    for (const int& count : counts) {
        ASSERT_LE(ribbon + 2 * (count - 2), ribbons.size());
        for (int point = 0; point < count - 2; ++point) {
            const Vector3f edge = toVector(ribbons[ribbon + 2 * point]),
                           otherEdge = toVector(ribbons[ribbon + 2 * point + 1]);
            ASSERT_THAT(0.5f * (edge + otherEdge), IsNear(toVector(points[curve + 1 + point]), 1e-4f));
            EXPECT_NEAR(Dot((edge - otherEdge).normalized(), toVector(orientations[curve + 1 + point])), 0, 1e-4f)
                << "curve " << &count - counts.data() << ", point " << point;
        }
        ribbon += 2 * (count - 2);
        curve += count;
    }
    EXPECT_EQ(ribbon, ribbons.size());
}

TEST_F(Translator, ACurvesConverterHandsArnoldTheHairObjectsOwnCurvesWithItsTag) {
    constexpr int CurvesFromStrands = 1050344, InternalSplines = 2002;
    BaseDocument& doc = *GetActiveDocument();
    const auto [object, guides, hair] = AddGroom(doc);
    BaseObject* converter = object->InsertChild(BaseObject::Alloc(CurvesFromStrands), hair);
    doc.GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, ARNOLD_RENDERER);
    for (int pass = 0; pass < 2; ++pass) {
        EventAdd();
        Host::PumpEvents();
    }

    // Arnold draws the curves in the hair object's place, with the settings of the tag that the converter gave it.
    EXPECT_FALSE(converter->GetParameter(InternalSplines).GetBool());
    ASSERT_TRUE(object->GetTag(ARNOLD_TAG));
    object->GetTag(ARNOLD_TAG)->SetParameter(C4DAI_SPLINE_WIDTH, 0.5);
    EventAdd();
    Host::PumpEvents();
    Arnold::RenderSession session;
    EXPECT_GT(session.Update(doc), 0);
    const BaseObject* curves = object->GetCache()->GetDeformCache();
    ASSERT_TRUE(curves && curves->IsInstanceOf(Oline));
    const AtNode* node = AiNodeLookUpByName(&session.GetContext().universe, curves->GetName().Utf8());
    ASSERT_TRUE(node);
    const auto published = GetHairInterface(object).value;
    EXPECT_THAT(Read<int>(node, "num_points"), SizeIs(published->GetStrandCount()));
    EXPECT_THAT(Read<AtVector>(node, "points"), SizeIs(published->GetVertexCount()));
    EXPECT_THAT(Read<float>(node, "radius"), Each(FloatEq(0.25f)));
}

// A hair object may grow its guides on the spline that another's converter made for the host's renderer. Arnold takes
// the converter's strands in its own hair object, and the spline stays for the other, not drawn: two "curves" nodes,
// one for each hair object.
TEST_F(Translator, AHairObjectOnTheCurvesOfAnothersConverterIsExportedBesideIt) {
    constexpr int CurvesFromStrands = 1050344, GuidesFromCurves = 1051390, Curves = 2002;
    constexpr int Distribution = 2001, CopyInput = 5;
    BaseDocument& doc = *GetActiveDocument();
    const auto update = [] {
        for (int pass = 0; pass < 2; ++pass) {
            EventAdd();
            Host::PumpEvents();
        }
    };
    const auto [source, guides, hair] = AddGroom(doc);
    BaseObject* converter = source->InsertChild(BaseObject::Alloc(CurvesFromStrands), hair);
    update();
    BaseObject* spline = converter->GetDown();
    ASSERT_TRUE(spline && spline->IsInstanceOf(Ospline));

    BaseObject* listing = doc.InsertObject(BaseObject::Alloc(HairObjectType));
    BaseObject* fromCurves = listing->InsertChild(BaseObject::Alloc(GuidesFromCurves));
    InExcludeData list;
    list.InsertObject(spline);
    fromCurves->SetParameter(Curves, GeData(InExcludeData::TypeId, list));
    listing->InsertChild(BaseObject::Alloc(HairFromGuides), fromCurves)->SetParameter(Distribution, CopyInput);
    update();
    const int strandCount = GetHairInterface(source).value->GetStrandCount();
    ASSERT_GT(strandCount, 0);
    ASSERT_EQ(GetHairInterface(listing).value->GetStrandCount(), strandCount);

    doc.GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, ARNOLD_RENDERER);
    update();
    Arnold::RenderSession session;
    session.Update(doc);
    std::vector<int> curveCounts;
    for (const AtNode& node : session.GetContext().universe.nodes)
        if (node.entry == "curves") curveCounts.push_back(int(Read<int>(&node, "num_points").size()));
    EXPECT_THAT(curveCounts, ElementsAre(strandCount, strandCount));
    EXPECT_EQ(converter->GetDown(), spline);
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
