// Kernels with one work item for each pair of objects. Pair (i, j) with i > j has the number i (i - 1) / 2 + j.

ulong GetPairCount(ulong objectCount) {
    return objectCount * (objectCount - 1) / 2;
}

/// The larger index comes first.
uint2 DecodePair(ulong number) {
    // Single precision is off by a row from a few thousand objects on.
    ulong i = (ulong)((sqrt(8.0f * number + 1) + 1) / 2);
    while (GetPairCount(i) > number) --i;
    while (GetPairCount(i + 1) <= number) ++i;
    return (uint2)((uint)i, (uint)(number - GetPairCount(i)));
}

/// Writes 1 for capsules that may touch, 0 for the rest, and -1 beyond the last pair.
kernel void CollisionPairsBBKernel(global const CollisionObjectCapsuleStruct* capsules,
                                   global const Vector3r* boundingBoxes, global char* results, uint capsuleCount) {
    const size_t g = get_global_id(0);
    const uint2 pair = DecodePair(g);
    results[g] = pair.x < capsuleCount ? MayTouch(capsules, boundingBoxes, pair.x, pair.y) : -1;
}

/// Looks up the rows of two objects in a lower-triangular table.
bool Passes(global const char* table, global const uint* rows, uint2 pair) {
    const ulong high = max(rows[pair.x], rows[pair.y]), low = min(rows[pair.x], rows[pair.y]);
    return table[high * (high + 1) / 2 + low] != 0;
}

// These two run in batches: the global offset is the number of the batch's first pair.

kernel void CollisionPairsFilterKernel(global const char* filter1Table, global const uint* filter1Index,
                                       global const char* filter2Table, global const uint* filter2Index,
                                       uint objectCount, global uint* results, ulong resultCount, ulong pairsCount) {
    const size_t g = get_global_id(0), slot = g - get_global_offset(0);
    if (g >= pairsCount || slot >= resultCount) return;
    const uint2 pair = DecodePair(g);
    results[slot] =
        pair.x < objectCount && Passes(filter1Table, filter1Index, pair) && Passes(filter2Table, filter2Index, pair);
}

kernel void CollisionPairsKernel(global const char* filter1Table, global const uint* filter1Index,
                                 global const char* filter2Table, global const uint* filter2Index, uint objectCount,
                                 global char* results, ulong resultCount, ulong pairsCount, global uint2* pairsResult) {
    const size_t g = get_global_id(0), slot = g - get_global_offset(0);
    if (g >= pairsCount || slot >= resultCount) return;
    const uint2 pair = DecodePair(g);
    results[slot] =
        pair.x < objectCount && Passes(filter1Table, filter1Index, pair) && Passes(filter2Table, filter2Index, pair);
    if (results[slot]) pairsResult[slot] = pair;
}
