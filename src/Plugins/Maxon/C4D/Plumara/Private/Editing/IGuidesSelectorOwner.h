#pragma once

#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IGuidesEditorOwner.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An owner that uses the editor only to select strands. It is told the live selection while the artist drags, and
/// the committed one when the edit ends; it keeps no edits.
class IGuidesSelectorOwner : public IGuidesEditorOwner {
public:
    /// One flag a strand, in strand order.
    virtual void SetSelectorSelection(const std::vector<bool>& selection) = 0;
    /// `committed` is false while the artist drags.
    virtual void SetSelectorStrandIds(const std::vector<Quorvel::Plumara::StrandId>& ids, bool committed) = 0;

    /// Reports the selection of the guides, or none for null.
    bool SetCachedGuides(const Quorvel::Plumara::IHair* guides) override;
    void ClearCachedGuides() override {}
    /// Reports the delta's selection as committed.
    bool SetInputGuidesDelta(const Quorvel::Plumara::GuidesDelta& delta) override;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
