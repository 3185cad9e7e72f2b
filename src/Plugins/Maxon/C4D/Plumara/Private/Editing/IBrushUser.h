#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plumara::Brushes {
class Parameters;
}

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class C4DGuidesEditor;

/// An operator whose guides the brush tools edit, and which keeps their settings.
class IBrushUser {
public:
    virtual ~IBrushUser() = default;

    /// Bound to this operator as its owner.
    virtual C4DGuidesEditor& GetGuidesEditor() = 0;
    virtual BaseList2D* GetBrushUserNode() = 0;
    /// Copies the operator's brush settings into the engine's.
    virtual void UpdateBrushParameters(Quorvel::Plumara::Brushes::Parameters& parameters) = 0;
    /// The radius of the select-strands tool, in pixels.
    virtual int GetBrushRadius() const = 0;
    virtual bool IsBrushSelectByGroup() const = 0;
    virtual bool UseTabletPressure() const = 0;
    /// -1 when strokes are not pushed out of the mesh.
    virtual int GetAutoPushAwayDistance() const = 0;
    virtual void StepBrushStrengthAttribute(int steps) = 0;
    virtual void StepBrushSizeAttribute(int steps) = 0;
    /// The selection has changed: the axis of the selection is placed again.
    virtual void InvalidateBrushSelection() = 0;

protected:
    IBrushUser() = default;
    IBrushUser(const IBrushUser&) = default;
    IBrushUser& operator=(const IBrushUser&) = default;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
