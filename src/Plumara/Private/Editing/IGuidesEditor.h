#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

struct ChangedHairComponents;
class GuidesDelta;
class IHair;

/// The surface through which brushes and tools edit one set of guides.
///
/// An edit never stays in the guides. Committing records it as a delta, restores the guides, and hands the delta to
/// the editor's owner, which applies it at its next evaluation.
class IGuidesEditor {
public:
    /// The input guides, before any recorded edit.
    virtual const IHair& GetGuidesBeforeAnyChanges() const = 0;

    /// The editable guides while an edit is tracked, and otherwise those that the owner last produced.
    virtual IHair& GetGuides() = 0;

    virtual IHair& GetEditableGuides() = 0;

    /// The guides as they were when tracking began.
    virtual const IHair& GetGuidesBeforeEditing() const = 0;

    virtual Xform3f GetObjectToWorldTransform() const = 0;

    virtual void BeginTrackingChanges(const ChangedHairComponents& components) = 0;

    /// Makes the editable guides what they were when tracking began.
    virtual void RevertChanges() = 0;

    /// Receives the record of an edit.
    virtual void CommitChanges(const GuidesDelta& delta) = 0;

    /// Turns the tracked edit into a delta and commits that.
    virtual void CommitChanges() = 0;

    virtual void RedrawViews() = 0;

    /// Whether the channel being edited is per strand, and its index among the channels of its type.
    virtual bool IsRootChannelSelected() const = 0;
    virtual int GetSelectedChannelIndex() const = 0;

    /// Whether that channel is shown as positions.
    virtual bool IsPositionChannelDisplayMode() const = 0;

    /// Makes room for one weight a vertex: how much a brush or a control point moves it.
    virtual bool PrepareVertexWeights() = 0;
    virtual bool GetVertexWeights(int strandIndex, int firstPoint, int count, float* result) const = 0;
    virtual bool SetVertexWeights(int strandIndex, int firstPoint, int count, const float* values) = 0;

    /// Whether edits are recorded so that they carry over to guides of another number.
    virtual bool IsMultiResolution() const = 0;

protected:
    ~IGuidesEditor() = default;
};

}  // namespace Quorvel::Plumara
