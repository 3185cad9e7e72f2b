#pragma once

// Checked ranges, copies, resizes and checks of values for the arrays of a hair.

#include <algorithm>
#include <cstdint>
#include <span>

#include "NativeTools/ParallelFor.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/SharedArray.h"
#include "Plumara/Private/Hair/StrandLayout.h"

namespace Quorvel::Plumara {

/// Below this many elements a light loop is quicker on the calling thread.
inline constexpr int MinimumParallelCount = 4096;

/// True when an array of `size` elements holds the range. An empty range lies inside any.
constexpr bool IsRangeInside(std::int64_t first, int count, size_t size) {
    return count == 0 || (first >= 0 && count > 0 && static_cast<size_t>(first + count) <= size);
}

/// True when the range could lie in some array.
constexpr bool IsWellFormedRange(int first, int count) {
    return IsRangeInside(first, count, std::numeric_limits<int>::max());
}

/// Whether every value is finite: neither infinite nor NaN.
bool AreFinite(std::span<const float> values);

/// Calls a light `function(index)` for [0, count), in parallel when that pays.
template <class Function>
void ForEachElement(int count, Function&& function) {
    ParallelForEach(0, count, function, count >= MinimumParallelCount);
}

template <class T>
void CopyElements(const T* source, size_t count, T* target) {
    if (count > 0 && source != target) Core::BulkMemory::Copy(target, source, count * sizeof(T));
}

template <class T>
void FillElements(T* target, size_t count, const std::type_identity_t<T>& value) {
    if (count > 0) Core::BulkMemory::Fill(target, count, &value, sizeof(T));
}

/// Copies a range out of an array or a span; false when it is not all there.
template <class Container, class T>
bool ReadRange(const Container& array, std::int64_t first, int count, T* result) {
    if (!IsRangeInside(first, count, array.size())) return false;
    if (count > 0) CopyElements<T>(array.data() + first, count, result);
    return true;
}

/// Copies values into a range of an array; false when it is not all there.
template <class T>
bool WriteRange(SharedArray<T>& array, std::int64_t first, int count, const T* values) {
    if (!IsRangeInside(first, count, array.Read().size())) return false;
    if (count > 0) CopyElements(values, count, array.Write().data() + first);
    return true;
}

/// Reads a range of a component that is off, all of whose elements count as `value`.
template <class T>
bool ReadDefaults(int first, int count, T* result, const std::type_identity_t<T>& value) {
    if (!IsWellFormedRange(first, count)) return false;
    FillElements(result, count, value);
    return true;
}

/// A strand's part of a per-vertex array; empty when that is not all there, as while a hair is being built.
template <class T>
Span<T> SliceOrEmpty(Span<T> vertexValues, const StrandTopology& topology) {
    const auto [first, count] = topology;
    return count > 0 && IsRangeInside(first, count, vertexValues.size()) ? vertexValues.subspan(first, count)
                                                                         : Span<T>();
}

/// Resizes an array and leaves new elements to the caller. Of a shared array only the part that stays is copied.
template <class T>
void ResizeUninitialized(SharedArray<T>& array, size_t count) {
    const Core::Array<T>& old = array.Read();
    if (count == old.size()) return;
    if (count > 0 && !array.IsShared()) return array.Write().ResizeUninitialized(count);

    auto resized = Core::Array<T>::Uninitialized(count);
    CopyElements(old.data(), std::min(count, old.size()), resized.data());
    array.Replace(std::move(resized));
}

template <class T>
void Resize(SharedArray<T>& array, size_t count, const std::type_identity_t<T>& value = T()) {
    const size_t oldCount = array.Read().size();
    ResizeUninitialized(array, count);
    if (count > oldCount) FillElements(array.Write().data() + oldCount, count - oldCount, value);
}

/// An array of channels that lie back to back, with another number of elements in each. Every channel keeps its leading
/// values, as far as the array holds them, and is padded with the default.
template <class T>
Core::Array<T> ResizeInterlacedArray(const Core::Array<T>& array, const T& defaultValue, size_t oldElementCount,
                                     size_t newElementCount, size_t channelCount) {
    auto resized = Core::Array<T>::Uninitialized(channelCount * newElementCount);
    for (size_t channel = 0; channel < channelCount; ++channel) {
        const size_t oldStart = std::min(channel * oldElementCount, array.size());
        const size_t keptCount = std::min({oldElementCount, newElementCount, array.size() - oldStart});
        T* const block = resized.data() + channel * newElementCount;
        CopyElements(array.data() + oldStart, keptCount, block);
        FillElements(block + keptCount, newElementCount - keptCount, defaultValue);
    }
    return resized;
}

}  // namespace Quorvel::Plumara
