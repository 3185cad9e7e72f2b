#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

#include "NativeTools/Assert.h"

namespace Quorvel {
namespace Detail {

template <class Container>
using ContainerElement = std::remove_pointer_t<decltype(std::declval<Container&>().data())>;

/// True when `To` is `From`, or `From` made constant.
template <class From, class To>
concept ViewableAs = std::is_same_v<From, To> || std::is_same_v<const From, To>;

}  // namespace Detail

/// A view of a contiguous array that it does not own. `Span<const T>` is read-only.
/// A failed check is recorded as an assertion and thrown as `std::out_of_range`.
template <class T>
class Span {
public:
    using element_type = T;
    using value_type = std::remove_cv_t<T>;
    using size_type = int;
    using iterator = T*;
    using const_iterator = T*;

    constexpr Span() = default;

    template <std::integral Size>
    constexpr Span(T* data, Size size) : data_(data), size_(static_cast<size_type>(size)) {
        if (!std::in_range<size_type>(size) || (data == nullptr ? size_ != 0 : size_ < 0)) [[unlikely]] {
            QV_THROW(OutOfRange, "data == nullptr ? size() == 0 : size() >= 0");
        }
    }

    constexpr Span(T* first, T* last) : data_(first), size_(static_cast<size_type>(last - first)) {
        const std::ptrdiff_t distance = last - first;
        QV_REQUIRE_RANGE(distance >= 0);
        QV_REQUIRE_RANGE(distance <= std::numeric_limits<size_type>::max());
    }

    template <std::size_t N>
    constexpr Span(T (&array)[N]) : data_(array), size_(N) {}

    /// Views a vector, an array or a writable span.
    template <class Container>
    requires(!std::is_same_v<std::remove_cvref_t<Container>, Span> &&
             Detail::ViewableAs<Detail::ContainerElement<Container>, T>) constexpr Span(Container&& container)
        : Span(container.data(), container.size()) {}

    /// For arguments only: the list ends with the statement.
    constexpr Span(std::initializer_list<value_type> list) requires std::is_const_v<T>
        : Span(list.begin(), list.size()) {}

    constexpr T& operator[](size_type index) const {
        // The size is never negative, so one unsigned comparison tests both bounds.
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(size_)) [[unlikely]] {
            QV_THROW(OutOfRange, "0 <= index && index < size()");
        }
        return data_[index];
    }

    constexpr T* data() const { return data_; }
    constexpr size_type size() const { return size_; }
    constexpr std::size_t size_bytes() const { return sizeof(T) * static_cast<std::size_t>(size_); }
    constexpr bool empty() const { return size_ == 0; }
    constexpr T* begin() const { return data_; }
    constexpr T* end() const { return data_ + size_; }
    constexpr T& front() const { return (*this)[0]; }
    constexpr T& back() const { return (*this)[size_ - 1]; }

    /// The `count` elements from `offset` on.
    constexpr Span subspan(size_type offset, size_type count) const {
        QV_REQUIRE_RANGE(offset >= 0 && count >= 0 && count <= size() - offset);
        Span part;
        part.data_ = data_ + offset;
        part.size_ = count;
        return part;
    }

    /// The elements from `offset` to the end.
    constexpr Span subspan(size_type offset) const { return subspan(offset, offset < 0 ? 0 : size_ - offset); }
    constexpr Span first(size_type count) const { return subspan(0, count); }
    constexpr Span last(size_type count) const { return subspan(count < 0 ? 0 : size_ - count, count); }

private:
    T* data_ = nullptr;
    size_type size_ = 0;
};

template <class Container>
Span(Container&&) -> Span<Detail::ContainerElement<Container>>;

}  // namespace Quorvel
