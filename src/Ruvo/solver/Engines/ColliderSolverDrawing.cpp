/*
 * Draws the colliders and capsules of the collider engine as lines, each kind when its bit in the
 * settings' mode is set. Colliders appear as axes with an optional velocity line, their meshes as
 * edges in world space, and capsules as flat bands between their ends. The visualizer keeps the
 * line colour between calls, so each part sets its own before it draws.
 */
#include "Ruvo/solver/Drawing.h"
#include "Ruvo/solver/Engines/ColliderSolver.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"

namespace Quorvel::Ruvo {
namespace {

void DrawParticle(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings,
                  const ColliderParticleData& particle) {
    // Unequal lengths tell the axes apart.
    constexpr Vector3r AxisLengths(0.5, 1, 1.5);
    visualizer.SetLineColor(settings.particleColor);
    DrawAxes(visualizer, particle.x, particle.rotation, GetDrawnSize(particle.radius, settings) * AxisLengths);
    DrawVelocity(visualizer, settings, particle.x, particle.v);
}

// The particle must have a mesh; the caller checks that.
void DrawMesh(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings, const ColliderParticleData& particle) {
    const PolygonMesh& mesh = *particle.mesh;
    // A copy, because the mesh stays in its own frame and several colliders may share it, each
    // with its own pose.
    std::vector<Vector3r> worldVertices = mesh.GetVertices();
    for (Vector3r& vertex : worldVertices) vertex = particle.rotation.Rotate(vertex) + particle.x;

    visualizer.SetLineColor(settings.particleColorMesh);
    for (const IndexedFaceMesh::Edge& edge : mesh.GetTopology().GetEdges()) {
        DrawSegment(visualizer, worldVertices[edge.vertices[0]], worldVertices[edge.vertices[1]]);
    }

    visualizer.SetLineColor(settings.particleColorVelocity);
    if (!(settings.mode & VisualizerMode_ShowMeshVertexVelocity)) return;
    for (std::size_t i = 0; i < worldVertices.size(); ++i) {
        // Velocities are directions, so they are rotated but not shifted. They show how the mesh
        // deforms, without the collider's own motion.
        const Vector3r worldVelocity = particle.rotation.Rotate(mesh.GetVertexVelocities()[i]);
        DrawSegment(visualizer, worldVertices[i], worldVertices[i] + settings.velocityScale * worldVelocity);
    }
}

/// A band as wide as the capsule, level across; an upright one faces along Z.
void DrawCapsule(IVisualizer& visualizer, const Vector3r& a, const Vector3r& b, Real radius) {
    // For a capsule along X the cross product points along Z, so a radius of 0.5 puts the corners
    // 0.5 to either side and the band is 1 wide.
    const Vector3r offset = radius * Cross(b - a, Vector3r(0, 1, 0)).normalized();
    const Vector3r corners[] = {a + offset, b + offset, b - offset, a - offset};
    visualizer.DrawPolyline(corners, 4, true);
}

}  // namespace

void ColliderSolver::Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const {
    validParticleIds_.ForEach([&](LocalId id) {
        const ColliderParticleData& particle = particles_[id];
        if (settings.mode & VisualizerMode_ShowColliderParticles) DrawParticle(visualizer, settings, particle);
        if ((settings.mode & VisualizerMode_ShowColliderMeshes) && particle.mesh)
            DrawMesh(visualizer, settings, particle);
    });

    if (!(settings.mode & VisualizerMode_ShowColliderConstraints)) return;
    visualizer.SetLineColor(settings.constraintColorCollider);
    validConstraintIds_.ForEach([&](LocalId id) {
        const ColliderConstraintData& capsule = constraints_[id];
        // An update can change the type, so it is checked before the record is drawn as a capsule.
        if (capsule.type != ConstraintType_ColliderCapsule) return;
        // The ends may belong to any engine, so their positions come from the shared lookup and
        // not from this engine's array.
        DrawCapsule(visualizer, allParticles_.GetPosition(capsule.particleIds[0]),
                    allParticles_.GetPosition(capsule.particleIds[1]), capsule.radius);
    });
}

}  // namespace Quorvel::Ruvo
