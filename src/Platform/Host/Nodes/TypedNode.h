#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"

/// The base of a kind of node whose siblings, children and copies are of that kind too.
template <class Node, int Kind>
class TypedNode : public BaseList2D {
public:
    TypedNode() : BaseList2D(Kind) {}

    /// Null for a type that is not of this kind.
    static std::unique_ptr<Node> Alloc(int type) { return NodeCast<Node>(BaseList2D::Alloc(type)); }

    Node* GetNext() const { return static_cast<Node*>(BaseList2D::GetNext()); }
    Node* GetPred() const { return static_cast<Node*>(BaseList2D::GetPred()); }
    Node* GetUp() const { return static_cast<Node*>(BaseList2D::GetUp()); }
    Node* GetDown() const { return static_cast<Node*>(BaseList2D::GetDown()); }
    Node* GetDownLast() const { return static_cast<Node*>(BaseList2D::GetDownLast()); }
    NodeRange<Node> Children() const { return NodeRange<Node>(GetDown()); }

    [[nodiscard]] std::unique_ptr<Node> Remove() { return NodeCast<Node>(BaseList2D::Remove()); }
    std::unique_ptr<Node> GetClone(COPYFLAGS flags = COPYFLAGS::NONE) const {
        return NodeCast<Node>(BaseList2D::GetClone(flags));
    }
};
