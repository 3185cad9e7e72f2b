/*
 * Finds which pairs of objects may collide, and where capsules touch, by running kernels on an
 * OpenCL device. Init must succeed first, since it creates the kernels that the other methods look
 * up. A method binds its inputs, may let one kernel share the buffers of another, runs them over
 * all items or in batches, and reads the results back. Arguments and buffers stay in the kernels
 * between these steps, so calls on one object must not overlap. A BufferScope frees the buffers
 * when the method ends, also by an exception.
 */
#include "Ruvo/solver/OpenCL/CollisionDetectionCL.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "Ruvo/solver/Collision/TriangularIndex.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"

namespace Quorvel::Ruvo {
namespace {

using std::uint32_t;
using std::uint64_t;

constexpr const char* Source =
#include "Kernels/CollisionTypes.cl.inc"
#include "Kernels/SegmentDistance.cl.inc"
// The kernels follow what they call.
#include "Kernels/CollisionDetection.cl.inc"
#include "Kernels/CollisionGrid.cl.inc"
#include "Kernels/CollisionPairs.cl.inc"
#include "Kernels/StreamCompaction.cl.inc"
    ;

/// In the order of `KernelId`.
constexpr const char* KernelNames[] = {"CollisionDetectionKernel",
                                       "BoundingBoxKernel",
                                       "CollisionPairsBBKernel",
                                       "ScanKernel",
                                       "CollisionPairsFilterKernel",
                                       "CollisionPairsCompactionKernel",
                                       "CollisionPairsKernel",
                                       "ClearGrid",
                                       "UpdateGrid",
                                       "ComputePairsFromGrid"};

// The arguments of the kernels.
struct BoxArg {
    // Each enumerator is the position of a kernel parameter, so a change of order here has to go
    // with the same change in the kernel.
    enum { Capsules, Boxes, Tolerance, Count };
};
struct ContactArg {
    enum { Capsules, Pairs, Contacts, PairCount, CapsuleCount, BatchSize };
};
struct PairsBBArg {
    enum { Capsules, Boxes, Results, Count };
};
struct FilterArg {
    // Serves both PairsFilter and Pairs. `Results` holds 32-bit values for the first and bytes for
    // the second, and `Pairs` is bound for the second alone.
    enum { Table1, Indices1, Table2, Indices2, ObjectCount, Results, BatchSize, PairCount, Pairs };
};
struct ScanArg {
    enum { Input, Output, Count, Scratch, InitialValue };
};
struct CompactionArg {
    enum { Results, ResultCount, Pairs, PairCount, Sums, Scratch };
};
struct ClearArg {
    enum { Counters, CellCount };
};
struct GridArg {
    // UpdateGrid and PairsFromGrid have the first four parameters in common, at the same
    // positions, so CollectGridPairs can share those buffers index by index.
    enum { Grid, Boxes, Counters, Slots, Count, Pairs, PairCapacity, PairCount, Capsules };
};

static_assert(sizeof(IndexPair) == sizeof(cl_uint2));

constexpr uint32_t ExpectedPairsPerCapsule = 10;
// Covers both methods that list pairs on the device: one needs 1 + 8 bytes for each pair of a
// batch, the other 4 + 8. With 1800 bytes available, a batch has at most 100 pairs.
constexpr uint64_t BytesPerListedPair = 18;
constexpr uint64_t MaxCompactionBatch = 20'000'000;

/// Runs a kernel that guards its range over `count` items. A steady group size spares some runtimes a compilation.
void Run(OpenCLKernel& kernel, uint64_t count, uint64_t offset = 0) {
    // Rounds up to whole groups: 100 items in groups of 64 become 128, and the kernel has to skip
    // the last 28. A multiple of 0 leaves the count as it is.
    const std::size_t group = kernel.GetPreferredWorkGroupSizeMultiple();
    kernel.Execute(group > 0 ? (count + group - 1) / group * group : count, group, offset);
}

/// Calls `function(first, count)` for consecutive batches that cover `total` items.
template <class Function>
void ForEachBatch(uint64_t total, uint64_t batchSize, Function&& function) {
    // 10 items in batches of 4 give (0, 4), (4, 4) and (8, 2). With a batch size of 0 the loop
    // would not end, which RequireBatch rules out.
    for (uint64_t first = 0; first < total; first += batchSize) function(first, std::min(batchSize, total - first));
}

uint64_t RequireBatch(uint64_t batchSize) {
    if (batchSize > 0) return batchSize;
    QV_LOG_ERROR("Not enough memory on OpenCL device");
    throw std::runtime_error("Not enough memory on OpenCL device");
}

/// Binds a buffer for as many of the wanted results as fit, and gives their number.
template <class T>
uint64_t RequestBatch(OpenCLKernel& kernel, unsigned index, uint64_t wanted) {
    const uint64_t granted = kernel.CreatePartialBufferRequest(index, wanted * sizeof(T)) / sizeof(T);
    kernel.SetArg(index);
    return RequireBatch(granted);
}

template <class T>
std::vector<T> Retrieve(const OpenCLKernel& kernel, unsigned index, uint64_t count) {
    std::vector<T> values(count);
    kernel.RetrieveArray(index, values);
    return values;
}

// Binds what both filter kernels read. The counts come from `first` alone, so both filters must
// cover the same number of objects.
void SetFilters(OpenCLKernel& kernel, const PairFilter& first, const PairFilter& second) {
    kernel.SetArray(FilterArg::Table1, first.table, true);
    kernel.SetArray(FilterArg::Indices1, first.indices, true);
    kernel.SetArray(FilterArg::Table2, second.table, true);
    kernel.SetArray(FilterArg::Indices2, second.indices, true);
    kernel.SetValue(FilterArg::ObjectCount, static_cast<uint32_t>(first.indices.size()));
    kernel.SetValue(FilterArg::PairCount, GetPairCount(first.indices.size()));
}

/// Appends the pairs, numbered from `first`, whose result is positive.
template <class Result>
void AppendDecoded(const std::vector<Result>& results, uint64_t first, std::vector<IndexPair>& pairs) {
    // A result's place gives its pair number: in a batch that starts at 1000, result 5 stands for
    // pair 1005.
    for (std::size_t k = 0; k < results.size(); ++k)
        if (results[k] > 0) pairs.push_back(DecodePair(first + k));
}

/// The values that a scan keeps in local memory: two for each work item, spread over the banks as the kernels' `Pad`
/// spreads them, with one more after every 16 and every 256.
constexpr std::size_t GetScanScratchCount(std::size_t items) {
    // For 256 items these are 512 values, 32 gaps for every 16 and 2 for every 256: 546. Below 8
    // items the gaps come to 0, as fewer than 16 values need none.
    return 2 * items + items / 8 + items / 128;
}

/// Gives a kernel that scans its local memory, and gives the size of its one work-group.
std::size_t PrepareScan(OpenCLKernel& kernel, unsigned scratchIndex) {
    const std::size_t items = std::bit_floor(kernel.GetMaxWorkGroupSize());
    kernel.SetLocalArg(scratchIndex, GetScanScratchCount(items) * sizeof(uint32_t));
    return items;
}

}  // namespace

// Frees the buffers of all kernels when a method ends, whichever way it is left. The owner must
// outlive it.
class CollisionDetectionCL::BufferScope : Noncopyable {
public:
    explicit BufferScope(CollisionDetectionCL& owner) : owner_(owner) {}
    ~BufferScope() { owner_.Clear(); }

private:
    CollisionDetectionCL& owner_;
};

// Gives false without touching the kernels when the adapter is not initialized. Otherwise an
// exception while they are made empties the list, so that it is not left with only some of them.
bool CollisionDetectionCL::Init() {
    if (!adapter_.IsInitialized()) return false;
    kernels_.clear();
    try {
        for (const char* name : KernelNames) {
            kernels_.push_back(kernels_.empty() ? adapter_.CreateKernel(Source, name, false)
                                                : adapter_.CreateKernel(*kernels_.front(), name));
        }
        return true;
    } catch (const std::exception&) {
        kernels_.clear();
        return false;
    }
}

void CollisionDetectionCL::Clear() {
    for (const auto& kernel : kernels_) kernel->ReleaseBuffers();
}

// Leaves the boxes on the device, two vectors for each capsule. Later kernels share them and the
// capsules, so this runs first and under the same BufferScope as they do.
void CollisionDetectionCL::ComputeBoundingBoxes(const std::vector<CapsuleCLData>& capsules, Real tolerance) {
    OpenCLKernel& kernel = Get(BoundingBoxes);
    kernel.SetArray(BoxArg::Capsules, capsules, true);
    kernel.AllocateArray<DeviceVector>(BoxArg::Boxes, 2 * capsules.size());
    kernel.SetValue(BoxArg::Tolerance, tolerance);
    kernel.SetValue(BoxArg::Count, static_cast<uint32_t>(capsules.size()));
    Run(kernel, capsules.size());
}

std::vector<IndexPair> CollisionDetectionCL::ComputeCollisionPairsCapsules_Grid(
    const std::vector<CapsuleCLData>& capsules, const Geometry::Box3f& box, Real maxRadius, Real maxLength,
    Real tolerance) {
    if (capsules.empty()) return {};
    const BufferScope scope(*this);
    const auto count = static_cast<uint32_t>(capsules.size());
    ComputeBoundingBoxes(capsules, tolerance);
    FillGrid(SpatialGrid::Compute(box, maxRadius, maxLength, tolerance, Get(BoundingBoxes).GetAvailableBufferMemory()),
             count);

    // They come in the order in which work items reached the counter.
    std::vector<IndexPair> pairs = CollectGridPairs(count);
    // Orders by `second`, then by `first`, so that timing no longer shows: (3, 1) comes before (0,
    // 2). The cast precedes the shift because a 32-bit value cannot be shifted by 32.
    std::ranges::sort(pairs, {}, [](const IndexPair& pair) { return uint64_t{pair.second} << 32 | pair.first; });
    return pairs;
}

void CollisionDetectionCL::FillGrid(const SpatialGrid& grid, uint32_t capsuleCount) {
    OpenCLKernel &update = Get(UpdateGrid), &clear = Get(ClearGrid);
    update.SetArray(GridArg::Grid, std::vector{grid}, true);
    update.ShareBuffer(GridArg::Boxes, Get(BoundingBoxes), BoxArg::Boxes);
    update.AllocateArray<uint32_t>(GridArg::Counters, grid.GetCellCount());
    update.AllocateArray<uint32_t>(GridArg::Slots, grid.GetSlotCount());
    update.SetValue(GridArg::Count, capsuleCount);
    clear.ShareBuffer(ClearArg::Counters, update, GridArg::Counters);
    clear.SetValue(ClearArg::CellCount, grid.GetCellCount());
    Run(clear, grid.GetCellCount());
    Run(update, capsuleCount);

    bool hasDropped = false;
    // A counter goes on past the limit while the capsules themselves are dropped. With a limit of
    // 32, a count of 32 is logged but has lost nothing, and 33 means that one was dropped.
    for (const uint32_t count : Retrieve<uint32_t>(update, GridArg::Counters, grid.GetCellCount())) {
        if (count >= grid.maxCellCount) QV_LOG_VERBOSE("Maximum grid cell count exceeded");
        hasDropped |= count > grid.maxCellCount;
    }
    if (!hasDropped) return;

    // Which capsules were dropped depended on timing. One work item drops the same ones in every run.
    Run(clear, grid.GetCellCount());
    update.Execute(1, 0, 0);
}

std::vector<IndexPair> CollisionDetectionCL::CollectGridPairs(uint32_t capsuleCount) {
    OpenCLKernel& kernel = Get(PairsFromGrid);
    for (const unsigned index : {GridArg::Grid, GridArg::Boxes, GridArg::Counters, GridArg::Slots})
        kernel.ShareBuffer(index, Get(UpdateGrid), index);
    kernel.ShareBuffer(GridArg::Capsules, Get(BoundingBoxes), BoxArg::Capsules);
    kernel.SetValue(GridArg::Count, capsuleCount);

    uint32_t capacity = ExpectedPairsPerCapsule * capsuleCount;
    // Runs the kernel from a counter of 0 with room for `capacity` pairs, and gives the number
    // found, which may be larger. It reads `capacity` by reference, so a second call allocates the
    // new size.
    const auto countPairs = [&] {
        kernel.AllocateArray<IndexPair>(GridArg::Pairs, capacity);
        kernel.SetValue(GridArg::PairCapacity, capacity);
        kernel.SetArray(GridArg::PairCount, std::vector<uint32_t>(1), false);
        Run(kernel, capsuleCount);
        return Retrieve<uint32_t>(kernel, GridArg::PairCount, 1).front();
    };
    uint32_t count = countPairs();
    // 100 capsules start with room for 1000 pairs. If 1500 are found, the whole kernel runs again
    // with room for 1500, as the buffer could not hold the last 500.
    if (count > capacity) {
        QV_LOG_VERBOSE("Number of detected collision pairs {0} exceeds size of allocated buffer {1}, resizing", count,
                       capacity);
        capacity = count;
        count = countPairs();
    }
    if (count > capacity) {
        QV_LOG_VERBOSE(
            "Number of detected collision pairs {0} exceeds size of allocated buffer {1}; {2} pairs not accounted for",
            count, capacity, count - capacity);
    }
    return Retrieve<IndexPair>(kernel, GridArg::Pairs, std::min(count, capacity));
}

// Tests each pair of boxes without a grid, with one byte for each pair and no batches, so all
// results must fit on the device at once. The pairs come out in the order of their numbers.
std::vector<IndexPair> CollisionDetectionCL::ComputeCollisionPairsCapsules(const std::vector<CapsuleCLData>& capsules,
                                                                           Real tolerance) {
    const uint64_t pairCount = GetPairCount(capsules.size());
    if (pairCount == 0) return {};
    const BufferScope scope(*this);
    ComputeBoundingBoxes(capsules, tolerance);
    OpenCLKernel& kernel = Get(PairsBB);
    kernel.ShareBuffer(PairsBBArg::Capsules, Get(BoundingBoxes), BoxArg::Capsules);
    kernel.ShareBuffer(PairsBBArg::Boxes, Get(BoundingBoxes), BoxArg::Boxes);
    kernel.AllocateArray<cl_char>(PairsBBArg::Results, pairCount);
    kernel.SetValue(PairsBBArg::Count, static_cast<uint32_t>(capsules.size()));
    kernel.Execute(pairCount, 0, 0);

    std::vector<IndexPair> pairs;
    AppendDecoded(Retrieve<cl_char>(kernel, PairsBBArg::Results, pairCount), 0, pairs);
    return pairs;
}

// Measures the listed pairs in batches and keeps those within `threshold`. `contacts[k]` belongs
// to `pairs[pairNumbers[k]]`, and both outputs follow the order of `pairs`. Their earlier contents
// are lost even when there are no pairs.
void CollisionDetectionCL::DoCollisionDetection(const std::vector<CapsuleCLData>& capsules,
                                                const std::vector<IndexPair>& pairs, std::vector<uint32_t>& pairNumbers,
                                                std::vector<ContactCLData>& contacts, Real threshold) {
    pairNumbers.clear();
    contacts.clear();
    if (pairs.empty()) return;
    const BufferScope scope(*this);
    OpenCLKernel& kernel = Get(Contacts);
    kernel.SetArray(ContactArg::Capsules, capsules, true);
    kernel.SetArray(ContactArg::Pairs, pairs, true);
    const uint64_t batchSize = RequestBatch<ContactCLData>(kernel, ContactArg::Contacts, pairs.size());
    kernel.SetValue<uint64_t>(ContactArg::PairCount, pairs.size());
    kernel.SetValue(ContactArg::CapsuleCount, static_cast<uint32_t>(capsules.size()));
    kernel.SetValue(ContactArg::BatchSize, batchSize);

    ForEachBatch(pairs.size(), batchSize, [&](uint64_t first, uint64_t count) {
        // The offset makes a work item's global number the number of its pair, while the results
        // are read from the start of the buffer in each batch.
        Run(kernel, count, first);
        const auto results = Retrieve<ContactCLData>(kernel, ContactArg::Contacts, count);
        for (uint64_t k = 0; k < count; ++k) {
            // Written as a negation so that a NaN distance is dropped too. A distance equal to the
            // threshold is kept.
            if (!(results[k].distance <= threshold)) continue;
            pairNumbers.push_back(static_cast<uint32_t>(first + k));
            contacts.push_back(results[k]);
        }
    });
}

// Filters all pairs on the device and decodes the passing ones on the host. One 32-bit result
// comes back for each pair, so the transfer grows with all pairs, not with those that pass.
std::vector<IndexPair> CollisionDetectionCL::ComputeCollisionPairsNonCapsules(const PairFilter& first,
                                                                              const PairFilter& second) {
    const uint64_t pairCount = GetPairCount(first.indices.size());
    if (pairCount == 0) return {};
    const BufferScope scope(*this);
    OpenCLKernel& kernel = Get(PairsFilter);
    SetFilters(kernel, first, second);
    const uint64_t batchSize = RequestBatch<uint32_t>(kernel, FilterArg::Results, pairCount);
    kernel.SetValue(FilterArg::BatchSize, batchSize);

    std::vector<IndexPair> pairs;
    ForEachBatch(pairCount, batchSize, [&](uint64_t offset, uint64_t count) {
        Run(kernel, count, offset);
        AppendDecoded(Retrieve<uint32_t>(kernel, FilterArg::Results, count), offset, pairs);
    });
    return pairs;
}

// Like ComputeCollisionPairsNonCapsules, but the device writes the pairs as well, so nothing is
// decoded here. In exchange, 9 bytes are read back for each pair of a batch.
std::vector<IndexPair> CollisionDetectionCL::ComputeCollisionPairsNonCapsules_OpenCLPairs(const PairFilter& first,
                                                                                          const PairFilter& second) {
    const uint64_t pairCount = GetPairCount(first.indices.size());
    if (pairCount == 0) return {};
    const BufferScope scope(*this);
    OpenCLKernel& kernel = Get(Pairs);
    SetFilters(kernel, first, second);
    const uint64_t batchSize =
        RequireBatch(std::min(pairCount, kernel.GetAvailableBufferMemory() / BytesPerListedPair));
    kernel.AllocateArray<cl_char>(FilterArg::Results, batchSize);
    kernel.AllocateArray<IndexPair>(FilterArg::Pairs, batchSize);
    kernel.SetValue(FilterArg::BatchSize, batchSize);

    std::vector<IndexPair> pairs;
    ForEachBatch(pairCount, batchSize, [&](uint64_t offset, uint64_t count) {
        Run(kernel, count, offset);
        const auto results = Retrieve<cl_char>(kernel, FilterArg::Results, count);
        const auto listed = Retrieve<IndexPair>(kernel, FilterArg::Pairs, count);
        for (uint64_t k = 0; k < count; ++k)
            if (results[k] > 0) pairs.push_back(listed[k]);
    });
    return pairs;
}

// Runs two kernels for each batch: the filter marks the pairs, and the compaction packs the
// passing ones at the front, so that only these are read back. The filter has to run first, since
// the compaction reads its results in place.
std::vector<IndexPair> CollisionDetectionCL::ComputeCollisionPairsNonCapsules_OpenCLCompaction(
    const PairFilter& first, const PairFilter& second) {
    const uint64_t pairCount = GetPairCount(first.indices.size());
    if (pairCount == 0) return {};
    const BufferScope scope(*this);
    OpenCLKernel &filter = Get(PairsFilter), &compaction = Get(PairsCompaction);
    SetFilters(filter, first, second);
    // With ample memory, 45 million pairs run as batches of 20, 20 and 5 million.
    const uint64_t batchSize =
        RequireBatch(std::min({pairCount, MaxCompactionBatch, filter.GetAvailableBufferMemory() / BytesPerListedPair}));
    filter.AllocateArray<uint32_t>(FilterArg::Results, batchSize);
    filter.SetValue(FilterArg::BatchSize, batchSize);
    const std::size_t items = PrepareScan(compaction, CompactionArg::Scratch);
    compaction.ShareBuffer(CompactionArg::Results, filter, FilterArg::Results);
    compaction.AllocateArray<IndexPair>(CompactionArg::Pairs, batchSize);
    compaction.AllocateArray<uint32_t>(CompactionArg::PairCount, 1);
    compaction.AllocateArray<uint32_t>(CompactionArg::Sums, 2 * items);

    std::vector<IndexPair> pairs;
    ForEachBatch(pairCount, batchSize, [&](uint64_t offset, uint64_t count) {
        Run(filter, count, offset);
        compaction.SetValue(CompactionArg::ResultCount, count);
        compaction.Execute(items, items, offset);
        const uint32_t passed = Retrieve<uint32_t>(compaction, CompactionArg::PairCount, 1).front();
        std::ranges::copy(Retrieve<IndexPair>(compaction, CompactionArg::Pairs, passed), std::back_inserter(pairs));
    });
    return pairs;
}

// The output has one value more than the input, so three values give four, and an empty input
// gives {0} without using the device.
std::vector<uint32_t> CollisionDetectionCL::ComputePrefixSum(const std::vector<uint32_t>& values) {
    if (values.empty()) return {0};
    const BufferScope scope(*this);
    OpenCLKernel& kernel = Get(Scan);
    const std::size_t items = PrepareScan(kernel, ScanArg::Scratch);
    kernel.SetArray(ScanArg::Input, values, true);
    kernel.AllocateArray<uint32_t>(ScanArg::Output, values.size() + 1);
    kernel.SetValue<uint64_t>(ScanArg::Count, values.size());
    kernel.SetValue<uint32_t>(ScanArg::InitialValue, 0);
    kernel.Execute(items, items, 0);
    return Retrieve<uint32_t>(kernel, ScanArg::Output, values.size() + 1);
}

}  // namespace Quorvel::Ruvo
