/*
 * Converts the solver's colours and points to the drawable's types and passes them on.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoVisualizer.h"

#include <vector>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

void RuvoVisualizer::SetLineColor(const Ruvo::Vector3r& color) {
    drawable_.SetLineColor({color.x(), color.y(), color.z()});
}

void RuvoVisualizer::DrawPolyline(const Ruvo::Vector3r* points, unsigned count, bool closed) {
    if (!points || count == 0) return;
    // The drawable takes points of another type, so they are converted into a copy held for this
    // call.
    const std::vector<Geometry::Vector3f> line(points, points + count);
    drawable_.DrawPolyline(line.data(), count, closed);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
