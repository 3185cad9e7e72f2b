#pragma once

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// What the solver draws through. The client implements it and lends it for one call.
/// The order of the virtual functions is part of the library's interface.
class IVisualizer : public Ruvo_Visualizer {
public:
    /// Sets the RGB colour of the polylines drawn next.
    virtual void SetLineColor(const Vector3r& color) = 0;

    /// Draws a line strip; `closed` joins its last point to its first.
    virtual void DrawPolyline(const Vector3r* points, unsigned count, bool closed) = 0;

    virtual ~IVisualizer() = default;
};

}  // namespace Quorvel::Ruvo
