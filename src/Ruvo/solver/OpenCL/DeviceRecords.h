#pragma once

// The records of Kernels/CollisionTypes.cl, as the host sees them.

#include <array>
#include <cstdint>

#include "Geometry/Native/Box.h"
#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// On the device, a vector of three takes the room of four.
struct alignas(16) DeviceVector {
    Vector3r value;
};

struct CapsuleCLData {
    DeviceVector position[2];
    std::array<GlobalId, 2> particleIds;
    Real radius;
};

struct ContactCLData {
    DeviceVector contactPoint1;
    DeviceVector contactPoint2;
    DeviceVector normal;  ///< From the second capsule towards the first; zero when their axes meet.
    Real distance;
};

struct SpatialGrid {
    std::array<std::uint32_t, 4> size{};  ///< Cells on each of the three axes.
    DeviceVector cellSize;
    DeviceVector origin;
    std::uint32_t maxCellCount = 0;        ///< Slots in each cell.
    std::array<std::uint32_t, 3> reach{};  ///< How many cells to either side may hold a capsule's neighbours.

    /// A grid over a box, with cells about as large as the capsules, whose slots take at most `maxBytes` if they can.
    static SpatialGrid Compute(const Geometry::Box3f& box, Real maxRadius, Real maxLength, Real tolerance,
                               std::uint64_t maxBytes);

    std::uint32_t GetCellCount() const { return size[0] * size[1] * size[2]; }
    std::uint64_t GetSlotCount() const { return std::uint64_t{GetCellCount()} * maxCellCount; }
};

static_assert(sizeof(CapsuleCLData) == 48 && sizeof(ContactCLData) == 64 && sizeof(SpatialGrid) == 64);

}  // namespace Quorvel::Ruvo
