// Prefix sums within one work-group, whose size must be a power of two.
// After Harris, Sengupta and Owens, "Parallel Prefix Sum (Scan) with CUDA", GPU Gems 3.

#define WARP_SHIFT 4
#define GRP_SHIFT 8

/// Spreads the indices of local memory over its banks.
uint Pad(uint index) {
    return index + (index >> WARP_SHIFT) + (index >> GRP_SHIFT);
}

/// Writes the exclusive prefix sums of up to twice the local size of values, each plus `outputOffset`, and gives the
/// sum of them all. `temp` must hold Pad(2 * local size) values.
uint LocalScan(global const uint* input, global uint* output, ulong size, local uint* temp, uint outputOffset) {
    const uint item = get_local_id(0), items = get_local_size(0), last = Pad(2 * items - 1);
    temp[Pad(item)] = item < size ? input[item] : 0;
    temp[Pad(item + items)] = item + items < size ? input[item + items] : 0;

    for (uint stride = 1; stride <= items; stride *= 2) {
        barrier(CLK_LOCAL_MEM_FENCE);
        const uint right = 2 * stride * (item + 1) - 1;
        if (item < items / stride) temp[Pad(right)] += temp[Pad(right - stride)];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const uint total = temp[last];
    barrier(CLK_LOCAL_MEM_FENCE);
    if (item == 0) temp[last] = 0;

    for (uint stride = items; stride >= 1; stride /= 2) {
        barrier(CLK_LOCAL_MEM_FENCE);
        const uint right = 2 * stride * (item + 1) - 1;
        if (item < items / stride) {
            const uint left = temp[Pad(right - stride)];
            temp[Pad(right - stride)] = temp[Pad(right)];
            temp[Pad(right)] += left;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (item < size) output[item] = temp[Pad(item)] + outputOffset;
    if (item + items < size) output[item + items] = temp[Pad(item + items)] + outputOffset;
    barrier(CLK_LOCAL_MEM_FENCE);
    return total;
}

/// The output has one more entry than the input, for the total.
kernel void ScanKernel(global const uint* inputArray, global uint* outputArray, ulong arraySize, local uint* temp,
                       uint initialValue) {
    if (get_group_id(0) != 0) return;
    uint total = initialValue;
    for (ulong first = 0; first < arraySize; first += 2 * get_local_size(0)) {
        total += LocalScan(inputArray + first, outputArray + first, arraySize - first, temp, total);
    }
    if (get_local_id(0) == 0) outputArray[arraySize] = total;
}

/// Lists the pairs whose filter result is 1. The global offset is the number of the first pair.
kernel void CollisionPairsCompactionKernel(global const uint* filterResult, ulong filterResultCount,
                                           global uint2* pairsResult, global uint* pairsResultCount,
                                           global uint* scanOutput, local uint* temp) {
    const uint items = get_local_size(0);
    uint total = 0;
    for (ulong first = 0; first < filterResultCount; first += 2 * items) {
        total += LocalScan(filterResult + first, scanOutput, filterResultCount - first, temp, total);

        // Each item reads only the two sums that it wrote itself.
        for (uint k = get_local_id(0); k < 2 * items; k += items) {
            if (first + k < filterResultCount && filterResult[first + k]) {
                pairsResult[scanOutput[k]] = DecodePair(get_global_offset(0) + first + k);
            }
        }
    }
    if (get_local_id(0) == 0) *pairsResultCount = total;
}
