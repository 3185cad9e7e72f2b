// A uniform grid that holds each capsule in the cell of its centre.

uint3 GetCell(global const SpatialGrid* grid, global const Vector3r* boxes, uint object) {
    const Vector3r centre = (boxes[2 * object] + boxes[2 * object + 1]) / 2;
    return min(convert_uint3_sat((centre - grid->origin) / grid->cellSize), grid->size - 1);
}

uint GetCellIndex(global const SpatialGrid* grid, uint3 cell) {
    return (cell.x * grid->size.y + cell.y) * grid->size.z + cell.z;
}

kernel void ClearGrid(global uint* gridCellCounts, uint gridSize) {
    if (get_global_id(0) < gridSize) gridCellCounts[get_global_id(0)] = 0;
}

/// A full cell drops an object, but counts it. Run on one work item, it takes the objects in order.
kernel void UpdateGrid(global const SpatialGrid* grid, global const Vector3r* boundingBoxes,
                       global uint* gridCellCounts, global uint* gridCellParticles, uint particleCount) {
    for (size_t g = get_global_id(0); g < particleCount; g += get_global_size(0)) {
        const uint cell = GetCellIndex(grid, GetCell(grid, boundingBoxes, g));
        const uint slot = atomic_inc(gridCellCounts + cell);
        if (slot < grid->maxCellCount) gridCellParticles[(ulong)cell * grid->maxCellCount + slot] = g;
    }
}

/// Pairs each capsule with those of lower index that it may touch. The counter goes on beyond the buffer.
kernel void ComputePairsFromGrid(global const SpatialGrid* grid, global const Vector3r* boundingBoxes,
                                 global const uint* gridCellCounts, global const uint* gridCellParticles,
                                 uint particleCount, global uint2* collisionPairs, uint collisionPairsBufferCount,
                                 global uint* pairsCount, global const CollisionObjectCapsuleStruct* capsules) {
    const uint g = get_global_id(0);
    if (g >= particleCount) return;
    const uint3 home = GetCell(grid, boundingBoxes, g), reach = vload3(0, grid->reach);
    const uint3 first = sub_sat(home, reach), last = min(home + reach, grid->size - 1);

    for (uint x = first.x; x <= last.x; ++x)
        for (uint y = first.y; y <= last.y; ++y)
            for (uint z = first.z; z <= last.z; ++z) {
                const uint cell = GetCellIndex(grid, (uint3)(x, y, z));
                const uint count = min(gridCellCounts[cell], grid->maxCellCount);
                for (uint slot = 0; slot < count; ++slot) {
                    const uint other = gridCellParticles[(ulong)cell * grid->maxCellCount + slot];
                    if (other >= g || !MayTouch(capsules, boundingBoxes, other, g)) continue;
                    const uint pair = atomic_inc(pairsCount);
                    if (pair < collisionPairsBufferCount) collisionPairs[pair] = (uint2)(other, g);
                }
            }
}
