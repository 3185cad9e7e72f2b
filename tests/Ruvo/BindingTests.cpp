/*
 * Tests the client's wrapper of the solver library, from loading the shared object to simulating
 * through its handles. The SolverLibrary tests load real, damaged and fake libraries explicitly
 * and look at the exports, the reasons for a failure and the version check. The SolverHandles
 * tests go through the global RuvoLibrary, which their fixture loads before each test and empties
 * afterwards, so handles made in a test body are gone before the library is. What the library logs
 * arrives in the static `messages`, apart from the client's own log, which LogCapture sees.
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "NativeTools/Profile/Profiler.h"
#include "Ruvo/RuvoWrapper.h"
#include "Ruvo/solver/RecordingVisualizer.h"
#include "Ruvo/solver/SolverTestTools.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using namespace testing;

// The slash at the end is needed: CreateExplicit puts the file name straight after the folder, as
// the path expected for "/no/such/folder" below shows.
std::string GetLibraryFolder() {
    return BuildPath("plugins/Plumara/res/libs/linux") + "/";
}

TEST(SolverLibrary, ExportsItsFunctionsAndNothingElse) {
    std::set<std::string> expected, exported;
// The list macro applies this to each function name, so Solver_Step becomes "Ruvo_Solver_Step",
// the name as exported.
#define ADD_NAME(name) expected.insert("Ruvo_" #name);
    RUVO_FOR_EACH_FUNCTION(ADD_NAME)
    FILE* symbols = popen(("nm -D --defined-only -j '" + GetLibraryFolder() + Library::FileName + "'").c_str(), "r");
    // The width of 1023 leaves room for the terminating zero in the buffer of 1024.
    for (char name[1024]; std::fscanf(symbols, "%1023s", name) == 1;) exported.insert(name);
    pclose(symbols);
    // The count pins the list itself. A function dropped from both the list and the library would
    // still pass the comparison of the sets.
    EXPECT_EQ(expected.size(), 56u);
    EXPECT_EQ(exported, expected);
}

TEST(SolverLibrary, TellsWhyItIsNotLoaded) {
    const LogCapture log;
    const auto [missing, reason] = Library::CreateExplicit("/no/such/folder");
    EXPECT_EQ(missing.GetPath(), "/no/such/folderlibQuorvel.Ruvo.Solver.so");
    EXPECT_THAT(reason, HasSubstr(missing.GetPath()));
    EXPECT_THAT(log.Messages(), IsEmpty());

    // A library cut short is refused before it is mapped, which would end the process at the first missing page.
    const TemporaryFolder folder;
    const std::string sound = ReadFile(GetLibraryFolder() + Library::FileName);
    WriteFile(folder.File(Library::FileName), sound.substr(0, sound.size() / 3));
    const auto [damaged, damage] = Library::CreateExplicit((folder.Path() + "/").c_str());
    EXPECT_FALSE(damaged.IsLoaded());
    EXPECT_THAT(damage, HasSubstr(damaged.GetPath() + " is damaged: it is cut short"));

    // One warning names one function, though more are left null. Functions that were found stay
    // set, so a single pointer that is not null does not mean the library is loaded; IsLoaded
    // does.
    const auto [incomplete, error] = Library::CreateExplicit((BuildPath("fakes/Incomplete") + "/").c_str());
    EXPECT_EQ(error, "Function not found: Ruvo_Solver_Step");
    EXPECT_THAT(log.Warnings(), ElementsAre(error));
    EXPECT_TRUE(incomplete.Solver_Clear && !incomplete.Solver_AddCollidingGroupPair && !incomplete.IsLoaded());

    // Handles use the global RuvoLibrary, which is empty outside the SolverHandles fixture. An
    // empty capture alone can be made without it.
    EXPECT_THAT([] { Solver(); }, Raises("Library not loaded"));
    EXPECT_THAT([] { PolygonMeshHandle(); }, Raises("Library not loaded"));
    EXPECT_THAT([] { CaptureHandle(L"a.h5"); }, Raises("Library not loaded"));
    EXPECT_TRUE(CaptureHandle().IsEmpty());
}

TEST(SolverLibrary, StaysMappedForHandlesThatOutliveIt) {
    // The Library is a temporary that is gone at the end of this statement; only the copy of its
    // path remains.
    const std::string path = Library::CreateExplicit((BuildPath("fakes/Complete") + "/").c_str()).first.GetPath();
    // RTLD_NOLOAD gives a handle only if the library is already mapped, so the check cannot load
    // it by itself. The dlclose below returns the reference taken here.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    dlclose(handle);
}

TEST(SolverLibrary, AcceptsOneMajorVersion) {
    // The library is loaded once and the variable changes between the checks, so CheckVersion has
    // to ask for the version each time. The values lie on both sides of the bounds: 10000 and
    // 19999 pass, 9999 and 20000 do not.
    const Library library = Library::CreateExplicit((BuildPath("fakes/Complete") + "/").c_str()).first;
    for (const char* version : {"10000", "19999"}) {
        setenv("FAKE_SOLVER_VERSION", version, true);
        EXPECT_NO_THROW(library.CheckVersion());
    }
    for (const char* version : {"9999", "20000", "-1"}) {
        setenv("FAKE_SOLVER_VERSION", version, true);
        EXPECT_THAT([&] { library.CheckVersion(); }, Raises("Unsupported version"));
    }
}

class SolverHandles : public Test {
protected:
    SolverHandles() {
        RuvoLibrary = Library::CreateExplicit(GetLibraryFolder().c_str()).first;
        // The messages are static, so that the callback can reach them without a capture. They
        // outlive each test and must be emptied here.
        messages.clear();
        RuvoLibrary.SetLogCallback([](Ruvo_LogLevel level, const char* text) { messages.emplace_back(level, text); });
    }
    ~SolverHandles() override {
        // The callback is taken back while the library is still there to be called.
        RuvoLibrary.SetLogCallback(nullptr);
        RuvoLibrary = {};
    }

    /// Particles at x = 0, 1, 2 and so on.
    static ParticleSetHandle AddRow(Solver& solver, int count) {
        std::vector<ParticleDescription> particles;
        for (int k = 0; k < count; ++k) particles.push_back(Particle({float(k), 0, 0}));
        return solver.CreateParticles(particles, ParticleInformation_All);
    }

    static inline std::vector<std::pair<Ruvo_LogLevel, std::string>> messages;
};

TEST_F(SolverHandles, DriveASimulation) {
    Solver solver;
    const ParticleSetHandle row = AddRow(solver, 3);
    const auto springs = solver.CreateConstraints(std::vector{Constraint(ConstraintType_PBD_Distance, {0, 1})},
                                                  ConstraintInformation_All);
    // Of the particles at x = 0, 1 and 2, only the last lies beyond 1.5.
    const auto last = solver.SelectParticles(
        row, [](const ParticleDescription& p) { return p.x.x() > 1.5f; }, ParticleInformation_Position);
    solver.UpdateParticles(
        last,
        [](ParticleDescription& p) {
            // Both fields are written, but only the velocity is named in the flags below, so the
            // position stays at (2, 0, 0).
            p.v = p.x = {0, 2, 0};
        },
        ParticleInformation_Velocity);
    solver.UpdateConstraints(
        springs, [](ConstraintDescription& c) { c.stiffness.x() = 0.5f; }, ConstraintInformation_Stiffness);

    Profile::Profiler profiler;
    profiler.SetEnabled(true);
    // The library is given a pointer to a local object, so it is taken back right after the step.
    RuvoLibrary.SetProfilerInstance(&profiler);
    solver.Step(0.5f);
    RuvoLibrary.SetProfilerInstance(nullptr);
    EXPECT_THAT(profiler.Dump(false), HasSubstr("Step"));

    const auto moved = solver.GetParticleInformation(last, ParticleInformation_Position);
    // The velocity of 2 along y over a step of 0.5 lifts the particle by 1, from (2, 0, 0) to (2,
    // 1, 0).
    EXPECT_EQ(moved.at(0).x, Vector3r(2, 1, 0));
    // Only the position was asked for, so the mass keeps the zero of an empty description.
    EXPECT_EQ(moved.at(0).mass, 0);
    EXPECT_EQ(
        solver.GetConstraintInformation(solver.GetAllConstraints(), ConstraintInformation_All).at(0).stiffness.x(),
        0.5f);
    // A set given twice counts once: one particle from `last` and two new ones make 3.
    EXPECT_EQ(solver.JoinParticleSets({last, AddRow(solver, 2), last}).GetCount(), 3);
    RecordingVisualizer visualizer;
    solver.Visualize(visualizer);
    EXPECT_THAT(visualizer.colors, Contains(Ruvo_VisualizerSettings().particleColor));
}

TEST_F(SolverHandles, PassOnErrorsAndTheLibrarysOwnLog) {
    Solver solver;
    const LogCapture clientLog;
    const ParticleSetHandle row = AddRow(solver, 2);
    solver.CreateConstraints(std::vector{Constraint(ConstraintType_PBD_Distance, {0, 1})}, ConstraintInformation_All);
    // Drops what the setup may have logged, since the messages are compared as a whole below.
    messages.clear();
    EXPECT_THAT([&] { solver.RemoveParticles(row); },
                Raises("Attempt to delete a constrained particle: delete constraints first."));
    // An exception thrown in the caller's function comes out of UpdateParticles with its own text,
    // and the library logs nothing about it.
    EXPECT_THAT([&] { solver.UpdateParticles(row, [](auto&) { throw std::runtime_error("mine"); }, {}); },
                Raises("mine"));
    EXPECT_THAT(solver.GetParticleInformation({}, ParticleInformation_All), IsEmpty());
    EXPECT_THAT(messages, ElementsAre(Pair(LogLevel_Error,
                                           "Attempt to delete a constrained particle: delete constraints first")));
    EXPECT_THAT(clientLog.Messages(), IsEmpty());
}

// A handle to removed particles must stay empty even when new particles are created after it. The
// rounds alternate between removing the set and clearing the solver, and each checks the old
// handle only once its successor exists.
TEST_F(SolverHandles, DeadSetsStayInert) {
    Solver solver;
    ParticleSetHandle set = AddRow(solver, 2);
    for (int round = 0; round < 20; ++round) {
        if (round % 2)
            solver.Clear();
        else
            solver.RemoveParticles(set);
        const ParticleSetHandle next = AddRow(solver, 3);
        EXPECT_EQ(set.GetCount(), 0);
        set = next;
        EXPECT_EQ(set.GetCount(), 3);
    }

    // Handles of a replaced solver are just as dead: removing `set` from the new solver must leave
    // its four particles alone.
    solver = Solver();
    const ParticleSetHandle fresh = AddRow(solver, 4);
    solver.RemoveParticles(set);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(fresh.GetCount(), 4);
}

TEST_F(SolverHandles, MeshesLiveWhileParticlesUseThem) {
    Solver solver;
    {
        PolygonMeshHandle mesh;
        EXPECT_THAT(mesh.GetTriangles(), IsEmpty());
        mesh.SetVertices(std::vector<Ruvo_Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        // Three of the four indices make a whole triangle. The last is left over and names no
        // vertex, and it does not come back below.
        mesh.SetTriangles(std::vector{0, 1, 2, 7});
        ParticleDescription collider = Particle({}, 0, ParticleType_CollisionMesh);
        collider.polygonMesh = mesh.Get();
        solver.CreateParticles(std::vector{collider}, ParticleInformation_All);
    }
    // The first handle is gone by now, so the mesh is alive only because the particle uses it. A
    // handle made from the raw pointer can read it again.
    const PolygonMeshHandle view(
        solver.GetParticleInformation(solver.GetAllParticles(), ParticleInformation_All).at(0).polygonMesh);
    EXPECT_THAT(view.GetTriangles(), ElementsAre(0, 1, 2));
    EXPECT_EQ(view.GetVertices().at(2), Vector3r(0, 1, 0));
    EXPECT_THAT([] { PolygonMeshHandle(nullptr); }, Raises("Attempted mesh creation with null pointer"));
}

TEST_F(SolverHandles, KernelsUpdateAndSelect) {
    const std::string source = R"(
        kernel void Lift(global Ruvo_ParticleDescription* p, float scale, global const float* heights) {
            const size_t i = get_global_id(0);
            p[i].x[1] = scale * heights[i];
            p[i].mass = 9;
        }
        kernel void Above(global const Ruvo_ParticleDescription* p, global char* selected, int limit) {
            selected[get_global_id(0)] = p[get_global_id(0)].x[1] > limit;
        })";
    Solver solver;
    if (!solver.GetParameters().hasOpenCL) GTEST_SKIP() << "No OpenCL device";
    const ParticleSetHandle row = AddRow(solver, 3);
    KernelHandle lift = solver.CreateKernel(source, "Lift", true), above = solver.CreateKernel(source, "Above", true);
    // Argument 0 is the particle data, which the solver sets itself, so the caller's arguments
    // start at 1. For a selection the solver also sets argument 1, the flags.
    SetKernelArg(lift, 1, 2.f);
    SetKernelBufferArg(lift, 2, std::vector{3.f, 1.f, 5.f});
    solver.UpdateParticlesCL(row, lift, ParticleInformation_Position);
    SetKernelArg(above, 2, 4);
    // The heights 3, 1 and 5 times 2 give y = 6, 2 and 10. Above the limit of 4 are the first and
    // the last particle, so high[1] is the one at x = 2.
    const auto high = solver.GetParticleInformation(solver.SelectParticlesCL(row, above, ParticleInformation_Position),
                                                    ParticleInformation_All);
    ASSERT_EQ(high.size(), 2u);
    EXPECT_EQ(high[1].x, Vector3r(2, 10, 0));
    // The kernel wrote 9, but the update named only the position, so the mass is unchanged.
    EXPECT_EQ(high[1].mass, 1);
    EXPECT_EQ(solver.SelectParticlesCL({}, above, {}).GetCount(), 0);

    // A released buffer must be set again, except for the solver's own.
    lift.ReleaseBuffers();
    EXPECT_ANY_THROW(solver.UpdateParticlesCL(row, lift, {}));
    SetKernelBufferArg(lift, 2, std::vector{0.f, 0.f, 0.f});
    EXPECT_NO_THROW(solver.UpdateParticlesCL(row, lift, {}));

    EXPECT_THAT([&] { SetKernelArg(lift, 0, 1); },
                Raises("First kernel argument contains ParticleDescription data and cannot be set explicitly"));
    // Lift has arguments 0 to 2, so 3 is the first index beyond them.
    EXPECT_THAT([&] { SetKernelArg(lift, 3, 1); },
                Raises("OpenCL kernel argument index larger than number of arguments"));
    // Kernel names are case-sensitive: the source has "Lift" but no "lift".
    EXPECT_THAT([&] { solver.CreateKernel(source, "lift", true); }, Raises("Kernel creation failed"));
    EXPECT_EQ(messages.back().second, "Error during OpenCL kernel creation: Kernel not found in source code");
}

TEST_F(SolverHandles, CapturesGoThroughFiles) {
    const TemporaryFolder folder;
    const std::wstring path = folder.WideFile("état.h5");
    Solver solver;
    // A file that does not exist gives an empty capture and no exception. Writing it then fails
    // with a logged error, and creating objects from it gives null handles.
    const CaptureHandle missing(path);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(missing.WriteToFile(path));
    EXPECT_EQ(messages.back().second, "Cannot save solver state capture: empty capture");
    EXPECT_EQ(solver.CreateObjectsFromCapture(missing).first.Get(), nullptr);

    const ParticleSetHandle row = AddRow(solver, 3);
    solver.CreateConstraints(std::vector{Constraint(ConstraintType_PBD_Distance, {1, 2})}, ConstraintInformation_All);
    // The capture takes the constraints it is given, here none, even though one joins particles of
    // the row.
    EXPECT_EQ(solver.CreateCapture(row, {}, false, false).GetConstraintCount(), 0);
    ASSERT_TRUE(solver.CreateCapture(false).WriteToFile(path));
    const CaptureHandle loaded(path);
    EXPECT_TRUE(
        solver.UpdateObjectsFromCapture(loaded, ParticleInformation_All, ConstraintInformation_All, true, true));
    const auto [particles, constraints] = solver.CreateObjectsFromCapture(loaded);
    EXPECT_EQ(particles.GetCount(), 3);
    // The originals have the ids 0 to 2, so the copies get 3 to 5 and the constraint between 1 and
    // 2 becomes one between 4 and 5. The unused places stay 0.
    EXPECT_THAT(solver.GetConstraintInformation(constraints, ConstraintInformation_All).at(0).particleIds,
                ElementsAre(4, 5, 0, 0));
}

/// The sanitizer's leak check at the end of the run sees a mesh that a restore leaves behind.
TEST_F(SolverHandles, RestoredMeshesGoWithTheirParticles) {
    Solver source;
    {
        PolygonMeshHandle mesh;
        mesh.SetVertices(std::vector<Ruvo_Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh.SetTriangles(std::vector{0, 1, 2});
        ParticleDescription collider = Particle({}, 0, ParticleType_CollisionMesh);
        collider.polygonMesh = mesh.Get();
        // Two particles on one mesh, which a restore makes once.
        source.CreateParticles(std::vector{collider, collider, Particle({0, 0, 1})}, ParticleInformation_All);
    }
    const CaptureHandle capture = source.CreateCapture(true);
    {
        Solver target;
        // The second restore goes into a solver that already holds the first one's particles and
        // meshes.
        for (int restore = 0; restore < 2; ++restore) {
            const ParticleSetHandle particles = target.CreateObjectsFromCapture(capture).first;
            std::multiset<Ruvo_PolygonMesh*> meshes;
            for (const ParticleDescription& particle :
                 target.GetParticleInformation(particles, ParticleInformation_PolygonMesh))
                meshes.insert(particle.polygonMesh);
            ASSERT_EQ(meshes.size(), 3u);
            // The third particle has no mesh, and its null pointer sorts first, so the last entry
            // is the shared mesh.
            Ruvo_PolygonMesh* const mesh = *meshes.rbegin();
            EXPECT_EQ(meshes.count(mesh), 2u);
            // Its particles keep it alive after the restore has let go of it.
            EXPECT_THAT(PolygonMeshHandle(mesh).GetTriangles(), ElementsAre(0, 1, 2));
        }
        target.Step(1.0f / 24);
        target.RemoveParticles(target.GetAllParticles());
        // These particles are not removed by hand; their mesh has to go with the solver at the end
        // of the block.
        target.CreateObjectsFromCapture(capture);
    }
}

/// In a process of its own, since the devices are looked for only once.
TEST_F(SolverHandles, WorkWithoutAnyOpenCLPlatform) {
    const auto run = [] {
        const TemporaryFolder noVendors;
        // The OpenCL loader looks for its platforms in this folder, which is empty. The variable
        // must be set before the first solver looks for devices.
        setenv("OCL_ICD_VENDORS", noVendors.Path().c_str(), true);
        Solver solver;
        EXPECT_FALSE(solver.GetParameters().hasOpenCL);
        EXPECT_THAT([&] { solver.CreateKernel("", true); }, Raises("Kernel creation failed"));
        EXPECT_THAT(
            messages,
            ElementsAre(Pair(LogLevel_Info, "OpenCL: No platforms discovered"), _,
                        Pair(LogLevel_Error,
                             "Error during OpenCL kernel creation: Cannot create kernel: OpenCL not initialized")));

        // Two capsules cross at right angles with their axes 0.5 apart, the first along x and the
        // second above it along z. The radius of 1 given to the first makes them overlap, so the
        // step must push the second upwards, which shows that collisions work without OpenCL.
        const std::vector ends = {Particle({-1, 0, 0}), Particle({1, 0, 0}), Particle({0, 0.5, -1}),
                                  Particle({0, 0.5, 1})};
        std::vector capsules = {Constraint(ConstraintType_ColliderCapsule, {0, 1}),
                                Constraint(ConstraintType_ColliderCapsule, {2, 3})};
        capsules[0].radius = 1;
        const ParticleSetHandle particles = solver.CreateParticles(ends, ParticleInformation_All);
        solver.CreateConstraints(capsules, ConstraintInformation_All);
        // Pairs group 0 with itself, so that objects within that group collide with each other.
        solver.AddCollidingGroupPair(0, 0);
        solver.Step(0.1f);
        EXPECT_GT(solver.GetParticleInformation(particles, ParticleInformation_Velocity).at(3).v.y(), 0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Quorvel::Ruvo
