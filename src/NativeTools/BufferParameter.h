#pragma once

#include <utility>
#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel {

/// An array argument, passed by value, that either owns its elements or views the caller's.
/// A callee that keeps the elements takes them over, which copies only what was viewed.
template <class T>
class BufferParameter {
public:
    BufferParameter() = default;

    /// Owns the values.
    BufferParameter(std::vector<T> values) : owned_(std::move(values)) {}

    /// Views the values, which must outlive the call.
    BufferParameter(Span<const T> values) : viewed_(values) {}
    BufferParameter(Span<T> values) : viewed_(values) {}

    Span<const T> GetSpan() const { return owned_.empty() ? viewed_ : Span<const T>(owned_); }
    const T* data() const { return GetSpan().data(); }
    int size() const { return GetSpan().size(); }
    bool empty() const { return size() == 0; }

    /// The values as a vector of the callee's own; the buffer is empty afterwards.
    std::vector<T> TakeVector() {
        if (owned_.empty()) owned_.assign(viewed_.begin(), viewed_.end());
        viewed_ = Span<const T>();
        return std::exchange(owned_, {});
    }

private:
    std::vector<T> owned_;
    Span<const T> viewed_;
};

}  // namespace Quorvel
