#pragma once

#include "Core/IDrawable.h"
#include "Ruvo/IVisualizer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Lets the solver draw its particles, constraints, meshes and contacts on a drawable, for one call.
class RuvoVisualizer final : public Ruvo::IVisualizer {
public:
    explicit RuvoVisualizer(Core::IDrawable& drawable) : drawable_(drawable) {}

    void SetLineColor(const Ruvo::Vector3r& color) override;
    void DrawPolyline(const Ruvo::Vector3r* points, unsigned count, bool closed) override;

private:
    Core::IDrawable& drawable_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
