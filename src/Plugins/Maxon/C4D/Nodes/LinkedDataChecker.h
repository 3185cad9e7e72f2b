#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Tells whether a link names another node than at the last check, or the data that it stands for has changed since:
/// the faces that a selection tag holds change while it stays the tag linked.
class LinkedDataChecker {
public:
    /// `linked` is the node linked now, and `holder` the node whose data dirty count counts its changes: mostly the
    /// same, but a tag linked in another place may stand for it.
    bool IsDirty(const BaseList2D* linked, const BaseList2D* holder) {
        const unsigned dirty = holder ? holder->GetDirty(DIRTYFLAGS::DATA) : 0;
        if (linked == link_.ForceGetLink() && dirty == dirty_) return false;
        link_.SetLink(linked);
        dirty_ = dirty;
        return true;
    }
    bool IsDirty(const BaseList2D* linked) { return IsDirty(linked, linked); }

private:
    BaseLink link_;
    unsigned dirty_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
