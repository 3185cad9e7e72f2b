#pragma once

#include "Platform/Host/Values/GeData.h"
#include "Platform/Host/Values/Matrix.h"

namespace Quorvel::Plumara {
class GuidesDelta;
class IHair;
}  // namespace Quorvel::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class HairData;

/// The operator whose guides a `C4DGuidesEditor` edits: it hands out its input and output guides, shows edits in
/// progress and receives each finished edit as a delta.
class IGuidesEditorOwner {
public:
    virtual ~IGuidesEditorOwner() = default;

    /// The world matrix of the object that the guides belong to.
    virtual Matrix GetObjectToWorldTransform() const = 0;
    /// What takes the guides from the space of their mesh, where the edits are replayed, into that object's space.
    virtual Matrix GetMeshToObjectTransform() const { return {}; }
    /// The guides that reach the operator and those it gives; they live in `holder`. Null when there are none.
    virtual HairData* GetEditorInputStrandsData(GeData& holder) const = 0;
    virtual HairData* GetEditorOutputStrandsData(GeData& holder) const = 0;
    /// Shows guides in place of the output until the edit ends; null shows the output again.
    virtual bool SetCachedGuides(const Quorvel::Plumara::IHair* guides) = 0;
    virtual void ClearCachedGuides() = 0;
    /// Receives a finished edit.
    virtual bool SetInputGuidesDelta(const Quorvel::Plumara::GuidesDelta& delta) = 0;
    /// Tells whether a tool is editing.
    virtual void SetGuidesEditing(bool /*editing*/) {}
    virtual bool IsMultiResolution() const = 0;
    /// The identifier of the strand channel being edited; 0 for none.
    virtual int GetEditorChannelId() const { return 0; }
    /// 3 shows that channel as positions.
    virtual int GetChannelDisplayMode() const { return 0; }

protected:
    IGuidesEditorOwner() = default;
    IGuidesEditorOwner(const IGuidesEditorOwner&) = default;
    IGuidesEditorOwner& operator=(const IGuidesEditorOwner&) = default;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
