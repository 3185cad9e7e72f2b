#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

#include "NativeTools/Span.h"
#include "Ruvo/solver/Constraints/BendTwistConstraint.h"
#include "Ruvo/solver/Constraints/BendingConstraint.h"
#include "Ruvo/solver/Constraints/CompliantBendingConstraint.h"
#include "Ruvo/solver/Constraints/CompliantDistanceConstraint.h"
#include "Ruvo/solver/Constraints/CompliantDistanceConstraintExtended.h"
#include "Ruvo/solver/Constraints/DistanceConstraint.h"
#include "Ruvo/solver/Constraints/ElastonCosseratConstraint.h"
#include "Ruvo/solver/Constraints/ElastonStretchShearConstraint2.h"
#include "Ruvo/solver/Constraints/ShapeMatchingConstraint.h"
#include "Ruvo/solver/Constraints/StretchShearConstraint.h"
#include "Ruvo/solver/Ids/ValidIdsMap.h"

namespace Quorvel::Ruvo::PBD {

/// Constraints of one type that lie next to each other in a `ConstraintStore`.
struct ConstraintRun {
    ConstraintType type;
    int first;
    int count;
};

/// Holds constraints by value, in one array a type. A constraint keeps its slot for life, but not its place in that
/// array. The functions that take a slot expect a live one.
class ConstraintStore {
public:
    /// Stores a constraint under the lowest free slot.
    template <class C>
    LocalId Add(const C& constraint) {
        Pool<C>& pool = std::get<Pool<C>>(pools_);
        const LocalId slot = validSlots_.Acquire();
        places_.resize(validSlots_.size());
        places_[slot] = {C::TYPE_ID, static_cast<int>(pool.slots.size())};
        pool.constraints.push_back(constraint);
        pool.slots.push_back(slot);
        return slot;
    }

    void Remove(LocalId slot);

    /// Cuts the free slots off the end.
    void Trim() { places_.resize(validSlots_.Trim()); }

    const ValidIdsMap& GetValidSlots() const { return validSlots_; }
    ConstraintType GetType(LocalId slot) const { return places_[slot].type; }

    /// Valid until the store next changes.
    Span<const LocalId> GetParticles(LocalId slot) const;
    Span<const LocalId> GetOrientations(LocalId slot) const;

    Vector3r GetStiffness(LocalId slot) const;
    void SetStiffness(LocalId slot, const Vector3r& stiffness, unsigned passCount);
    Real GetForce(LocalId slot) const;
    bool UsesRodSegments(LocalId slot) const;

    /// Lays the constraints of each type out in the order in which `slots`, a list of all live ones, names them.
    void Arrange(Span<const LocalId> slots);

    /// The run of this constraint alone, valid until the store next changes.
    ConstraintRun GetRun(LocalId slot) const { return {places_[slot].type, places_[slot].index, 1}; }

    /// Calls `function(Span<C>)` with the constraints of a run, as what they are.
    template <class Function>
    void VisitRun(const ConstraintRun& run, Function&& function) {
        VisitPool(pools_, run.type,
                  [&](auto& pool) { function(Span(pool.constraints).subspan(run.first, run.count)); });
    }

    /// Calls `function(C())` for the class of a type. False when the type has none.
    template <class Function>
    bool VisitClass(ConstraintType type, Function&& function) const {
        return VisitPool(pools_, type, [&]<class C>(const Pool<C>&) { function(C()); });
    }

private:
    template <class C>
    struct Pool {
        static constexpr ConstraintType Type = C::TYPE_ID;
        std::vector<C> constraints;
        std::vector<LocalId> slots;  ///< Of each constraint.
    };

    template <class... C>
    using PoolsOf = std::tuple<Pool<C>...>;

    struct Place {
        ConstraintType type;
        int index;
    };

    template <class Pools, class Function>
    static bool VisitPool(Pools& pools, ConstraintType type, Function&& function) {
        return std::apply([&](auto&... pool) { return ((pool.Type == type && (function(pool), true)) || ...); }, pools);
    }

    template <class Result, class Function>
    Result Read(LocalId slot, Function&& function) const;

    PoolsOf<DistanceConstraint, BendingConstraint, StretchShearConstraint, BendTwistConstraint,
            CompliantDistanceConstraint, CompliantBendingConstraint, CompliantStretchShearConstraint,
            CompliantBendTwistConstraint, CompliantDistanceConstraintExtended, ElastonStretchShearConstraint,
            ElastonBendTwistConstraint, CompliantElastonStretchShearConstraint, CompliantElastonBendTwistConstraint,
            ElastonCosseratConstraint, ShapeMatchingConstraint4, ElastonShapeMatchingConstraint4,
            ElastonStretchShearConstraint2>
        pools_;
    std::vector<Place> places_;  ///< By slot.
    ValidIdsMap validSlots_;
};

}  // namespace Quorvel::Ruvo::PBD
