#pragma once

#include "Ruvo/IVisualizer.h"

namespace Quorvel::Ruvo {

inline void DrawSegment(IVisualizer& visualizer, const Vector3r& from, const Vector3r& to) {
    const Vector3r points[] = {from, to};
    visualizer.DrawPolyline(points, 2, false);
}

/// Draws the X, Y and Z axes of a frame at the given lengths.
inline void DrawAxes(IVisualizer& visualizer, const Vector3r& origin, const Quaternionr& rotation,
                     const Vector3r& lengths) {
    const Geometry::Matrix3f axes = rotation.ToMatrix();
    for (int axis = 0; axis < 3; ++axis) DrawSegment(visualizer, origin, origin + lengths[axis] * axes.column(axis));
}

/// Draws a particle's velocity line in its colour, if the settings ask for those.
inline void DrawVelocity(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings, const Vector3r& position,
                         const Vector3r& velocity) {
    if (!(settings.mode & VisualizerMode_ShowVelocity)) return;
    visualizer.SetLineColor(settings.particleColorVelocity);
    DrawSegment(visualizer, position, position + settings.velocityScale * velocity);
}

/// The size at which a particle is drawn; one without a radius still shows.
inline Real GetDrawnSize(Real radius, const Ruvo_VisualizerSettings& settings) {
    const Real size = radius * settings.particleSize;
    return size != 0 ? size : settings.particleSize;
}

}  // namespace Quorvel::Ruvo
