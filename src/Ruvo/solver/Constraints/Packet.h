#pragma once

#include <algorithm>

#include "Ruvo/solver/Constraints/Lanes.h"
#include "Ruvo/solver/Pbd/Bodies.h"

namespace Quorvel::Ruvo::PBD {

/// Up to four constraints of class `C` that share no particle, one in each lane, to be projected at once.
/// `k` counts the particles of a constraint.
template <class C>
class Packet {
public:
    /// Spare lanes repeat the last constraint, and write nothing.
    Packet(C* constraints, int count, Bodies& bodies)
        : constraints_(constraints), last_(count - 1), active_(LaneMask{0, 1, 2, 3} < count), bodies_(bodies) {}

    /// Leaves the constraints of these lanes alone from here on.
    void Skip(LaneMask lanes) { active_ &= ~lanes; }

    template <class Owner>
    Lanes Get(Real Owner::*field) const {
        return Gather([&](const C& constraint) { return constraint.*field; });
    }

    template <class Owner>
    void Set(Real Owner::*field, Lanes values) const {
        ForLanes(active_, [&](int lane) { constraints_[lane].*field = values[lane]; });
    }

    /// Inverse masses.
    Lanes w(int k) const {
        return Gather([&](const C& constraint) { return bodies_.w(constraint.particles[k]); });
    }

    /// From the particles `from` to the particles `to`, as `Bodies::Offset`.
    LaneVector Offset(int from, int to) const {
        const auto at = [&](int lane, int k) {
            return bodies_.particles.positions[constraints_[std::min(lane, last_)].particles[k]].data();
        };
        return NarrowDifferences({at(0, from), at(1, from), at(2, from), at(3, from)},
                                 {at(0, to), at(1, to), at(2, to), at(3, to)});
    }

    /// Moves the particles by their inverse masses times `scale` times `direction`. Fixed ones are not touched.
    void Push(int k, Lanes scale, const LaneVector& direction) const {
        const Lanes inverseMass = w(k);
        const WideLanes step((inverseMass * scale) * direction);
        ForLanes(active_ & (inverseMass != 0), [&](int lane) {
            step.AddTo(lane, bodies_.particles.positions[constraints_[lane].particles[k]].data());
        });
    }

private:
    template <class Function>
    Lanes Gather(Function value) const {
        const auto at = [&](int lane) { return value(constraints_[std::min(lane, last_)]); };
        return Lanes{at(0), at(1), at(2), at(3)};
    }

    template <class Function>
    static void ForLanes(LaneMask lanes, Function function) {
#pragma GCC unroll 4
        for (int lane = 0; lane < LaneCount; ++lane)
            if (lanes[lane]) function(lane);
    }

    C* constraints_;
    int last_;
    LaneMask active_;
    Bodies& bodies_;
};

}  // namespace Quorvel::Ruvo::PBD
