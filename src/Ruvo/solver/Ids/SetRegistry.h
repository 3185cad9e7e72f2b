#pragma once

#include <map>
#include <memory>

#include "NativeTools/Log.h"
#include "Ruvo/solver/Ids/GlobalIdSet.h"

namespace Quorvel::Ruvo {

/// The set of all of a solver's particles (`T` is `ParticleSet`) or constraints (`ConstraintSet`), and the sets that it
/// has handed out. A handle is the address of a set.
///
/// A set that is done with stays allocated, and empty, until it is discarded. Its address therefore cannot come to name
/// a new set while a client still holds it.
template <class T>
class SetRegistry {
public:
    const GlobalIdSet<T>& GetAll() const { return all_; }

    /// Null for a handle that names none of the sets.
    const GlobalIdSet<T>* Find(const T* handle) const {
        if (handle == &all_) return &all_;
        const auto entry = live_.find(handle);
        return entry != live_.end() ? entry->second.get() : nullptr;
    }

    /// A copy of a handle's set, which is empty for an unknown handle. It stays as it is whatever a callback does.
    GlobalIdSet<T> GetSnapshot(const T* handle) const {
        if (const GlobalIdSet<T>* set = Find(handle)) return *set;
        QV_LOG_VERBOSE("Attempted operation on non-existing particle/constraint set");
        return {};
    }

    const T* Register(GlobalIdSet<T> ids) {
        auto set = std::make_unique<GlobalIdSet<T>>(std::move(ids));
        const T* handle = set.get();
        live_.emplace(handle, std::move(set));
        return handle;
    }

    /// Registers the set of objects that have just been created.
    const T* RegisterCreated(GlobalIdSet<T> ids) {
        all_.Join(ids);
        return Register(std::move(ids));
    }

    /// Takes removed objects out of every set, and retires the handle that they were removed through.
    void Remove(const T* handle, const GlobalIdSet<T>& ids) {
        all_.Subtract(ids);
        for (const auto& entry : live_) entry.second->Subtract(ids);
        retired_.insert(live_.extract(handle));
    }

    void Discard(const T* handle) {
        live_.erase(handle);
        retired_.erase(handle);
    }

    void Clear() {
        all_.Clear();
        for (const auto& entry : live_) entry.second->Clear();
        retired_.merge(live_);
    }

private:
    using Sets = std::map<const T*, std::unique_ptr<GlobalIdSet<T>>>;

    GlobalIdSet<T> all_;
    Sets live_;
    Sets retired_;
};

}  // namespace Quorvel::Ruvo
