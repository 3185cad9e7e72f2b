#include "Ruvo/solver/Constraints/RestShape.h"

#include <Eigen/Geometry>
#include <Eigen/SVD>

#include "Ruvo/solver/Constraints/Constraint.h"
#include "Ruvo/solver/Constraints/RodMath.h"

namespace Quorvel::Ruvo::PBD {
namespace {

using Geometry::Vector3d;

/// What an orientation adds to the moment matrix, per unit of inertia. It stands for points on its axes, on either
/// side, that have its inertia, and these add half of it. So weighed, the fit and the turns towards it leave the
/// angular momentum as it was, as they do for the particles.
constexpr double OrientationWeight = 0.5;

/// The rotation of the polar decomposition: never a reflection, and finite also for a singular matrix.
Eigen::Matrix3d GetPolarRotation(const Eigen::Matrix3d& matrix) {
    if (!matrix.allFinite()) return Eigen::Matrix3d::Identity();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(matrix, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d u = svd.matrixU();
    if (u.determinant() * svd.matrixV().determinant() < 0) u.col(2) *= -1;
    return u * svd.matrixV().transpose();
}

}  // namespace

bool RestShape::Initialize(const Bodies& bodies, const Particles& particles, Span<const LocalId> orientations) {
    for (int i = 0; i < 4; ++i) inverseMasses_[i] = bodies.w(particles[i]);
    if (GetMass(0) + GetMass(1) + GetMass(2) + GetMass(3) == 0) return false;

    const Vector3d center = GetCenter(bodies, particles);
    for (int i = 0; i < 4; ++i) restOffsets_[i] = bodies.particles.positions[particles[i]] - center;
    for (int i = 0; i < orientations.size(); ++i) {
        if (orientations[i] != NoOrientation) restRotations_[i] = GetRotation(bodies, orientations[i]);
    }

    const Eigen::Matrix3d moment(GetMoment(bodies, particles, orientations, center).data());
    return std::abs(moment.determinant()) >= Epsilon;
}

void RestShape::Match(Bodies& bodies, const Particles& particles, Span<const LocalId> orientations, Real share) const {
    const Vector3d center = GetCenter(bodies, particles);
    // The fit is the rotation that matches the present moment best in the way of least squares, which leaves the
    // corrections no net turn and so keeps the angular momentum. That of the moment times the inverse rest moment is
    // tilted away from it for a rest shape that is not as wide every way: it sped up a spinning body of unequal masses,
    // and two shapes that share particles, each turned by its own tilted fit, spun each other up.
    const Matrix3d moment = GetMoment(bodies, particles, orientations, center);
    const Eigen::Quaterniond fit(GetPolarRotation(Eigen::Matrix3d(moment.data())));
    const QuaternionT<double> rotation(fit.w(), {fit.x(), fit.y(), fit.z()});

    for (int i = 0; i < 4; ++i) {
        if (inverseMasses_[i] == 0) continue;
        Position& x = bodies.particles.positions[particles[i]];
        x += (center + rotation.Rotate(restOffsets_[i]) - x) * double{share};

        if (orientations.empty() || orientations[i] == NoOrientation) continue;
        const QuaternionT<double> q = GetRotation(bodies, orientations[i]);
        QuaternionT<double> goal = rotation * restRotations_[i];
        if (IsOpposite(goal, q)) goal = -goal;
        bodies.orientations.Set(orientations[i], (q + double{share} * (goal - q)).Normalized());
    }
}

QuaternionT<double> RestShape::GetRotation(const Bodies& bodies, LocalId orientation) {
    return bodies.orientations.Get(orientation).Normalized();
}

double RestShape::GetMass(int corner) const {
    return 1 / (double{inverseMasses_[corner]} + Epsilon);
}

Vector3d RestShape::GetCenter(const Bodies& bodies, const Particles& particles) const {
    Vector3d sum;
    double mass = 0;
    for (int i = 0; i < 4; ++i) {
        sum += GetMass(i) * bodies.particles.positions[particles[i]];
        mass += GetMass(i);
    }
    return sum / mass;
}

RestShape::Matrix3d RestShape::GetMoment(const Bodies& bodies, const Particles& particles,
                                         Span<const LocalId> orientations, const Vector3d& center) const {
    Matrix3d moment;
    for (int i = 0; i < 4; ++i) {
        moment += GetMass(i) * (bodies.particles.positions[particles[i]] - center) * restOffsets_[i].transposed();
    }
    // An orientation adds its turn from its rest state, as points along its axes would. Its own rotation in that place
    // would, for an elaston that starts turned, pull the fit off the particles' rotation and make a free spin faster.
    // The turn is taken in double and at unit norm: the matrix of a quaternion a little off unit norm holds a share of
    // the identity, which pulls the fit back towards the rest shape's place by the same small angle at every pass, and
    // over short steps and many passes that sped free spins up by several per cent.
    for (int i = 0; i < orientations.size(); ++i) {
        const LocalId o = orientations[i];
        if (o != NoOrientation)
            moment += OrientationWeight / (bodies.wq(o) + Epsilon) *
                      (GetRotation(bodies, o) * restRotations_[i].Conjugate()).Normalized().ToMatrix();
    }
    return moment;
}

}  // namespace Quorvel::Ruvo::PBD
