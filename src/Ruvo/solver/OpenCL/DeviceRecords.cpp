/*
 * Sizes a uniform grid over the capsules' box, coarsening it until slots and counters fit the
 * given bytes or one cell per axis is left.
 */
#include "Ruvo/solver/OpenCL/DeviceRecords.h"

#include <algorithm>

namespace Quorvel::Ruvo {
namespace {

constexpr Real MinCellSize = 1e-6f;
constexpr std::uint32_t MaxCellsPerAxis = 100;
constexpr std::uint32_t MaxSlotsPerCell = 1000;

/// The whole part of `size / step`, plus 1; at most `limit`, which is also what a division by zero gives.
std::uint32_t CountSteps(Real size, Real step, std::uint32_t limit) {
    const Real steps = std::abs(size / step);
    return steps < static_cast<Real>(limit) ? static_cast<std::uint32_t>(steps) + 1 : limit;
}

}  // namespace

SpatialGrid SpatialGrid::Compute(const Geometry::Box3f& box, Real maxRadius, Real maxLength, Real tolerance,
                                 std::uint64_t maxBytes) {
    const Real base = std::max({MinCellSize, tolerance, maxRadius, maxLength});
    const Real maxCentreDistance = maxLength + 2 * std::max(maxRadius + tolerance, Real(0));
    const Vector3r extent = box.dim();

    SpatialGrid grid;
    grid.origin.value = box.pmin();
    // The limit falls by about a quarter a round: 100, 75, 56 and so on. Rounding the step up
    // takes 2 to 1, where the loop ends even if the grid is still too large.
    for (std::uint32_t maxCells = MaxCellsPerAxis;; maxCells -= (maxCells + 3) / 4) {
        std::uint32_t capacity = 1;
        for (int k = 0; k < 3; ++k) {
            grid.size[k] = CountSteps(extent[k], base, maxCells);
            // A flat axis gets one cell of the base size instead of zero, so the slot count below
            // still allows for the capsules' size.
            const Real cellSize = extent[k] > 0 ? extent[k] / static_cast<Real>(grid.size[k]) : base;
            grid.cellSize.value[k] = cellSize;
            grid.reach[k] = CountSteps(maxCentreDistance, cellSize, grid.size[k]);
            // Each factor stops at 1001, so the product, at most 1001 cubed, still fits 32 bits.
            capacity *= CountSteps(cellSize, std::max(tolerance, maxRadius), MaxSlotsPerCell + 1);
        }
        grid.maxCellCount = capacity <= MaxSlotsPerCell ? capacity + 1 : MaxSlotsPerCell;

        // Each cell also has its counter.
        const std::uint64_t bytes = (grid.GetSlotCount() + grid.GetCellCount()) * sizeof(std::uint32_t);
        if (bytes <= maxBytes || maxCells == 1) return grid;
    }
}

}  // namespace Quorvel::Ruvo
