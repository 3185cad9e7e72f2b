#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Quorvel::Ruvo {

/// A set of unsigned ids, kept as sorted half-open ranges that neither overlap nor touch.
/// A change costs as much as there are ranges after it, so a set is best filled in ascending order.
/// It cannot hold the largest value of `T`.
template <class T>
class OrderedRangesSet {
public:
    void Add(T id) { AddRange(id, id + 1); }
    void Remove(T id) { RemoveRange(id, id + 1); }

    /// Adds every id of [first, end).
    void AddRange(T first, T end) { Assign(first, end, true); }

    /// Removes every id of [first, end).
    void RemoveRange(T first, T end) { Assign(first, end, false); }

    /// Adds every id of another set, in one pass over both.
    void AddAll(const OrderedRangesSet& other) { Assign(other, true); }

    /// Removes every id of another set, which may be this one, in one pass over both.
    void RemoveAll(const OrderedRangesSet& other) { Assign(other, false); }

    bool Contains(T id) const { return IsEnd(std::ranges::upper_bound(bounds_, id) - bounds_.begin()); }
    bool IsEmpty() const { return bounds_.empty(); }
    T Size() const { return IsEmpty() ? 0 : counts_.back(); }

    /// The id that has `index` smaller ones in the set. The index must be below `Size()`.
    T operator[](T index) const {
        const std::size_t range = std::ranges::upper_bound(counts_, index) - counts_.begin();
        return bounds_[2 * range + 1] - (counts_[range] - index);
    }

    /// The ranges as consecutive pairs of first id and end.
    const std::vector<T>& GetBounds() const { return bounds_; }

    /// Calls `function(id)` in ascending order. The set must not change meanwhile.
    template <class Function>
    void ForEach(Function&& function) const {
        for (std::size_t k = 0; k < bounds_.size(); k += 2) {
            for (T id = bounds_[k]; id != bounds_[k + 1]; ++id) function(id);
        }
    }

private:
    /// Bounds alternate, so the place of the first one above an id tells whether the id is a member.
    static bool IsEnd(std::size_t bound) { return bound % 2 == 1; }

    /// Makes the ids of [first, end) members, or not.
    void Assign(T first, T end, bool member) {
        if (first >= end) return;
        const std::size_t low = std::ranges::lower_bound(bounds_, first) - bounds_.begin();
        const std::size_t high = std::ranges::upper_bound(bounds_, end) - bounds_.begin();

        // The bounds within [first, end] go, and its two ends become bounds where membership changes.
        T added[2];
        std::size_t addedCount = 0;
        if (IsEnd(low) != member) added[addedCount++] = first;
        if (IsEnd(high) != member) added[addedCount++] = end;
        const auto place = bounds_.erase(bounds_.begin() + low, bounds_.begin() + high);
        bounds_.insert(place, added, added + addedCount);
        CountFrom(low / 2);
    }

    /// Makes the ids of `other` members, or not.
    void Assign(const OrderedRangesSet& other, bool member) {
        const std::vector<T>& theirs = other.bounds_;
        if (theirs.size() == 2) return Assign(theirs[0], theirs[1], member);

        std::vector<T> merged;
        for (std::size_t i = 0, j = 0; i < bounds_.size() || j < theirs.size();) {
            const bool oursIsNext = j == theirs.size() || (i < bounds_.size() && bounds_[i] < theirs[j]);
            const T bound = oursIsNext ? bounds_[i] : theirs[j];
            if (i < bounds_.size() && bounds_[i] == bound) ++i;
            if (j < theirs.size() && theirs[j] == bound) ++j;
            const bool isMember = IsEnd(j) ? member : IsEnd(i);
            if (isMember != IsEnd(merged.size())) merged.push_back(bound);
        }
        bounds_ = std::move(merged);
        CountFrom(0);
    }

    void CountFrom(std::size_t range) {
        counts_.resize(bounds_.size() / 2);
        for (; range < counts_.size(); ++range) {
            counts_[range] = (range > 0 ? counts_[range - 1] : 0) + (bounds_[2 * range + 1] - bounds_[2 * range]);
        }
    }

    std::vector<T> bounds_;
    std::vector<T> counts_;  ///< For each range, the ids in it and in those before it.
};

}  // namespace Quorvel::Ruvo
