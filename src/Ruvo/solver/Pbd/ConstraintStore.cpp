/*
 * Finds a constraint by looking up its type and index under its slot, then visiting the one array
 * of that type. Removal and rearrangement move constraints between indices and update the lookup
 * along with them, so slots stay good while spans and runs do not.
 */
#include "Ruvo/solver/Pbd/ConstraintStore.h"

#include <array>
#include <utility>

namespace Quorvel::Ruvo::PBD {

template <class Result, class Function>
Result ConstraintStore::Read(LocalId slot, Function&& function) const {
    // Stays value-initialised if no pool has the type.
    Result result{};
    const Place place = places_[slot];
    VisitPool(pools_, place.type, [&](const auto& pool) { result = function(pool.constraints[place.index]); });
    return result;
}

void ConstraintStore::Remove(LocalId slot) {
    const Place place = places_[slot];
    VisitPool(pools_, place.type, [&](auto& pool) {
        // The last constraint fills the gap, so removal takes constant time but disturbs the
        // arranged order. With slots {4, 7, 9}, removing 4 leaves {9, 7}, and 9 gets index 0.
        // Removing the last one merely copies it onto itself.
        pool.constraints[place.index] = pool.constraints.back();
        pool.slots[place.index] = pool.slots.back();
        places_[pool.slots.back()].index = place.index;
        pool.constraints.pop_back();
        pool.slots.pop_back();
    });
    validSlots_.Set(slot, false);
}

Span<const LocalId> ConstraintStore::GetParticles(LocalId slot) const {
    return Read<Span<const LocalId>>(slot, [](const auto& constraint) { return Span(constraint.particles); });
}

Span<const LocalId> ConstraintStore::GetOrientations(LocalId slot) const {
    return Read<Span<const LocalId>>(slot, [](const auto& constraint) { return Span(constraint.orientations); });
}

Vector3r ConstraintStore::GetStiffness(LocalId slot) const {
    return Read<Vector3r>(slot, [](const auto& constraint) { return constraint.GetStiffness(); });
}

void ConstraintStore::SetStiffness(LocalId slot, const Vector3r& stiffness, unsigned passCount) {
    VisitRun(GetRun(slot), [&](auto run) { run.front().SetStiffness(stiffness, passCount); });
}

Real ConstraintStore::GetForce(LocalId slot) const {
    return Read<Real>(slot, [](const auto& constraint) { return constraint.GetForce(); });
}

bool ConstraintStore::UsesRodSegments(LocalId slot) const {
    return Read<bool>(slot, [](const auto& constraint) { return constraint.UsesRodSegments; });
}

void ConstraintStore::Arrange(Span<const LocalId> slots) {
    decltype(pools_) arranged;
    for (const LocalId slot : slots) {
        Place& place = places_[slot];
        VisitPool(arranged, place.type, [&]<class C>(Pool<C>& pool) {
            // Reads the old index, so it must come before the next line overwrites it. A live
            // constraint absent from `slots` would be lost when the pools are replaced.
            pool.constraints.push_back(std::get<Pool<C>>(pools_).constraints[place.index]);
            place.index = static_cast<int>(pool.slots.size());
            pool.slots.push_back(slot);
        });
    }
    pools_ = std::move(arranged);
}

}  // namespace Quorvel::Ruvo::PBD
