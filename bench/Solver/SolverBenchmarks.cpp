/*
 * Measures stepping, particle turnover and capsule collision detection on generated strands.
 * MakeStrands lays the points out strand after strand, and MakeConstraints ties them by index,
 * which takes the ids in a fresh solver to run from 0 in that order. Two of the benchmarks go
 * through the loaded library, while DetectCapsules drives a SolverManager directly. Initialising
 * the array at the end registers them all.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "Ruvo/RuvoWrapper.h"
#include "Ruvo/solver/Collision/CollisionDetection.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"
#include "Ruvo/solver/SolverManager.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Ruvo {
namespace {

constexpr int StrandPointCount = 16;

/// Wavy strands with fixed roots, on a square lattice so close that neighbours touch here and there.
std::vector<ParticleDescription> MakeStrands(int strandCount) {
    // Rounded down, so the lattice may be deeper than wide: 3334 strands give 57 columns and 59
    // rows, the last one partly filled.
    const int side = static_cast<int>(std::sqrt(strandCount));
    std::vector<ParticleDescription> particles(strandCount * StrandPointCount);
    for (int index = 0; ParticleDescription & particle : particles) {
        // The first initialiser is complete before the second increments the index: 35 gives
        // strand 2, point 3.
        const int strand = index / StrandPointCount, point = index++ % StrandPointCount;
        const float phase = static_cast<float>(strand * 7 + point);
        particle.x = {0.6f * (strand % side) + 0.2f * std::sin(phase), point,
                      0.6f * (strand / side) + 0.2f * std::cos(phase)};
        particle.mass = point == 0 ? 0 : 1;
        particle.v = {0.1f * point, 0, 0};
        particle.rotation = Quaternionr::Identity();
        particle.inertiaMoment = {1, 1, 1};
    }
    return particles;
}

/// One constraint on every run of consecutive points that is long enough for it.
std::vector<ConstraintDescription> MakeConstraints(int strandCount, ConstraintType type) {
    std::vector<ConstraintDescription> constraints;
    for (int strand = 0; strand < strandCount; ++strand) {
        // A type of two particles starts at points 0 to 14, one of three at 0 to 13, so no
        // constraint spans two strands.
        for (int point = 0; point + GetConstraintParticleCount(type) <= StrandPointCount; ++point) {
            const GlobalId id = strand * StrandPointCount + point;
            // Four ids are filled in for every type, but only the first
            // GetConstraintParticleCount(type) are sure to lie in this strand.
            constraints.push_back({.type = type,
                                   .particleIds = {id, id + 1, id + 2, id + 3},
                                   .stiffness = {1, 1, 1},
                                   .collisionGroup = 1,
                                   .radius = 0.1f});
        }
    }
    return constraints;
}

// Loads the library into the shared RuvoLibrary on first use; later benchmarks find it loaded.
Solver MakeSolver() {
    if (!RuvoLibrary.IsLoaded())
        RuvoLibrary =
            Library::CreateExplicit((Testing::BuildPath("plugins/Plumara/res/libs/linux") + "/").c_str()).first;
    return {};
}

// The argument counts strands, so 10,000 of them make 160,000 particles. These are created before
// the constraints, which refer to their ids.
void Step(benchmark::State& state, ConstraintType stretch, ConstraintType bend) {
    const int strandCount = static_cast<int>(state.range(0));
    Solver solver = MakeSolver();
    const Ruvo_SolverParams params{.positionIterCount = 10};
    solver.SetParameters(&params);
    solver.CreateParticles(MakeStrands(strandCount), ParticleInformation_All);
    for (const ConstraintType type : {stretch, bend})
        solver.CreateConstraints(MakeConstraints(strandCount, type), ConstraintInformation_All);

    // The first step schedules the constraints.
    solver.Step(0.01f);
    for (auto _ : state) solver.Step(0.01f);
}

// Here the argument counts particles. Each round removes the ids that it has just created, so
// every round starts with an empty solver.
void CreateAndRemove(benchmark::State& state) {
    const std::vector<ParticleDescription> particles = MakeStrands(static_cast<int>(state.range(0)) / StrandPointCount);
    Solver solver = MakeSolver();
    for (auto _ : state) solver.RemoveParticles(solver.CreateParticles(particles, ParticleInformation_All));
}

/// Not through the library, which would always take the device.
void DetectCapsules(benchmark::State& state, bool useDevice) {
    // A strand has 15 capsules, one between each two neighbouring points: 50,000 gives 3333 + 1
    // strands and thus 50,010 capsules.
    const int strandCount = static_cast<int>(state.range(0)) / (StrandPointCount - 1) + 1;
    OpenCLAdapter noDevice({}, {}, false);
    SolverManager solver(useDevice ? OpenCLAdapter::Instance() : noDevice);
    solver.Create(MakeStrands(strandCount), ParticleInformation_All);
    solver.Create(MakeConstraints(strandCount, ConstraintType_ColliderCapsule), ConstraintInformation_All);
    // MakeConstraints puts every capsule in group 1, so the group has to be paired with itself for
    // strands to meet.
    solver.AddCollidingGroupPair(1, 1);

    CollisionDetection& detection = solver.GetCollisionDetection();
    // One untimed run keeps the work that only a first detection does out of the figures.
    detection.DoCollisionDetection();
    for (auto _ : state) detection.DoCollisionDetection();
    state.counters["contacts"] = static_cast<double>(detection.GetContactConstraints().size());
}

// Wall-clock time is what counts, since processor time of the calling thread would leave out work
// done on other threads or a device.
template <class Function, class... Arguments>
auto Register(const char* name, int size, Function function, Arguments... arguments) {
    return benchmark::RegisterBenchmark(name, function, arguments...)
        ->Arg(size)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const std::array Benchmarks = {
    Register("Solver/Distance", 10'000, Step, ConstraintType_PBD_Distance, ConstraintType_PBD_Bending),
    Register("Solver/Rods", 10'000, Step, ConstraintType_PBD_StretchShear, ConstraintType_PBD_BendTwist),
    Register("Solver/CreateAndRemove", 160'000, CreateAndRemove),
    Register("Solver/Capsules", 50'000, DetectCapsules, false),
    Register("Solver/CapsulesOpenCL", 50'000, DetectCapsules, true)};

}  // namespace
}  // namespace Quorvel::Ruvo
