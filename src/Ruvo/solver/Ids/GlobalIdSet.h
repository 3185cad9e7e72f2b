#pragma once

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Ruvo/solver/Ids/LocalIdSet.h"

namespace Quorvel::Ruvo {

/// Global ids of particles (`T` is `ParticleSet`) or constraints (`ConstraintSet`); its address is a set handle.
/// The engines come in the order in which their first id arrived, and each engine's ids in ascending order.
template <class T>
class GlobalIdSet : public T {
public:
    void Add(GlobalId id) {
        const auto [local, engine] = GlobalToLocal(id);
        FindOrAppend(engine).Add(local);
    }

    void Remove(GlobalId id) {
        const auto [local, engine] = GlobalToLocal(id);
        const auto set = Find(engine);
        if (set == sets_.end()) return;
        set->Remove(local);
        if (set->IsEmpty()) sets_.erase(set);
    }

    bool Contains(GlobalId id) const {
        const auto [local, engine] = GlobalToLocal(id);
        const auto set = std::ranges::find(sets_, engine, &LocalIdSet<T>::GetEngineTypeId);
        return set != sets_.end() && set->Contains(local);
    }

    std::uint32_t Size() const {
        std::uint32_t size = 0;
        for (const LocalIdSet<T>& set : sets_) size += set.Size();
        return size;
    }

    void Clear() { sets_.clear(); }

    /// Throws `std::runtime_error` for an index that is not below `Size()`.
    GlobalId operator[](std::uint32_t index) const {
        for (const LocalIdSet<T>& set : sets_) {
            if (index < set.Size()) return LocalToGlobal(set[index], set.GetEngineTypeId());
            index -= set.Size();
        }
        throw std::runtime_error("Global id set: index out of bounds.");
    }

    /// Calls `function(id)` in the order of the set, which must not change meanwhile.
    template <class Function>
    void ForEach(Function&& function) const {
        for (const LocalIdSet<T>& set : sets_) {
            set.ForEach([&](LocalId id) { function(LocalToGlobal(id, set.GetEngineTypeId())); });
        }
    }

    GlobalIdSet& Join(const GlobalIdSet& other) {
        for (const LocalIdSet<T>& set : other.sets_) JoinLocal(set);
        return *this;
    }

    void JoinLocal(const LocalIdSet<T>& ids) {
        if (!ids.IsEmpty()) FindOrAppend(ids.GetEngineTypeId()).AddAll(ids);
    }

    /// `other` may be this set.
    GlobalIdSet& Subtract(const GlobalIdSet& other) {
        if (&other == this) Clear();
        for (const LocalIdSet<T>& set : other.sets_) SubtractLocal(set);
        return *this;
    }

    void SubtractLocal(const LocalIdSet<T>& ids) {
        const auto set = Find(ids.GetEngineTypeId());
        if (set == sets_.end()) return;
        set->RemoveAll(ids);
        if (set->IsEmpty()) sets_.erase(set);
    }

    /// One set for each engine that has ids here.
    const std::vector<LocalIdSet<T>>& SplitBySolver() const { return sets_; }

private:
    auto Find(SolverEngineTypeId engine) { return std::ranges::find(sets_, engine, &LocalIdSet<T>::GetEngineTypeId); }

    LocalIdSet<T>& FindOrAppend(SolverEngineTypeId engine) {
        const auto set = Find(engine);
        return set != sets_.end() ? *set : sets_.emplace_back(engine);
    }

    std::vector<LocalIdSet<T>> sets_;
};

}  // namespace Quorvel::Ruvo
