#pragma once

// What the classic and the compliant distance and bending constraints have in common.

#include "Ruvo/solver/Constraints/Constraint.h"
#include "Ruvo/solver/Constraints/Packet.h"

namespace Quorvel::Ruvo::PBD {

/// Edges, one a lane, from one particle of a constraint to another.
struct Edges {
    Lanes length;
    Lanes inverseLength;  ///< 1 where an edge is too short to have a direction.
    LaneMask isDegenerate;
    LaneVector direction;  ///< The X axis where an edge is too short to have one.

    explicit Edges(const LaneVector& offset) {
        length = Sqrt(Dot(offset, offset));
        isDegenerate = length < Epsilon;
        inverseLength = isDegenerate ? 1 : 1 / length;
        direction = {isDegenerate ? 1 : offset.x * inverseLength, isDegenerate ? 0 : offset.y * inverseLength,
                     isDegenerate ? 0 : offset.z * inverseLength};
    }
};

/// Draws the two particles of each constraint together by the multiplier step `solve(length, weight)`, where the
/// weight is the sum of their inverse masses. Nothing happens where that is 0.
template <class C, class Solve>
void ProjectDistance(Packet<C>& packet, Solve solve) {
    const Edges edges(packet.Offset(0, 1));
    const Lanes weight = packet.w(0) + packet.w(1);
    packet.Skip(weight == 0);
    const Lanes lambda = solve(edges.length, weight);
    packet.Push(0, lambda, edges.direction);
    packet.Push(1, -lambda, edges.direction);
}

/// The cosine of the angle at the middle one of three particles; 0 when an edge has no length.
inline Real GetRestCosine(const Bodies& bodies, const std::array<LocalId, 3>& particles) {
    return Dot(NormalizedOrZero(bodies.Offset(particles[1], particles[0])),
               NormalizedOrZero(bodies.Offset(particles[1], particles[2])));
}

/// The angles at the middle particles of a packet's constraints.
class Corners {
public:
    /// Skips the constraints that have an edge without length.
    template <class C>
    explicit Corners(Packet<C>& packet)
        : first_(packet.Offset(1, 0)), second_(packet.Offset(1, 2)), cosine_(Dot(first_.direction, second_.direction)) {
        packet.Skip(first_.isDegenerate | second_.isDegenerate);
    }

    Lanes GetCosine() const { return cosine_; }

    /// What keeps the weight of a projection above 0 at a straight corner: `Epsilon` at edges of unit length, and
    /// scaled as that weight is, by one over the edges' lengths, so that a corner bends alike at any size. A fixed
    /// amount would outweigh the small bends of long edges and hold them back.
    Lanes GetWeightFloor() const { return Epsilon * first_.inverseLength * second_.inverseLength; }

    /// Moves the particles along the gradient of a function of the cosine, whose derivative is given, by the multiplier
    /// step `solve(weight)`. The weight sums the squared gradients by inverse mass; it is 0 at a straight corner, and
    /// the solve adds what keeps it from dividing by that.
    template <class C, class Derivative, class Solve>
    void Project(const Packet<C>& packet, Derivative derivative, Solve solve) const {
        const LaneVector g0 = (derivative * first_.inverseLength) * (second_.direction - cosine_ * first_.direction);
        const LaneVector g2 = (derivative * second_.inverseLength) * (first_.direction - cosine_ * second_.direction);
        const LaneVector g1 = -g0 - g2;
        const Lanes lambda = solve(packet.w(0) * Dot(g0, g0) + packet.w(1) * Dot(g1, g1) + packet.w(2) * Dot(g2, g2));
        packet.Push(0, lambda, g0);
        packet.Push(1, lambda, g1);
        packet.Push(2, lambda, g2);
    }

private:
    Edges first_, second_;
    Lanes cosine_;
};

}  // namespace Quorvel::Ruvo::PBD
