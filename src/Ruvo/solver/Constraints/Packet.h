#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "Ruvo/solver/Constraints/LaneQuaternion.h"
#include "Ruvo/solver/Pbd/Bodies.h"

namespace Quorvel::Ruvo::PBD {

/// Up to four constraints of class `C` that share no particle, one in each lane, to be projected at once. They share
/// no orientation either, for a constraint's orientations are those of its elastons or of the rod segments between
/// its particles; so no lane reads what another writes. `k` counts the particles or the orientations of a constraint.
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

    template <class Owner>
    LaneVector Get(Vector3r Owner::*field) const {
        return {Gather([&](const C& constraint) { return (constraint.*field).x(); }),
                Gather([&](const C& constraint) { return (constraint.*field).y(); }),
                Gather([&](const C& constraint) { return (constraint.*field).z(); })};
    }

    template <class Owner>
    void Set(Vector3r Owner::*field, const LaneVector& values) const {
        ForLanes(active_, [&](int lane) { constraints_[lane].*field = values[lane]; });
    }

    template <class Owner>
    LaneQuaternion Get(Quaternionr Owner::*field) const {
        const auto at = [&](int lane) { return &(Lane(lane).*field); };
        return LaneQuaternion::Load({at(0), at(1), at(2), at(3)});
    }

    /// Inverse masses.
    Lanes w(int k) const {
        return Gather([&](const C& constraint) { return bodies_.w(constraint.particles[k]); });
    }

    /// Inverse inertias of the orientations `k`.
    Lanes wq(int k) const {
        return Gather([&](const C& constraint) { return bodies_.wq(constraint.orientations[k]); });
    }

    /// The orientations `k`.
    LaneQuaternion q(int k) const {
        const auto at = [&](int lane) { return &bodies_.q(Lane(lane).orientations[k]); };
        return LaneQuaternion::Load({at(0), at(1), at(2), at(3)});
    }

    /// From the particles `from` to the particles `to`, as `Bodies::Offset`.
    LaneVector Offset(int from, int to) const {
        const auto at = [&](int lane, int k) { return bodies_.particles.positions[Lane(lane).particles[k]].data(); };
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

    /// Turns the orientations `k` as `Bodies::Turn` does, each in its lane: by their inverse inertias times `scale`
    /// times `direction`, and back to unit norm, keeping their remainders as `OrientationData::Add` does. Fixed ones
    /// are not touched. This is where orientations are written.
    void Turn(int k, Lanes scale, const LaneQuaternion& direction) const {
        const auto places = [&](std::vector<Quaternionr>& field) {
            const auto at = [&](int lane) { return &field[Lane(lane).orientations[k]]; };
            return std::array<Quaternionr*, LaneCount>{at(0), at(1), at(2), at(3)};
        };
        const auto load = [](const std::array<Quaternionr*, LaneCount>& at) {
            return LaneQuaternion::Load({at[0], at[1], at[2], at[3]});
        };
        const std::array rotations = places(bodies_.orientations.rotations),
                         remainders = places(bodies_.orientations.remainders);
        const Lanes inverseInertia = wq(k);
        const LaneQuaternion rotation = load(rotations), rest = load(remainders) + (inverseInertia * scale) * direction;
        const LaneQuaternion sum = rotation + rest;
        const Lanes squaredNorm = sum.SquaredNorm();
        const LaneQuaternion scaled = rest + (Splat(1) / Sqrt(squaredNorm) - Splat(1)) * sum;
        const LaneQuaternion nearest = rotation + scaled;
        const LaneMask hasNorm = squaredNorm > 0, written = active_ & (inverseInertia != 0);
        Select(hasNorm, nearest, sum).Store(written, rotations);
        Select(hasNorm, scaled - (nearest - rotation), LaneQuaternion{}).Store(written, remainders);
    }

private:
    /// The constraint of a lane; a spare lane reads the last one.
    const C& Lane(int lane) const { return constraints_[std::min(lane, last_)]; }

    template <class Function>
    Lanes Gather(Function value) const {
        return Lanes{value(Lane(0)), value(Lane(1)), value(Lane(2)), value(Lane(3))};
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
