#pragma once

// Resolving links: in `doc` when one is given, else wherever the target lives. Null in gives null out.

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The target of a link; null when it is not a `Target`.
template <class Target = BaseList2D>
Target* GetBaseLinkLink(const BaseDocument* doc, const BaseLink* link) {
    if (!link) return nullptr;
    return dynamic_cast<Target*>(doc ? link->GetLink(doc) : link->ForceGetLink());
}

/// The linked object, or the object of a linked polygon selection tag.
BaseObject* GetBaseLinkObject(const BaseDocument* doc, const BaseLink* link);

/// The same, with a console line for a null link.
BaseObject* GetDistributionObjectFromBaseLink(const BaseDocument* doc, const BaseLink* link);

/// The node as an object, or the object of a polygon selection tag, with a console line when the tag has none.
BaseObject* GetDistributionObjectFromLink(BaseList2D* node);

/// Replaces `destination` by those links that resolve in `doc`, and gives their number. None without a document.
int CopyBaseLinkArray(const BaseDocument* doc, const BaseLinkArray& source, BaseLinkArray& destination);

/// The same with a link to each node, wherever it lives.
int CopyBaseLinkArray(const BaseDocument* doc, const AtomArray& source, BaseLinkArray& destination);

}  // namespace Quorvel::Plugins::Maxon::C4D
