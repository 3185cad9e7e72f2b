#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Core/BulkMemory.h"

namespace Quorvel::Core {

/// A vector of plain records for arrays of hundreds of megabytes: it copies and fills on all threads, and can grow
/// without touching the new elements. Its interface is the part of `std::vector`'s that such arrays need.
template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Array() = default;
    explicit Array(size_t count, const T& value = T()) { resize(count, value); }
    template <std::contiguous_iterator Iterator>
    Array(Iterator first, Iterator last) {
        assign(first, last);
    }
    Array(std::initializer_list<T> values) : Array(values.begin(), values.end()) {}
    Array(const Array& other) : Array(other.begin(), other.end()) {}
    Array(Array&& other) noexcept { swap(other); }
    ~Array() { BulkMemory::Free(data_); }

    Array& operator=(Array other) noexcept {
        swap(other);
        return *this;
    }

    /// An array whose elements the caller is about to write, every one of them.
    static Array Uninitialized(size_t count) {
        Array array;
        array.ResizeUninitialized(count);
        return array;
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    T* data() { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    T& front() { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    T& operator[](size_t index) { return data_[index]; }

    const T* data() const { return data_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[size_ - 1]; }
    const T& operator[](size_t index) const { return data_[index]; }

    void reserve(size_t count) {
        if (count <= capacity_) return;
        T* const grown = static_cast<T*>(BulkMemory::Allocate(count, sizeof(T)));
        BulkMemory::Copy(grown, data_, size_ * sizeof(T));
        BulkMemory::Free(std::exchange(data_, grown));
        capacity_ = count;
    }

    /// Resizes and leaves any new elements for the caller to write.
    void ResizeUninitialized(size_t count) {
        if (count > capacity_) reserve(std::max(count, size_ + size_ / 2));
        size_ = count;
    }

    void resize(size_t count, T value = T()) {
        const size_t oldSize = size_;
        ResizeUninitialized(count);
        if (count > oldSize) BulkMemory::Fill(data_ + oldSize, count - oldSize, &value, sizeof(T));
    }

    void assign(size_t count, T value) {
        clear();
        resize(count, value);
    }

    /// Replaces the elements by those of a range that lies outside this array.
    template <std::contiguous_iterator Iterator>
    void assign(Iterator first, Iterator last) {
        clear();
        insert(end(), first, last);
    }

    /// Inserts a range that lies outside this array.
    template <std::contiguous_iterator Iterator>
    T* insert(const T* position, Iterator first, Iterator last) {
        static_assert(std::is_same_v<std::iter_value_t<Iterator>, T>);
        const size_t count = last - first;
        T* const gap = OpenGap(position, count);
        BulkMemory::Copy(gap, std::to_address(first), count * sizeof(T));
        return gap;
    }

    T* insert(const T* position, size_t count, T value) {
        T* const gap = OpenGap(position, count);
        BulkMemory::Fill(gap, count, &value, sizeof(T));
        return gap;
    }

    T* erase(T* first, T* last) {
        if (first != last) size_ = std::copy(last, end(), first) - data_;
        return first;
    }

    void push_back(T value) {
        ResizeUninitialized(size_ + 1);
        back() = value;
    }

    void pop_back() { --size_; }
    void clear() { size_ = 0; }

    void swap(Array& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    friend bool operator==(const Array& a, const Array& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* OpenGap(const T* position, size_t count) {
        const size_t index = position - data_;
        ResizeUninitialized(size_ + count);
        if (count > 0) std::copy_backward(data_ + index, end() - count, end());
        return data_ + index;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace Quorvel::Core
