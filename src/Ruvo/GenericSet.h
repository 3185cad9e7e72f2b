#pragma once

#include <memory>

#include "Ruvo/Library.h"

namespace Quorvel::Ruvo {

/// A set of a solver's particles or constraints, which its last copy discards. It does not keep the solver alive: once
/// that is gone or cleared, or the set has been removed, it is empty for good.
template <class Set, auto Library::*DiscardEntry, auto Library::*CountEntry>
class GenericSet {
public:
    using WrappedType = Set;

    GenericSet() = default;

    /// Takes over a handle that `solver` returned, which may be null.
    GenericSet(const Set* handle, const std::shared_ptr<Ruvo_SolverManager>& solver)
        : handle_(handle, Deleter{solver}) {}

    const Set* Get() const { return handle_.get(); }

    int GetCount() const {
        const Deleter* deleter = std::get_deleter<Deleter>(handle_);
        const auto solver = deleter ? deleter->solver.lock() : nullptr;
        return solver ? (RuvoLibrary.*CountEntry)(solver.get(), Get()) : 0;
    }

    /// The handle to pass to `solver`. For a set of another solver it is one that no solver knows, because the address
    /// of a dead solver's set may well be that of a live set by now.
    const Set* GetFor(const std::shared_ptr<Ruvo_SolverManager>& solver) const {
        const Deleter* deleter = std::get_deleter<Deleter>(handle_);
        static constexpr Set Foreign;
        return !handle_ || deleter->solver.lock() == solver ? Get() : &Foreign;
    }

private:
    struct Deleter {
        std::weak_ptr<Ruvo_SolverManager> solver;

        void operator()(const Set* handle) const noexcept {
            if (const auto alive = solver.lock()) (RuvoLibrary.*DiscardEntry)(alive.get(), handle);
        }
    };

    std::shared_ptr<const Set> handle_;
};

using ParticleSetHandle =
    GenericSet<Ruvo_ParticleSet, &Library::Solver_DiscardParticleSet, &Library::Solver_GetParticleCount>;
using ConstraintSetHandle =
    GenericSet<Ruvo_ConstraintSet, &Library::Solver_DiscardConstraintSet, &Library::Solver_GetConstraintCount>;

}  // namespace Quorvel::Ruvo
