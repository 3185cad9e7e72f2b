#include "Platform/Host/Documents/UndoStack.h"

#include <algorithm>

#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/NodeData.h"

namespace Host {

namespace {

constexpr std::size_t MaximumStepCount = 100;

constexpr COPYFLAGS NodeAlone = COPYFLAGS::PRIVATE_UNDO | COPYFLAGS::NO_HIERARCHY | COPYFLAGS::NO_BITS;

bool IsChange(UNDOTYPE type) {
    return type == UNDOTYPE::CHANGE || type == UNDOTYPE::CHANGE_SMALL;
}

/// The caches that a node has gone into were built from the state that is being undone.
void InvalidateCachesAbove(BaseList2D* node) {
    for (; node; node = node->GetMain())
        if (BaseObject* object = node->As<BaseObject>()) object->InvalidateCache();
}

/// A modifier goes into the deformed copy of the object above it and not into that object's cache, so taking back
/// its change works as the change did: the copy is deformed again, and only what holds that object is built afresh.
void InvalidateCachesAboveChange(BaseList2D& node) {
    const BaseObject* object = node.As<BaseObject>();
    const bool isModifier = object && (object->GetInfo() & OBJECT_MODIFIER) && object->GetUp();
    InvalidateCachesAbove(isModifier ? object->GetUp()->GetMain() : &node);
}

}  // namespace

UndoStack::UndoStack() = default;
UndoStack::~UndoStack() = default;

void UndoStack::Start() {
    if (openCount_++ > 0) return;
    if (steps_.size() == MaximumStepCount) steps_.pop_front();
    steps_.emplace_back();
}

bool UndoStack::End() {
    if (openCount_ == 0) return false;
    --openCount_;
    return true;
}

bool UndoStack::Add(UNDOTYPE type, BaseList2D& node) {
    if (openCount_ == 0 || !(IsChange(type) || type == UNDOTYPE::NEWOBJ || type == UNDOTYPE::DELETEOBJ)) return false;
    const BaseLink link(&node);
    const auto isEarlierChange = [&](const Entry& entry) { return IsChange(entry.type) && entry.node == link; };
    if (IsChange(type) && std::ranges::any_of(steps_.back(), isEarlierChange)) return true;

    std::unique_ptr<BaseList2D> snapshot;
    if (type != UNDOTYPE::NEWOBJ) {
        snapshot = node.GetClone(IsChange(type) ? NodeAlone : COPYFLAGS::PRIVATE_UNDO);
        if (!snapshot) return false;
    }
    steps_.back().push_back({type, link, GetPlace(node), node.insertionCount_, std::move(snapshot)});
    node.Notify(NOTIFY_EVENT::UNDO, type);
    return true;
}

bool UndoStack::Undo() {
    if (steps_.empty()) return false;
    Step step = std::move(steps_.back());
    steps_.pop_back();
    openCount_ = 0;
    for (auto entry = step.rbegin(); entry != step.rend(); ++entry) TakeBack(*entry);
    return true;
}

void UndoStack::FreeRetired() {
    retiredData_.clear();
    retiredNodes_.clear();
}

UndoStack::Place UndoStack::GetPlace(const BaseList2D& node) {
    if (!node.list_) return {};
    const std::vector<NodeList*>& branches = node.owner_->branches_;
    return {BaseLink(node.owner_), std::size_t(std::ranges::find(branches, node.list_) - branches.begin()),
            BaseLink(node.pred_)};
}

NodeList* UndoStack::FindList(const Place& place) {
    BaseList2D* owner = place.owner.ForceGetLink();
    return owner ? owner->branches_[place.branch] : nullptr;
}

void UndoStack::ClaimIdentities(BaseList2D& root) {
    root.ForEachNode([](BaseList2D& node) {
        // A node that was moved elsewhere since, without a record, keeps the identity.
        const bool isTaken = node.identity_->node && node.identity_->node != &node;
        node.TakeIdentity(isTaken ? BaseLink(std::make_shared<NodeIdentity>()) : BaseLink(&node));
    });
}

void UndoStack::TakeBack(Entry& entry) {
    BaseList2D* node = entry.node.ForceGetLink();
    if (node && !IsChange(entry.type)) InvalidateCachesAbove(node);

    if (entry.type == UNDOTYPE::NEWOBJ) {
        if (node && node->list_) Retire(*node);
    } else if (IsChange(entry.type)) {
        if (node) {
            InvalidateCachesAboveChange(*node);
            Restore(*node, entry);
            // What depends on the node sees a change, as it saw the one that is undone.
            node->SetDirty(DIRTYFLAGS::DATA);
        }
    } else if (NodeList* list = FindList(entry.place); list && !(node && node->list_)) {
        // Whoever still holds the removed node no longer holds the one that links mean.
        if (node) node->ForEachNode([](BaseList2D& removed) { removed.identity_->node = nullptr; });
        ClaimIdentities(*entry.snapshot);
        InvalidateCachesAbove(list->Insert(std::move(entry.snapshot), entry.place.pred.ForceGetLink()));
    }
}

void UndoStack::Restore(BaseList2D& node, const Entry& entry) {
    // As for a clone, the plug-in starts afresh: what it has computed belongs to the state that is being undone.
    RetireData(node);
    for (const NodeList* branch : node.branches_)
        while (branch != &node.children_ && branch->GetFirst()) Retire(*branch->GetFirst());
    if (node.InitNodeData()) entry.snapshot->CopyTo(&node, NodeAlone);
    ClaimIdentities(node);

    NodeList* list = FindList(entry.place);
    if (node.insertionCount_ != entry.insertionCount && node.list_ && list && !node.Contains(list->GetOwner()))
        InvalidateCachesAbove(list->Insert(node.Remove(), entry.place.pred.ForceGetLink()));
}

void UndoStack::RetireData(BaseList2D& node) {
    if (!node.nodeData_) return;
    node.nodeData_->Free(&node);
    retiredData_.push_back(std::move(node.nodeData_));
}

void UndoStack::Retire(BaseList2D& root) {
    root.ForEachNode([&](BaseList2D& node) { RetireData(node); });
    root.ForEachNode([](BaseList2D& node) { node.TakeIdentity(BaseLink(std::make_shared<NodeIdentity>())); });
    retiredNodes_.push_back(root.Remove());
}

}  // namespace Host
