#include "Ruvo/solver/Constraints/ElastonCosseratConstraint.h"

#include "Ruvo/ShortestArc.h"

namespace Quorvel::Ruvo::PBD {

bool ElastonCosseratConstraint::initConstraint(const Bodies& bodies) {
    if (!TakeElastonOrientations(bodies)) return false;
    const auto [a, b] = particles;
    const Quaternionr q0 = bodies.q(orientations[0]);
    restLength_ = GetSegmentRestLength(bodies, a, b);
    restDarbouxVector_ = DarbouxVector(q0, bodies.q(orientations[1]));
    restRotation_ = GetShortestArc(ThirdDirector(restDarbouxVector_), q0.Conjugate().Rotate(bodies.Offset(a, b)));
    return true;
}

// The stretch-shear is seen from the first elaston: the segment, the second elaston's Z axis and the turns. Nothing
// then depends on where the pair points in the world, so a pair that turns as one is at rest with respect to the
// constraint; and its corrections, weighed by the true inertias, leave the pair's momentum and angular momentum as
// they were.
bool ElastonCosseratConstraint::solvePositionConstraint(Bodies& bodies) const {
    const auto [a, b] = particles;
    const auto [o0, o1] = orientations;
    const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
    // With the sign that the orientations give it, so that the turns below go the right way however far they are from
    // rest; the frame it names is the same with either sign.
    const Quaternionr relative = q0.Conjugate() * q1;
    const Vector3r director = ThirdDirector(restRotation_ * relative);
    const Vector3r segment = q0.Conjugate().Rotate(bodies.Offset(a, b));
    const Real weight =
        (bodies.w(a) + bodies.w(b)) / restLength_ + (bodies.wq(o0) + bodies.wq(o1)) * restLength_ + Epsilon;
    const Vector3r correction = (segment / restLength_ - director) / weight * multiplier_;
    const Vector3r push = q0.Rotate(correction);
    bodies.Push(a, 1, push);
    bodies.Push(b, -1, push);

    // The angles, per unit of inverse inertia, that bring the second elaston's Z axis after the segment and the
    // segment after it. The first elaston carries the segment and counters the turn of the second. A small turn by an
    // angle moves a unit quaternion by half the angle times it.
    const Vector3r turnOfSecond = restRotation_.Conjugate().Rotate(Cross(director, correction)) * restLength_;
    const Vector3r turnOfSegment = Cross(segment, correction);
    bodies.Turn(o0, Real(0.5), q0 * (turnOfSegment - turnOfSecond));
    bodies.Turn(o1, Real(0.5), q0 * turnOfSecond * relative);

    SolveBendTwistConstraint(bodies, restDarbouxVector_);
    return true;
}

}  // namespace Quorvel::Ruvo::PBD
