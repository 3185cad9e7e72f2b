#pragma once

#include <map>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseLink.h"
#include "Plugins/Maxon/C4D/Nodes/ObjectListDirtyChecker.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class PlModifier;

/// Watches the nodes that a hair object's operators depend on, and keeps those that they consume out of sight.
class OperatorDependencies {
public:
    /// What an evaluation is for.
    enum class Purpose { Viewport, InternalRender, ExternalRender };

    /// Invalidates each enabled operator one of whose dependencies has changed since the last call.
    void Update(BaseObject& hairObject, Purpose purpose);

    /// Lets the viewport show what was hidden.
    void ShowAll(const BaseDocument* doc);

    /// Takes over the duty to show what another has hidden. `trans` may be null.
    void CopyHiddenFrom(const OperatorDependencies& other, const AliasTrans* trans);

private:
    /// A node that an operator depends on, and whether a deformer or a generator stands between them.
    using Source = std::pair<const BaseList2D*, bool>;

    /// The dependency bits of Invalidation.h.
    int CheckForChanges(BaseList2D& dependency, bool isConsumed);
    void Conceal(BaseObject& object, Purpose purpose);

    ObjectListDirtyChecker matrixChecker_;
    ObjectListDirtyChecker dataChecker_;
    ObjectListDirtyChecker cacheChecker_;
    /// By operator, as of the last update. The pointers are only compared: the nodes may be gone.
    std::map<const BaseObject*, std::vector<Source>> sources_;
    BaseLinkArray hidden_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
