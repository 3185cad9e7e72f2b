#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Array.h"

namespace Quorvel::Plumara {

/// An array of values for each of a set of times. The arrays never change, so copies of the set share them, and so do
/// the times through which the values stay the same.
template <class T>
class TimeSamples {
public:
    using Values = Core::Array<T>;
    using SharedValues = std::shared_ptr<const Values>;
    using OrderedSamples = std::vector<std::pair<float, const Values*>>;

    bool IsEmpty() const { return samples_.empty(); }
    const std::map<float, SharedValues>& GetSamples() const { return samples_; }

    /// In increasing order.
    std::vector<double> GetTimes() const {
        std::vector<double> times;
        for (const auto& [time, values] : samples_) times.push_back(time);
        return times;
    }

    /// The samples by number, earliest first. The list is built on first use.
    const OrderedSamples& GetOrderedSamples() const {
        if (orderedSamples_.empty()) {
            for (const auto& [time, values] : samples_) orderedSamples_.emplace_back(time, values.get());
        }
        return orderedSamples_;
    }

    /// The values at exactly that time, or null.
    const Values* Find(float time) const {
        const auto found = samples_.find(time);
        return found == samples_.end() ? nullptr : found->second.get();
    }

    /// The values of the earliest time. There must be one.
    const Values& GetFirst() const { return *samples_.begin()->second; }

    /// The values of the latest time that is not after `time`, else of the earliest. There must be one.
    const Values& GetLatest(float time) const {
        const auto later = samples_.upper_bound(time);
        return later == samples_.begin() ? GetFirst() : *std::prev(later)->second;
    }

    /// Appends values to those of a time, which is added when it is new.
    void Insert(float time, const T* values, int count) {
        const Values* const held = Find(time);
        Values all = held ? *held : Values();
        all.insert(all.end(), values, values + count);
        Set(time, std::move(all));
    }

    /// Replaces the values of a time, which is added when it is new.
    void Set(float time, Values values) { Set(time, std::make_shared<const Values>(std::move(values))); }
    void Set(float time, SharedValues values) {
        samples_[time] = std::move(values);
        orderedSamples_.clear();
    }

    /// Adds the times of `other` that are not held yet.
    void CombineWith(const TimeSamples& other) {
        samples_.insert(other.samples_.begin(), other.samples_.end());
        orderedSamples_.clear();
    }

private:
    std::map<float, SharedValues> samples_;
    mutable OrderedSamples orderedSamples_;
};

}  // namespace Quorvel::Plumara
