#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/AliasTrans.h"

namespace Host {

/// One copying of a node with all that it owns.
/// With `COPYFLAGS::PRIVATE_UNDO` the copies share the identities of their originals, and no link changes.
class NodeCopier {
public:
    static std::unique_ptr<BaseList2D> Clone(const BaseList2D& source, COPYFLAGS flags);
    /// A clone that takes the place of an earlier one, if there is one: links to that lead to it.
    static std::unique_ptr<BaseList2D> Reclone(const BaseList2D& source, std::unique_ptr<BaseList2D> previous,
                                               COPYFLAGS flags);
    /// The two nodes have the same type.
    static bool Copy(const BaseList2D& source, BaseList2D& destination, COPYFLAGS flags);

private:
    NodeCopier(const BaseList2D& root, const BaseLink& rootCopy, COPYFLAGS flags);

    bool IsCopied(const NodeList& branch) const;
    bool IsCopied(const BaseList2D& member) const;
    void AssignIdentitiesBelow(const BaseList2D& node);
    std::unique_ptr<BaseList2D> MakeCopy(const BaseList2D& source);
    bool Fill(const BaseList2D& source, BaseList2D& destination);
    bool FillBranch(const NodeList& source, NodeList& destination);

    const BaseList2D& root_;
    COPYFLAGS flags_;
    AliasTrans trans_;
};

}  // namespace Host
