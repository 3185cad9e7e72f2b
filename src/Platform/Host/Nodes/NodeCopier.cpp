/*
 * Copies a node and the lists below it in two passes. The constructor walks the source and pairs
 * each node to be copied with an identity in `trans_`; `MakeCopy` and `Fill` then call each other
 * down the tree to build the copies. Since the pairs exist before any parameter is copied, a link
 * to a node whose turn comes later can already be translated.
 */
#include "Platform/Host/Nodes/NodeCopier.h"

#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {

namespace {

BaseLink MakeIdentity() {
    return BaseLink(std::make_shared<NodeIdentity>());
}

}  // namespace

std::unique_ptr<BaseList2D> NodeCopier::Clone(const BaseList2D& source, COPYFLAGS flags) {
    return NodeCopier(source, MakeIdentity(), flags).MakeCopy(source);
}

std::unique_ptr<BaseList2D> NodeCopier::Reclone(const BaseList2D& source, std::unique_ptr<BaseList2D> previous,
                                                COPYFLAGS flags) {
    const BaseLink identity = previous ? BaseLink(previous.get()) : MakeIdentity();
    // Freed before the copy is made, so that the old and the new node do not hold one identity at
    // the same time.
    previous.reset();
    return NodeCopier(source, identity, flags).MakeCopy(source);
}

bool NodeCopier::Copy(const BaseList2D& source, BaseList2D& destination, COPYFLAGS flags) {
    return NodeCopier(source, BaseLink(&destination), flags).Fill(source, destination);
}

NodeCopier::NodeCopier(const BaseList2D& root, const BaseLink& rootCopy, COPYFLAGS flags) : root_(root), flags_(flags) {
    // An undo copy gets no pairs and no new identities; `trans_` stays empty.
    if (HasAny(flags, COPYFLAGS::PRIVATE_UNDO)) return;
    trans_.Add(BaseLink(&root), rootCopy);
    AssignIdentitiesBelow(root);
}

bool NodeCopier::IsCopied(const NodeList& branch) const {
    // Compares addresses, so `NO_HIERARCHY` leaves out the children of the root alone; other
    // lists, and the children of nodes in them, are still copied.
    if (&branch == &root_.children_) return !HasAny(flags_, COPYFLAGS::NO_HIERARCHY);
    return branch.GetKind() != Tbase || !HasAny(flags_, COPYFLAGS::PRIVATE_NO_TAGS);
}

bool NodeCopier::IsCopied(const BaseList2D& member) const {
    // A plug-in's tag may hold a whole result, which a deform copy would keep alive after it has been replaced.
    return !HasAny(flags_, COPYFLAGS::CACHE_BUILD) || member.kind_ != Tbase || member.GetPlugin().isBuiltIn;
}

void NodeCopier::AssignIdentitiesBelow(const BaseList2D& node) {
    for (const NodeList* branch : node.branches_) {
        // The tests must match those in `Fill` and `FillBranch`, or links would be turned to
        // copies that are never made.
        if (!IsCopied(*branch)) continue;
        for (const BaseList2D& member : NodeRange(branch->GetFirst())) {
            if (!IsCopied(member)) continue;
            trans_.Add(BaseLink(&member), MakeIdentity());
            AssignIdentitiesBelow(member);
        }
    }
}

std::unique_ptr<BaseList2D> NodeCopier::MakeCopy(const BaseList2D& source) {
    std::unique_ptr<BaseList2D> copy = BaseList2D::Alloc(source.GetType());
    if (!copy) return nullptr;
    copy->TakeIdentity(trans_.Translate(BaseLink(&source)));
    return Fill(source, *copy) ? std::move(copy) : nullptr;
}

bool NodeCopier::Fill(const BaseList2D& source, BaseList2D& destination) {
    destination.name_ = source.name_;
    destination.data_ = source.data_.GetClone(&trans_);
    destination.dynamicDescription_.CopyFrom(source.dynamicDescription_);
    if (!HasAny(flags_, COPYFLAGS::NO_BITS)) {
        destination.bits_ = source.bits_;
        destination.nBits_ = source.nBits_;
    }
    source.CopyContents(destination);
    destination.SetDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::DESCRIPTION);

    // Lists are matched by index, which relies on nodes of one type having the same lists in the
    // same order.
    for (std::size_t i = 0; i < source.branches_.size(); ++i)
        if (IsCopied(*source.branches_[i]) && !FillBranch(*source.branches_[i], *destination.branches_[i]))
            return false;

    NodeData* data = source.nodeData_.get();
    // The plug-in comes last, so it finds the parameters and the copied lists in place.
    return !data || data->CopyTo(destination.nodeData_.get(), data->Get(), &destination, flags_, &trans_);
}

bool NodeCopier::FillBranch(const NodeList& source, NodeList& destination) {
    // Removes what the destination held before, including anything that initialising it inserted.
    // Lists that `IsCopied` rejects are not cleared.
    destination.Clear();
    for (const BaseList2D& member : NodeRange(source.GetFirst()))
        if (IsCopied(member) && !destination.Append(MakeCopy(member))) return false;
    return true;
}

}  // namespace Host
