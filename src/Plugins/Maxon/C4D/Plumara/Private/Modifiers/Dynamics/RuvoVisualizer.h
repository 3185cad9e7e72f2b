#pragma once

#include "Ruvo/IVisualizer.h"

class BaseDraw;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Lets the solver draw its particles, constraints, meshes and contacts into a view, for one call.
class RuvoVisualizer final : public Ruvo::IVisualizer {
public:
    explicit RuvoVisualizer(BaseDraw& view) : view_(view) {}

    void SetLineColor(const Ruvo::Vector3r& color) override;
    void DrawPolyline(const Ruvo::Vector3r* points, unsigned count, bool closed) override;

private:
    BaseDraw& view_;
    Ruvo::Vector3r color_{1, 1, 1};
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
