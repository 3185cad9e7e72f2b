/*
 * Links nodes into a branch and takes them out again, as a doubly linked list that marks its owner
 * dirty at either change. Adopt takes over the pointer that Insert released, and Remove hands
 * ownership back.
 */
#include "Platform/Host/Nodes/NodeList.h"

#include "NativeTools/Assert.h"
#include "Platform/Host/Nodes/BaseList2D.h"

NodeList::NodeList(BaseList2D& owner, int kind) : owner_(owner), kind_(kind) {
    owner.branches_.push_back(this);
}

void NodeList::Adopt(BaseList2D& node, BaseList2D* pred) {
    // Insert has already let go of the node, so this pointer frees it if the check below refuses
    // it.
    std::unique_ptr<BaseList2D> freedIfRefused(&node);
    QV_REQUIRE_ARGUMENT(node.IsInstanceOf(kind_) && !node.Contains(owner_));

    if (pred && pred->list_ != this) pred = nullptr;
    BaseList2D*& link = pred ? pred->next_ : first_;
    node.pred_ = pred;
    // `link` still leads to the old successor here, so it may be overwritten only afterwards.
    node.next_ = link;
    (node.next_ ? node.next_->pred_ : last_) = &node;
    link = freedIfRefused.release();
    node.list_ = this;
    node.owner_ = &owner_;
    ++node.insertionCount_;

    // Under a new parent, the same matrix means another place.
    node.SetDirty(DIRTYFLAGS::MATRIX);
    owner_.SetDirty(this == &owner_.children_ ? DIRTYFLAGS::CHILDREN : DIRTYFLAGS::DATA);
}

std::unique_ptr<BaseList2D> NodeList::Remove(BaseList2D& node) {
    if (node.list_ != this) return nullptr;
    (node.pred_ ? node.pred_->next_ : first_) = node.next_;
    (node.next_ ? node.next_->pred_ : last_) = node.pred_;
    node.next_ = node.pred_ = node.owner_ = nullptr;
    node.list_ = nullptr;
    owner_.SetDirty(this == &owner_.children_ ? DIRTYFLAGS::CHILDREN : DIRTYFLAGS::DATA);
    return std::unique_ptr<BaseList2D>(&node);
}

void NodeList::Clear() {
    while (first_) first_->Delete();
}
