#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Ruvo/solver/OpenCL/DeviceRecords.h"

namespace Quorvel::Ruvo {

class OpenCLAdapter;
class OpenCLKernel;

using IndexPair = std::pair<std::uint32_t, std::uint32_t>;

/// Tells which pairs of objects pass.
struct PairFilter {
    std::vector<char> table;             ///< Lower-triangular; not 0 where two rows pass.
    std::vector<std::uint32_t> indices;  ///< The row of each object.
};

/// Collision detection on an OpenCL device. It keeps no buffers between calls, and works in batches where the device's
/// memory is short. Pairs come sorted by their larger index, then by their smaller one.
class CollisionDetectionCL {
public:
    explicit CollisionDetectionCL(const OpenCLAdapter& adapter) : adapter_(adapter) {}

    /// Compiles the kernels. After false, nothing else may be called.
    bool Init();

    /// The capsules whose boxes overlap and that share no particle, the smaller index first. `box` must hold all their
    /// ends. A capsule that finds its cell of the grid full misses its neighbours of higher index.
    std::vector<IndexPair> ComputeCollisionPairsCapsules_Grid(const std::vector<CapsuleCLData>& capsules,
                                                              const Geometry::Box3f& box, Real maxRadius,
                                                              Real maxLength, Real tolerance);

    /// The same by testing all pairs.
    std::vector<IndexPair> ComputeCollisionPairsCapsules(const std::vector<CapsuleCLData>& capsules, Real tolerance);

    /// The contacts of the pairs that are at most `threshold` apart, each with the number of its pair.
    void DoCollisionDetection(const std::vector<CapsuleCLData>& capsules, const std::vector<IndexPair>& pairs,
                              std::vector<std::uint32_t>& pairNumbers, std::vector<ContactCLData>& contacts,
                              Real threshold);

    /// The pairs that pass both filters, the smaller index first.
    std::vector<IndexPair> ComputeCollisionPairsNonCapsules(const PairFilter& first, const PairFilter& second);

    // The same with the larger index first, decoded, or decoded and also compacted, on the device.
    std::vector<IndexPair> ComputeCollisionPairsNonCapsules_OpenCLPairs(const PairFilter& first,
                                                                        const PairFilter& second);
    std::vector<IndexPair> ComputeCollisionPairsNonCapsules_OpenCLCompaction(const PairFilter& first,
                                                                             const PairFilter& second);

    /// The exclusive prefix sums, and then the total.
    std::vector<std::uint32_t> ComputePrefixSum(const std::vector<std::uint32_t>& values);

private:
    /// Releases the buffers of all kernels when it goes.
    class BufferScope;

    void Clear();
    void ComputeBoundingBoxes(const std::vector<CapsuleCLData>& capsules, Real tolerance);
    void FillGrid(const SpatialGrid& grid, std::uint32_t capsuleCount);
    std::vector<IndexPair> CollectGridPairs(std::uint32_t capsuleCount);

    enum KernelId {
        Contacts,
        BoundingBoxes,
        PairsBB,
        Scan,
        PairsFilter,
        PairsCompaction,
        Pairs,
        ClearGrid,
        UpdateGrid,
        PairsFromGrid
    };

    OpenCLKernel& Get(KernelId id) { return *kernels_[id]; }

    const OpenCLAdapter& adapter_;
    std::vector<std::shared_ptr<OpenCLKernel>> kernels_;  ///< By id.
};

}  // namespace Quorvel::Ruvo
