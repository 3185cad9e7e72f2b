/*
 * Draws the live particles and constraints of the position-based engine through a visualizer,
 * without changing the model. Visualize walks the particles first and then, if the mode asks for
 * them, the constraints. The helpers turn ids into positions and pick a shape by particle or
 * constraint type. Line colour is state held by the visualizer, so it is set before the shape that
 * should carry it.
 */
#include <algorithm>
#include <cmath>

#include "Ruvo/solver/Drawing.h"
#include "Ruvo/solver/Engines/PBDSolver.h"

namespace Quorvel::Ruvo {
namespace {

/// An elaston shows its axes, any other particle a triangle.
void DrawParticle(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings,
                  const PBD::ParticleSimulationModel& model, LocalId id) {
    const PBD::ParticleData& particles = model.getParticles();
    const Vector3r p(particles.positions[id]);
    const Vector3r size =
        Vector3r::Generate([&](int axis) { return GetDrawnSize(particles.radii[id][axis], settings); });

    visualizer.SetLineColor(settings.particleColor);
    // This test has to come before the orientation slot is used, since only a particle with an
    // orientation has a rotation to look up.
    if (model.HasOrientation(id)) {
        DrawAxes(visualizer, p, model.getOrientations().rotations[particles.orientationSlots[id]], size);
    } else {
        // The triangle takes its size from the x radius alone and lies in a plane of constant z.
        // For p at the origin and r = 2 the corners are (-2, -1, 0), (2, -1, 0) and (0, 2, 0).
        const Real r = size.x();
        const Vector3r corners[] = {p + Vector3r(-r, -r / 2, 0), p + Vector3r(r, -r / 2, 0), p + Vector3r(0, r, 0)};
        visualizer.DrawPolyline(corners, 3, true);
    }
}

Vector3r GetConstraintColor(Real force, const Ruvo_VisualizerSettings& settings) {
    // The sign of the force is dropped and the ratio capped at 1: with a maximum of 200, a force
    // of -50 gives 0.25 and one of 500 gives 1. Testing for zero force first avoids 0 / 0 when the
    // maximum is zero too.
    const Real strain = force == 0 ? 0 : std::min<Real>(1, std::abs(force) / settings.constraintMaxForce);
    return Lerp(settings.constraintColor, settings.constraintColorStrained, strain);
}

void DrawConstraint(IVisualizer& visualizer, const PBD::ParticleSimulationModel& model, LocalId id) {
    const Span<const LocalId> particles = model.getConstraints().GetParticles(id);
    // Here k is a place in the constraint's own particle list, not a particle id, so each case
    // below may only use places that its type fills.
    const auto p = [&](int k) { return Vector3r(model.getParticles().positions[particles[k]]); };
    switch (model.getConstraints().GetType(id)) {
        case ConstraintType_PBD_Bending:
        case ConstraintType_XPBD_Bending: return DrawSegment(visualizer, p(0), p(2));
        case ConstraintType_PBD_StretchShear:
        case ConstraintType_XPBD_StretchShear: return DrawSegment(visualizer, p(1), p(2));
        case ConstraintType_PBD_BendTwist:
        case ConstraintType_XPBD_BendTwist: return DrawSegment(visualizer, p(1), p(3));
        case ConstraintType_PBD_ShapeMatching:
        case ConstraintType_PBD_ElastonShapeMatching: {
            const Vector3r corners[] = {p(0), p(1), p(2), p(3)};
            return visualizer.DrawPolyline(corners, 4, true);
        }
        // Any type not named above is drawn between its first two particles. A new type whose list
        // is laid out differently needs a case of its own.
        default: return DrawSegment(visualizer, p(0), p(1));
    }
}

}  // namespace

void PBDSolver::Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const {
    model_.GetValidParticles().ForEach([&](LocalId id) {
        if (settings.mode & VisualizerMode_ShowPBDParticles) DrawParticle(visualizer, settings, model_, id);
        DrawVelocity(visualizer, settings, GetPosition(id), GetVelocity(id));
    });

    if (!(settings.mode & VisualizerMode_ShowPBDConstraints)) return;
    model_.GetValidConstraints().ForEach([&](LocalId id) {
        visualizer.SetLineColor(GetConstraintColor(model_.getConstraints().GetForce(id), settings));
        DrawConstraint(visualizer, model_, id);
    });
}

}  // namespace Quorvel::Ruvo
