#pragma once

#include <vector>

namespace Quorvel {

/// A set of integers, written as ranges between commas: "7", "5-" (up to 5), "5+" (from 5), "1:9" or "1:9:2" (with a
/// step). A "^" in front stands for all numbers outside that range. The set is the union of its ranges.
template <class T>
class NumberSet {
public:
    class Range {
    public:
        /// Every number.
        Range() = default;
        explicit Range(const char* text);

        /// Whether the text was understood.
        bool IsValid() const { return valid_; }

        bool Contains(T value) const;

    private:
        /// Stands for an open bound or for no step, so -1 cannot serve as either.
        static constexpr T Unset = -1;

        bool valid_ = true;
        T first_ = Unset;
        T last_ = Unset;
        T step_ = Unset;
        bool excluded_ = false;
    };

    /// Replaces the ranges. Stops with false at one that is not understood; those before it stay.
    bool SetExpression(const char* text);

    bool IsInsideSet(T value) const;

private:
    std::vector<Range> ranges_;
};

extern template class NumberSet<int>;

}  // namespace Quorvel
