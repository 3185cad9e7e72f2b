#include "Ruvo/solver/Constraints/ElastonCosseratConstraint.h"

#include "Ruvo/ShortestArc.h"

namespace Quorvel::Ruvo::PBD {

bool ElastonCosseratConstraint::initConstraint(const Bodies& bodies) {
    if (!TakeElastonOrientations(bodies)) return false;
    const auto [a, b] = particles;
    restLength_ = GetSegmentRestLength(bodies, a, b);
    restDarbouxVector_ = DarbouxVector(bodies.q(orientations[0]), bodies.q(orientations[1]));
    restRotation_ = GetShortestArc(ThirdDirector(restDarbouxVector_), bodies.x(b) - bodies.x(a));
    return true;
}

bool ElastonCosseratConstraint::solvePositionConstraint(Bodies& bodies) const {
    const auto [a, b] = particles;
    const auto [o0, o1] = orientations;
    const Quaternionr q0 = bodies.q(o0), q1 = bodies.q(o1);
    // With the sign that the orientations give it, so that the turns below go the right way however far they are from
    // rest; the frame it names is the same with either sign.
    const Quaternionr frame = restRotation_ * (q0.Conjugate() * q1);
    const Vector3r correction =
        GetStretchShearCorrection(bodies, a, b, frame, bodies.wq(o0) + bodies.wq(o1), restLength_);
    bodies.Push(a, 1, correction);
    bodies.Push(b, -1, correction);

    const Quaternionr gradient = (restRotation_.Conjugate() * correction) * TimesConjugateZ(frame);
    bodies.Turn(o0, -2 * restLength_, q1 * gradient);
    bodies.Turn(o1, 2 * restLength_, q0 * gradient);

    SolveBendTwistConstraint(bodies, restDarbouxVector_);
    return true;
}

}  // namespace Quorvel::Ruvo::PBD
