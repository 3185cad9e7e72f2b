#pragma once

#include <array>

#include "NativeTools/Span.h"
#include "Ruvo/solver/Pbd/Bodies.h"

namespace Quorvel::Ruvo::PBD {

/// The shape of four particles, to which they are matched: Mueller et al., "Meshless Deformations Based on Shape
/// Matching", 2005. `orientations` is empty, or has each particle's slot, which may be `NoOrientation`.
///
/// A fixed particle weighs a million times a free one, which is why the moments are kept in double precision.
class RestShape {
public:
    using Particles = std::array<LocalId, 4>;

    /// Takes the present positions and masses for good. False when the shape is too flat to tell a rotation by.
    bool Initialize(const Bodies& bodies, const Particles& particles, Span<const LocalId> orientations);

    /// Moves the free particles, and turns their orientations, the given share of the way to the best rigid fit: each
    /// to where the fit's rotation takes it from its rest state. Only the way to that goal is taken, never a whole
    /// rotation again on top of the present one, so a shape that turns freely keeps its spin.
    void Match(Bodies& bodies, const Particles& particles, Span<const LocalId> orientations, Real share) const;

private:
    using Matrix3d = Geometry::Matrix<3, 3, double>;

    double GetMass(int corner) const;
    Geometry::Vector3d GetCenter(const Bodies& bodies, const Particles& particles) const;
    Matrix3d GetMoment(const Bodies& bodies, const Particles& particles, Span<const LocalId> orientations,
                       const Geometry::Vector3d& center) const;
    /// An orientation in double, brought to unit norm: what is kept of it may be a float's step off.
    static QuaternionT<double> GetRotation(const Bodies& bodies, LocalId orientation);

    std::array<Real, 4> inverseMasses_{};
    std::array<Geometry::Vector3d, 4> restOffsets_;     ///< From the centre of mass.
    std::array<QuaternionT<double>, 4> restRotations_;  ///< Of the orientations that take part, at unit norm.
};

}  // namespace Quorvel::Ruvo::PBD
