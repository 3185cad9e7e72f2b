#pragma once

// What the Cosserat rod constraints have in common: Kugelstadt and Schoemer, "Position and Orientation Based Cosserat
// Rods", 2016.

#include "Ruvo/solver/Constraints/Constraint.h"
#include "Ruvo/solver/Constraints/Packet.h"

namespace Quorvel::Ruvo::PBD {

/// A change of a unit quaternion turns it by twice as much, so as a quaternion an orientation weighs four times its
/// inertia. Weighed so against the particles, a correction costs the least motion there is and leaves the momentum and
/// angular momentum as they were.
inline constexpr Real QuaternionInertiaRatio = 4;

/// The image of the Z axis under `q`, without normalisation.
inline Vector3r ThirdDirector(const Quaternionr& q) {
    const Real x = q.imag.x(), y = q.imag.y(), z = q.imag.z(), w = q.real;
    return {2 * (x * z + w * y), 2 * (y * z - w * x), w * w - x * x - y * y + z * z};
}

/// `q` times the conjugate of the Z axis.
inline Quaternionr TimesConjugateZ(const Quaternionr& q) {
    return {q.imag.z(), {-q.imag.y(), q.imag.x(), -q.real}};
}

/// Of the two quaternions that stand for one rotation, whether `-q` is nearer to `reference` than `q`.
template <class T>
bool IsOpposite(const QuaternionT<T>& q, const QuaternionT<T>& reference) {
    return (q - reference).SquaredNorm() > (q + reference).SquaredNorm();
}

/// The rotation from one frame to the next, with the sign that is nearer to `rest`.
inline Quaternionr DarbouxVector(const Quaternionr& q0, const Quaternionr& q1,
                                 const Quaternionr& rest = Quaternionr::Identity()) {
    const Quaternionr omega = q0.Conjugate() * q1;
    return IsOpposite(omega, rest) ? -omega : omega;
}

/// How far the rotation from one frame to the next is from the nearer sign of `rest`.
inline Quaternionr DeltaDarbouxVector(const Quaternionr& q0, const Quaternionr& q1, const Quaternionr& rest) {
    const Quaternionr omega = q0.Conjugate() * q1;
    return IsOpposite(omega, rest) ? omega + rest : omega - rest;
}

/// The present length of a segment, as a rest length that can be divided by.
inline Real GetSegmentRestLength(const Bodies& bodies, LocalId a, LocalId b) {
    return bodies.Offset(a, b).length() + Epsilon;
}

/// The stretch-shear strain of the segment from `a` to `b` against a frame.
inline Vector3r GetStretchShearStrain(const Bodies& bodies, LocalId a, LocalId b, const Quaternionr& frame,
                                      Real restLength) {
    return bodies.Offset(a, b) * (1 / restLength) - ThirdDirector(frame);
}

/// Draws a segment's ends together by `correction`, and turns its orientation to match: by the angle
/// `restLength * wq * Cross(d3, correction)`, the counterpart of the turn that the particles take.
inline void ApplyStretchShear(Bodies& bodies, LocalId a, LocalId b, LocalId orientation, Real restLength,
                              const Vector3r& correction) {
    bodies.Push(a, 1, correction);
    bodies.Push(b, -1, correction);
    bodies.Turn(orientation, 2 * restLength / QuaternionInertiaRatio,
                correction * TimesConjugateZ(bodies.q(orientation)));
}

/// Turns two orientations towards each other by `correction`.
inline void ApplyBendTwist(Bodies& bodies, LocalId o0, LocalId o1, const Vector3r& correction) {
    const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
    bodies.Turn(o0, 1, q1 * correction);
    bodies.Turn(o1, -1, q0 * correction);
}

// The same, four constraints at a time: each lane takes the operations above in their order and gets their bits.

inline LaneVector ThirdDirector(const LaneQuaternion& q) {
    const Lanes x = q.imag.x, y = q.imag.y, z = q.imag.z, w = q.real;
    return {2 * (x * z + w * y), 2 * (y * z - w * x), w * w - x * x - y * y + z * z};
}

inline LaneQuaternion TimesConjugateZ(const LaneQuaternion& q) {
    return {{-q.imag.y, q.imag.x, -q.real}, q.imag.z};
}

/// Lane by lane.
inline LaneMask IsOpposite(const LaneQuaternion& q, const LaneQuaternion& reference) {
    return (q - reference).SquaredNorm() > (q + reference).SquaredNorm();
}

inline LaneQuaternion DeltaDarbouxVector(const LaneQuaternion& q0, const LaneQuaternion& q1,
                                         const LaneQuaternion& rest) {
    const LaneQuaternion omega = q0.Conjugate() * q1;
    return Select(IsOpposite(omega, rest), omega + rest, omega - rest);
}

/// Of the segments from the particles `a` to the particles `b`, against the orientations of the packet.
template <class C>
LaneVector GetStretchShearStrain(const Packet<C>& packet, int a, int b, const LaneQuaternion& frame, Lanes restLength) {
    return (1 / restLength) * packet.Offset(a, b) - ThirdDirector(frame);
}

template <class C>
void ApplyStretchShear(const Packet<C>& packet, int a, int b, Lanes restLength, const LaneVector& correction) {
    packet.Push(a, Splat(1), correction);
    packet.Push(b, Splat(-1), correction);
    packet.Turn(0, 2 * restLength / QuaternionInertiaRatio, correction * TimesConjugateZ(packet.q(0)));
}

template <class C>
void ApplyBendTwist(const Packet<C>& packet, const LaneVector& correction) {
    const LaneQuaternion q0 = packet.q(0), q1 = packet.q(1);
    packet.Turn(0, Splat(1), q1 * correction);
    packet.Turn(1, Splat(-1), q0 * correction);
}

}  // namespace Quorvel::Ruvo::PBD
