#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoVisualizer.h"

#include "Platform/Host/View/BaseDraw.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

void RuvoVisualizer::SetLineColor(const Ruvo::Vector3r& color) {
    color_ = color;
}

void RuvoVisualizer::DrawPolyline(const Ruvo::Vector3r* points, unsigned count, bool closed) {
    if (!points || count == 0) return;
    const Vector color(color_.x(), color_.y(), color_.z());
    view_.LineStripBegin();
    for (unsigned k = 0; k < count; ++k) view_.LineStrip(Vector(points[k].x(), points[k].y(), points[k].z()), color);
    if (closed && count > 2) view_.LineStrip(Vector(points[0].x(), points[0].y(), points[0].z()), color);
    view_.LineStripEnd();
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
