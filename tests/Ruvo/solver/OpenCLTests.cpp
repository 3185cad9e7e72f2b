/*
 * Checks the OpenCL side of the solver against the host: record layouts, kernel arguments and
 * buffers, and the collision pairs and contacts found on a device. Tests of the Device fixture are
 * skipped where no device can be initialised. Several of them lower the memory limits stored in
 * the adapter, to force work into parts or to provoke the error for too little memory. Expected
 * values come from the CPU path, from plain loops or from another kernel path.
 */
#include <numeric>

#include "Ruvo/solver/Collision/TriangularIndex.h"
#include "Ruvo/solver/OpenCL/CollisionDetectionCL.h"
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"
#include "Ruvo/solver/Scene.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using namespace testing;

/// Has an adapter of its own, whose memory a test may cut down.
class Device : public Test {
protected:
    void SetUp() override {
        if (!adapter.IsInitialized()) GTEST_SKIP() << "No OpenCL device: " << PrintToString(log.Messages());
    }

    // Declared before the adapter so that it already listens while the adapter is constructed;
    // SetUp prints those messages when it skips.
    LogCapture log;
    OpenCLAdapter adapter{{OpenCLAdapter::DeviceType::Gpu, OpenCLAdapter::DeviceType::Cpu}, {"none such", ""}, true};
};

TEST(OpenCLAdapter, ParsesVersionsAndNamesErrors) {
    // Version 1.2 becomes 1 * 100 + 2 * 10 = 120. A major number of two digits and a missing minor
    // number both give -1.
    for (const auto& [text, version] :
         {std::pair("OpenCL 1.2 (build 7)", 120), {"OpenCL 10.1", -1}, {"OpenCL 2.", -1}}) {
        EXPECT_EQ(OpenCLAdapter::GetOpenCLVersionFromString(text), version);
    }
    EXPECT_EQ(OpenCLAdapter::GetOpenCLErrorCodeString(-25), "Unknown error code");
    EXPECT_THAT([] { OpenCLKernel::CheckCLError(-68); }, Raises("OpenCL error CL_INVALID_DEVICE_PARTITION_COUNT"));
}

TEST_F(Device, KernelsSeeTheRecordsAsTheHostDoes) {
    std::vector<cl_uint> expected;
    std::string source = "kernel void Measure(global uint* out) {\n";
    // Adds one line to the kernel and one expected value to the list. Both grow in the same order,
    // which is what pairs them up in the comparison.
    const auto measure = [&](const std::string& expression, std::size_t value) {
        source += "*out++ = " + expression + ";\n";
        expected.push_back(static_cast<cl_uint>(value));
    };
// The text of the expression goes to the kernel compiler, its value comes from the host compiler.
#define VALUE(expression) measure(#expression, expression)
#define FIELD(Record, field) measure("__builtin_offsetof(Ruvo_" #Record ", " #field ")", offsetof(Ruvo_##Record, field))
    VALUE(sizeof(Ruvo_ParticleDescription)), VALUE(sizeof(Ruvo_ConstraintDescription)),
        VALUE(sizeof(Ruvo_VisualizerSettings));
    VALUE(ParticleType_PBD_ElastonEllipsoid), VALUE(ConstraintType_PBD_ElastonStretchShear2),
        VALUE(ConstraintInformation_Id);
    FIELD(ParticleDescription, x), FIELD(ParticleDescription, v), FIELD(ParticleDescription, mass),
        FIELD(ParticleDescription, type);
    FIELD(ParticleDescription, radius), FIELD(ParticleDescription, frictionCoefficient),
        FIELD(ParticleDescription, rotation);
    FIELD(ParticleDescription, angularVelocity), FIELD(ParticleDescription, inertiaMoment),
        FIELD(ParticleDescription, polygonMesh);
    FIELD(ConstraintDescription, type), FIELD(ConstraintDescription, particleIds),
        FIELD(ConstraintDescription, stiffness);
    FIELD(ConstraintDescription, radius), FIELD(ConstraintDescription, frictionCoefficient),
        FIELD(VisualizerSettings, mode);
    source += "}";

    const auto kernel = adapter.CreateKernel(source, "", true);
    std::vector<cl_uint> measured(expected.size());
    kernel->SetArray(0, measured, false);
    // A single work item is enough, as the kernel itself walks through the output. More items
    // would each write the whole list.
    kernel->Execute(1, 0, 0);
    kernel->RetrieveArray(0, measured);
    EXPECT_EQ(measured, expected);
    // The last argument makes the record definitions known to the source; without them the same
    // text does not build.
    EXPECT_THAT([&] { adapter.CreateKernel(source, "", false); },
                ThrowsMessage<std::runtime_error>(StartsWith("OpenCL build error\nclBuildProgram")));
    EXPECT_THROW(adapter.CreateKernel("void NoKernel() {}", "", false), cl::Error);
}

TEST_F(Device, ALocalSizeIsLeftToTheRuntimeOrCutToWhatTheKernelAllows) {
    const auto kernel = adapter.CreateKernel(
        "kernel void K(global uint* out) { out[get_global_id(0)] = get_local_size(0); }", "K", false);
    const std::size_t maximum = kernel->GetMaxWorkGroupSize();
    // Rounds down to a multiple of the preferred size: a maximum of 100 with a multiple of 32
    // would give 96. The global size equals this number, so a local size cut to it divides the
    // range evenly.
    const std::size_t largest = maximum - maximum % kernel->GetPreferredWorkGroupSizeMultiple();
    const auto run = [&](std::size_t localSize) {
        std::vector<cl_uint> sizes(largest);
        kernel->SetArray(0, sizes, false);
        kernel->Execute(sizes.size(), localSize, 0);
        kernel->RetrieveArray(0, sizes);
        return sizes;
    };
    EXPECT_THAT(run(0), Each(Gt(0u)));
    EXPECT_THAT(run(maximum + 1), Each(largest));
    // The missing first letter lets the text match in upper and lower case.
    EXPECT_THAT(log.Warnings(), Not(Contains(HasSubstr("ocal size"))));
}

TEST_F(Device, BuffersGrowAndFitTheMemoryLeft) {
    const auto kernel = adapter.CreateKernel("kernel void K(global char* a, global char* b) {}", "K", false);
    EXPECT_EQ(kernel->GetArgTypeName(1), "char*");
    std::vector<char> bytes(101, 7);
    // Argument 0 has no buffer yet, and later its buffer holds 100 bytes where 101 are asked for.
    // In both cases the host array must stay untouched, or zeros would replace the sevens.
    kernel->RetrieveArray(0, bytes);
    // The smaller second array reuses the buffer, whose size remains 100.
    for (const int size : {100, 40}) kernel->SetArray(0, std::vector<char>(size), true);
    kernel->RetrieveArray(0, bytes);
    EXPECT_THAT(bytes, Each(7));
    EXPECT_THAT(kernel->GetBufferSize(), ElementsAre(100, 0));
    EXPECT_THAT([&] { kernel->SetLocalArg(0, 4); }, Raises("SetLocalArg used for non-local kernel argument"));

    // The runtime refuses more than it has said, and the request is halved until it gives in.
    const std::uint64_t largest = std::exchange(adapter.maxMemAllocSize, ~0ull);
    adapter.globalMemSize = ~0ull;
    EXPECT_LE(kernel->CreatePartialBufferRequest(1, 1ull << 50), largest);
    // Gives the large buffer back, so that it does not count against the small limit set next.
    kernel->ReleaseBuffer(1);
    adapter.globalMemSize = 2000;
    EXPECT_EQ(kernel->CreatePartialBufferRequest(1, 0), 0u);
    // 876 is 2000 less the 100 bytes of argument 0 and a further 1024. Once it is granted nothing
    // is left, and a request for a single byte fails.
    EXPECT_EQ(kernel->CreatePartialBufferRequest(1, 5000), 876u);
    EXPECT_THAT([&] { kernel->CreatePartialBufferRequest(1, 1); }, Raises("Not enough memory on OpenCL device"));
}

TEST_F(Device, GivesTheContactsOfTheCpu) {
    Scene device(adapter), cpu;
    // Both scenes start from the same default seed and so hold the same strands.
    for (Scene* scene : {&device, &cpu}) scene->AddRandomStrands(180, 1.2f);
    const std::vector<ContactData> expected = cpu.Detect();
    ASSERT_GT(expected.size(), 200u);
    // Ids must match exactly, while distances, points and normals may differ by rounding.
    // Pointwise compares position by position, so the order of the contacts counts as well.
    const auto isClose = [](const std::tuple<ContactData, ContactData>& pair) {
        const auto& [a, b] = pair;
        return a.objectId1 == b.objectId1 && a.objectId2 == b.objectId2 && std::abs(a.distance - b.distance) < 1e-5f &&
               Distance(a.contactPoint1, b.contactPoint1) + Distance(a.contactPoint2, b.contactPoint2) +
                       Distance(a.normal, b.normal) <
                   1e-3f;
    };
    EXPECT_THAT(device.Detect(), Pointwise(Truly(isClose), expected));
    EXPECT_TRUE(log.Contains("resizing"));
    EXPECT_FALSE(log.Contains("Maximum grid cell count exceeded"));

    // Room for 128 contacts at a time, and for a grid of one cell.
    adapter.maxMemAllocSize = 8192;
    EXPECT_THAT(device.Detect(), Pointwise(Truly(isClose), expected));
    adapter.maxMemAllocSize = 63;
    EXPECT_THAT([&] { device.Detect(); }, Raises("Not enough memory on OpenCL device"));
}

TEST_F(Device, TheGridFindsWhatAllPairsDo) {
    CollisionDetectionCL detector(adapter);
    ASSERT_TRUE(detector.Init());

    // A flat row without radius, whose ends touch, and whose cells are shorter than the capsules.
    std::vector<CapsuleCLData> row;
    // Capsules 0 and 1 touch as the others do, but share id 2 and are therefore left out. The rest
    // have ids of their own, which leaves the three pairs from 1 to 4.
    for (unsigned k = 0; k < 5; ++k)
        row.push_back({{{{k, 0, 0}}, {{k + 1, 0, 0}}}, {2 * k, k == 0 ? 2 : 2 * k + 1}, 0});
    const auto pairs = detector.ComputeCollisionPairsCapsules_Grid(row, {{0, 0, 0}, {5, 0, 0}}, 0, 1, 0);
    EXPECT_THAT(pairs, ElementsAre(Pair(1, 2), Pair(2, 3), Pair(3, 4)));
    EXPECT_EQ(detector.ComputeCollisionPairsCapsules(row, 0), pairs);

    // A cell of nine slots keeps the first nine of a heap.
    std::vector<CapsuleCLData> heap;
    for (unsigned k = 0; k < 500; ++k) heap.push_back({{}, {k, k}, 1});
    const auto kept = detector.ComputeCollisionPairsCapsules_Grid(heap, {{0, 0, 0}, {0, 0, 0}}, 1, 0, 0);
    // The nine kept capsules form 36 pairs among themselves, and each also meets the 491 that
    // found no slot: 36 + 4419 = 4455. Pairs between two of those 491 are lost, so the first index
    // is below 9 throughout.
    EXPECT_EQ(kept.size(), GetPairCount(9) + 9 * 491);
    EXPECT_THAT(kept, Each(Key(Lt(9u))));
    EXPECT_TRUE(log.Contains("Maximum grid cell count exceeded"));
}

TEST_F(Device, ThePairFiltersAgreeBeyondSinglePrecision) {
    CollisionDetectionCL detector(adapter);
    ASSERT_TRUE(detector.Init());

    // The last pair of a long row is where a float estimate lands in the next one.
    PairFilter marked{{0, 0, 1}, std::vector<std::uint32_t>(4700)}, any{{1}, marked.indices};
    for (std::size_t k = 4600; k < 4700; ++k) marked.indices[k] = 1;
    std::vector<IndexPair> expected, swapped;
    for (std::uint32_t i = 4600; i < 4700; ++i)
        for (std::uint32_t j = 4600; j < i; ++j) expected.emplace_back(j, i), swapped.emplace_back(i, j);
    // There are 4700 * 4699 / 2 = 11,042,650 candidate pairs, so this limit leaves fewer than
    // three bytes for each.
    adapter.maxMemAllocSize = 30'000'001;
    EXPECT_EQ(detector.ComputeCollisionPairsNonCapsules(marked, any), expected);
    // The filters change places here, which must not alter the result. The two OpenCL paths put
    // the larger index first, unlike the call above.
    EXPECT_EQ(detector.ComputeCollisionPairsNonCapsules_OpenCLPairs(any, marked), swapped);
    EXPECT_EQ(detector.ComputeCollisionPairsNonCapsules_OpenCLCompaction(marked, any), swapped);

    std::vector<std::uint32_t> values(20'001), sums(values.size() + 1);
    std::iota(values.begin(), values.end(), 1);
    // The sums start with 0 and end with the total, 200,030,001, so there is one more of them than
    // there are values.
    std::partial_sum(values.begin(), values.end(), sums.begin() + 1);
    EXPECT_EQ(detector.ComputePrefixSum(values), sums);

    Scene scene;
    for (unsigned k = 0; k < 60; ++k) {
        ParticleDescription body = Body(k % 6 == 2 ? ParticleType_PBD_Particle : ParticleType(k % 6), {});
        body.collisionGroup = k % 5;
        scene.Add(body);
    }
    scene.AddRandomStrands(3, 1);
    // Given with the larger group first, to cover both orders.
    scene.solver.AddCollidingGroupPair(3, 1);
    CollisionDetection& cpu = scene.solver.GetCollisionDetection();
    EXPECT_EQ(ComputeCollisionPairs_OpenCL(cpu.GetObjects(), cpu.GetCollidingGroups(), detector),
              ComputeCollisionPairs(cpu.GetObjects(), cpu.GetCollidingGroups(), PairKind::Others));
}

TEST_F(Device, AKernelRegroupsCapsules) {
    Scene scene(adapter);
    // The axes pass each other at distance 1, less than the two radii together, so the capsules
    // are in contact.
    scene.AddCapsule({-1, 0, 0}, {1, 0, 0}, 1);
    scene.AddCapsule({0, 1, -1}, {0, 1, 1}, 1);
    EXPECT_THAT(scene.Detect(), SizeIs(1));
    const auto kernel = adapter.CreateKernel(
        "kernel void K(global Ruvo_ConstraintDescription* c) { c[get_global_id(0)].collisionGroup = get_global_id(0); "
        "}",
        "", true);
    scene.solver.UpdateCL(scene.solver.GetAll<ConstraintSet>(), kernel.get(), ConstraintInformation_CollisionGroup);
    scene.solver.RemoveCollidingGroupPair(0, 0);
    EXPECT_THAT(scene.Detect(), IsEmpty());
    // This is what proves the regrouping: a contact between groups 0 and 1 needs the second
    // capsule to have taken group 1 from the kernel.
    scene.solver.AddCollidingGroupPair(0, 1);
    EXPECT_THAT(scene.Detect(), SizeIs(1));
}

}  // namespace
}  // namespace Quorvel::Ruvo
