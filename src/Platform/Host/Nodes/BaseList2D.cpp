/*
 * Makes nodes from registered plugins and keeps their place in a tree of owned lists, their dirty
 * counts, messages and notifications. `Alloc` sets the type, name, plugin and described defaults
 * of a node before its node data is initialized. Event listeners refer to nodes by a shared
 * identity, which the destructor clears, so that a receiver that is gone can be told from a living
 * one. A change stamps the touched aspects with a new reading of the clock, and a data change in a
 * tag or shader climbs to its owner.
 */
#include "Platform/Host/Nodes/BaseList2D.h"

#include <algorithm>
#include <atomic>

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeCopier.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace {

// An aspect's position here is its index in `dirtyCounts_`; the constructor asserts that both have
// the same size.
constexpr DIRTYFLAGS DirtyAspects[] = {DIRTYFLAGS::MATRIX,
                                       DIRTYFLAGS::DATA,
                                       DIRTYFLAGS::SELECT,
                                       DIRTYFLAGS::CACHE,
                                       DIRTYFLAGS::CHILDREN,
                                       DIRTYFLAGS::DESCRIPTION,
                                       DIRTYFLAGS::SELECTION_OBJECTS,
                                       DIRTYFLAGS::SELECTION_TAGS,
                                       DIRTYFLAGS::SELECTION_MATERIALS};

/// All dirty counts are readings of this one clock, so the greatest of several tells whether any has changed.
std::atomic<unsigned> dirtyClock = 0;

// The plugin's own factory goes before the class that its type stands for. A type without a class
// gives null, and then `Alloc` does too.
std::unique_ptr<BaseList2D> MakeNode(const BasePlugin& plugin) {
    if (plugin.makeNode) return plugin.makeNode();
    switch (plugin.type) {
        case PLUGINTYPE::OBJECT: return std::make_unique<BaseObject>();
        case PLUGINTYPE::TAG: return std::make_unique<BaseTag>();
        case PLUGINTYPE::SHADER: return std::make_unique<BaseShader>();
        case PLUGINTYPE::MATERIAL: return std::make_unique<BaseMaterial>();
        case PLUGINTYPE::VIDEOPOST: return std::make_unique<BaseVideoPost>();
        case PLUGINTYPE::SCENEHOOK:
        case PLUGINTYPE::SCENESAVER:
        case PLUGINTYPE::SCENELOADER:
        case PLUGINTYPE::NODE: return std::make_unique<BaseList2D>();
        default: return nullptr;
    }
}

void StoreDescribedDefaults(const String& descriptionName, BaseContainer& data) {
    if (descriptionName.IsEmpty()) return;
    // A description that cannot be read is reported when it is asked for.
    String error;
    const auto description = Host::FindDescription(descriptionName, error);
    if (!description) return;
    for (const DescriptionEntry& entry : *description) {
        const GeData* value = entry.settings.GetDataPointer(DESC_DEFAULT);
        if (!value) continue;
        // An ID of one level goes into the node's own data, any other into the user data
        // container, under its last level alone.
        BaseContainer& container = entry.id.GetDepth() == 1 ? data : data.GetOrMakeContainer(ID_USERDATA);
        container.SetData(entry.id.GetLast().id, *value);
    }
}

/// The aspects of a node that a count over a hierarchy takes in.
DIRTYFLAGS SelectAspects(const BaseList2D& node, HDIRTYFLAGS flags) {
    const auto when = [&](HDIRTYFLAGS wanted, DIRTYFLAGS aspects) {
        return HasAny(flags, wanted) ? aspects : DIRTYFLAGS::NONE;
    };
    constexpr DIRTYFLAGS Contents = DIRTYFLAGS::DATA | DIRTYFLAGS::CHILDREN;
    // A node that the flags do not ask for adds nothing: with OBJECT_MATRIX alone, an object gives
    // MATRIX, while a tag gives NONE and so a count of 0.
    if (node.IsInstanceOf(Tbase)) return when(HDIRTYFLAGS::TAG, Contents);
    if (node.IsInstanceOf(Xbase)) return when(HDIRTYFLAGS::SHADER, Contents);
    if (node.IsInstanceOf(Mbase)) return when(HDIRTYFLAGS::MATERIAL, Contents);
    if (!node.IsInstanceOf(Obase)) return when(HDIRTYFLAGS::OBJECT_HIERARCHY, Contents);
    return when(HDIRTYFLAGS::OBJECT, DIRTYFLAGS::DATA) | when(HDIRTYFLAGS::OBJECT_MATRIX, DIRTYFLAGS::MATRIX) |
           when(HDIRTYFLAGS::OBJECT_HIERARCHY, DIRTYFLAGS::CHILDREN);
}

}  // namespace

std::unique_ptr<BaseList2D> BaseList2D::Alloc(int type) {
    std::shared_ptr<const BasePlugin> plugin = FindPlugin(type);
    std::unique_ptr<BaseList2D> node = plugin ? MakeNode(*plugin) : nullptr;
    if (!node) return nullptr;
    node->type_ = type;
    node->name_ = plugin->name;
    node->plugin_ = std::move(plugin);
    // The defaults go in before `InitNodeData`, so that the `Init` of the node data finds them and
    // may replace them.
    StoreDescribedDefaults(node->plugin_->description, node->data_);
    return node->InitNodeData() ? std::move(node) : nullptr;
}

BaseList2D::BaseList2D(int kind)
    : kind_(kind), dynamicDescription_(*this), shaders_(*this, Xbase), children_(*this, kind) {
    static_assert(std::size(DirtyAspects) == DirtyAspectCount);
    TakeIdentity(BaseLink(std::make_shared<Host::NodeIdentity>()));
    // Both counts start at a new reading of the clock, so a new node shows up as a change to
    // whoever compares counts.
    SetDirty(DIRTYFLAGS::DATA | DIRTYFLAGS::MATRIX);
}

BaseList2D::~BaseList2D() {
    // The lists of derived classes are gone by now.
    branches_ = {&shaders_, &children_};
    // Runs in the body, while the shaders and children still exist, so that the node data below
    // this node is freed too.
    FreeNodeData();
    // A snapshot that only shares the identity must not clear it for the node that answers to it.
    if (identity_->node == this) identity_->node = nullptr;
}

// A plugin without an allocator succeeds with no node data. After a failed `Init` the data stays
// in place, so its `Free` is still called when `Alloc` drops the node.
bool BaseList2D::InitNodeData() {
    if (!plugin_->allocator) return true;
    nodeData_ = plugin_->allocator();
    if (!nodeData_) return false;
    nodeData_->node_ = this;
    isInitializing_ = true;
    const bool succeeded = nodeData_->Init(this);
    isInitializing_ = false;
    return succeeded;
}

// Frees a node's data before that of the nodes it owns. A second call finds no data and does
// nothing, as when the destructor follows `Delete`.
void BaseList2D::FreeNodeData() {
    ForEachNode([](BaseList2D& node) {
        if (node.nodeData_) node.nodeData_->Free(&node);
        node.nodeData_.reset();
    });
}

void BaseList2D::TakeIdentity(const BaseLink& link) {
    // The old identity is let go first, or links to it would still lead here.
    if (identity_ && identity_->node == this) identity_->node = nullptr;
    identity_ = link.GetIdentity();
    // An undo snapshot shares the identity of its living original, but does not answer to it.
    if (!identity_->node) identity_->node = this;
}

bool BaseList2D::IsInstanceOf(int id) const {
    return id == type_ || id == kind_ || id == Tbaselist2d;
}

const String& BaseList2D::GetTypeName() const {
    return plugin_->name;
}

int BaseList2D::GetInfo() const {
    return plugin_->info;
}

// Only an owner that holds this node among its children counts; a node in another branch, such as
// a shader, gets null.
BaseList2D* BaseList2D::GetUp() const {
    return owner_ && list_ == &owner_->children_ ? owner_ : nullptr;
}

// Climbs through owners of every branch, unlike `GetUp`, so a shader finds its document too. Null
// when the topmost node is not a document.
BaseDocument* BaseList2D::GetDocument() const {
    const BaseList2D* top = this;
    while (top->owner_) top = top->owner_;
    return top->type_ == Tbasedocument ? static_cast<BaseDocument*>(const_cast<BaseList2D*>(top)) : nullptr;
}

// Climbs from `node` to its owners instead of searching downwards. A node contains itself.
bool BaseList2D::Contains(const BaseList2D& node) const {
    return &node == this || (node.list_ && Contains(*node.owner_));
}

std::unique_ptr<BaseList2D> BaseList2D::Remove() {
    return list_ ? list_->Remove(*this) : nullptr;
}

// Does nothing to a node that is in no list. The node data is freed while the node still hangs in
// its tree; dropping the result of `Remove` then destroys the node, so no member may be used after
// it.
void BaseList2D::Delete() {
    if (!list_) return;
    FreeNodeData();
    list_->Remove(*this);
}

// Visits a node before its branches. The next sibling is read only after the visit, so `visit`
// must not remove nodes.
void BaseList2D::ForEachNode(const std::function<void(BaseList2D&)>& visit) {
    visit(*this);
    for (const NodeList* branch : branches_)
        for (BaseList2D* node = branch->GetFirst(); node; node = node->next_) node->ForEachNode(visit);
}

BaseShader* BaseList2D::GetFirstShader() const {
    return static_cast<BaseShader*>(shaders_.GetFirst());
}

// The node is marked dirty before its node data gets the message. Without node data the answer is
// true.
bool BaseList2D::Message(int type, void* data) {
    if (type == MSG_UPDATE || type == MSG_CHANGE) {
        SetDirty(DIRTYFLAGS::DATA);
        AnnounceToShaderUser();
    }
    return !nodeData_ || nodeData_->Message(this, type, data);
}

void BaseList2D::MultiMessage(int type, void* data) {
    // A receiver may add and delete nodes.
    BaseLinkArray receivers;
    // Links are collected first: one whose node has been deleted meanwhile is skipped, and a node
    // added meanwhile gets no message.
    ForEachNode([&](BaseList2D& node) { receivers.emplace_back(&node); });
    for (const BaseLink& link : receivers)
        if (BaseList2D* node = link.ForceGetLink()) node->Message(type, data);
}

// The entry is kept with the target's identity. Asking twice for the same event keeps one entry
// and still gives true.
bool BaseList2D::AddEventNotification(BaseList2D* target, NOTIFY_EVENT event) {
    if (!target) return false;
    if (!FindEventNotification(target, event)) target->identity_->listeners.push_back({identity_, ToBits(event)});
    return true;
}

bool BaseList2D::FindEventNotification(const BaseList2D* target, NOTIFY_EVENT event) const {
    return target && std::ranges::any_of(target->identity_->listeners,
                                         [&](const auto& listener) { return listener.IsFor(this, ToBits(event)); });
}

// True only when an entry was erased.
bool BaseList2D::RemoveEventNotification(BaseList2D* target, NOTIFY_EVENT event) {
    return target && std::erase_if(target->identity_->listeners,
                                   [&](const auto& listener) { return listener.IsFor(this, ToBits(event)); });
}

void BaseList2D::Notify(NOTIFY_EVENT event, UNDOTYPE undoType) {
    NotifyEventData data{GetDocument(), this, event, undoType};
    // A copy is walked, since a receiver may add or remove notifications while it handles the
    // message.
    for (const auto& listener : std::vector(identity_->listeners)) {
        BaseList2D* receiver = BaseLink(listener.receiver.lock()).ForceGetLink();
        if (receiver && listener.event == ToBits(event)) receiver->Message(MSG_NOTIFY_EVENT, &data);
    }
}

void BaseList2D::SetAllBits(int bits) {
    // Only a flip of BIT_ACTIVE counts as a change of selection; other bits are stored without
    // marking or notifying anything.
    const bool changesSelection = (bits ^ bits_) & BIT_ACTIVE;
    bits_ = bits;
    if (!changesSelection) return;
    SetDirty(DIRTYFLAGS::SELECT);
    if (BaseDocument* doc = GetDocument()) {
        doc->SetDirty(kind_ == Tbase   ? DIRTYFLAGS::SELECTION_TAGS
                      : kind_ == Mbase ? DIRTYFLAGS::SELECTION_MATERIALS
                                       : DIRTYFLAGS::SELECTION_OBJECTS);
    }
    Notify(NOTIFY_EVENT::SELECTIONBIT);
}

void BaseList2D::ChangeNBit(NBIT bit, NBITCONTROL control) {
    // A control other than TOGGLE and SET clears the bit.
    nBits_.set(ToBits(bit), control == NBITCONTROL::TOGGLE ? !GetNBit(bit) : control == NBITCONTROL::SET);
}

unsigned BaseList2D::PeekDirty(DIRTYFLAGS flags) const {
    unsigned count = 0;
    for (int aspect = 0; aspect < DirtyAspectCount; ++aspect)
        if (HasAny(flags, DirtyAspects[aspect])) count = std::max(count, dirtyCounts_[aspect]);
    return count;
}

unsigned BaseList2D::GetDirty(DIRTYFLAGS flags) const {
    CatchUp();
    return PeekDirty(flags);
}

// Reads through `PeekDirty`, so unlike `GetDirty` it does not call `CatchUp`.
unsigned BaseList2D::GetHDirty(HDIRTYFLAGS flags) const {
    unsigned count = PeekDirty(SelectAspects(*this, flags));
    for (const NodeList* branch : branches_)
        for (const BaseList2D& node : NodeRange(branch->GetFirst())) count = std::max(count, node.GetHDirty(flags));
    return count;
}

void BaseList2D::SetDirty(DIRTYFLAGS flags) {
    // One reading serves all flagged aspects, so they end up with equal counts.
    const unsigned now = ++dirtyClock;
    for (int aspect = 0; aspect < DirtyAspectCount; ++aspect)
        if (HasAny(flags, DirtyAspects[aspect])) dirtyCounts_[aspect] = now;
    // For a shader within a shader of a material, this marks the outer shader and then the
    // material, where it stops.
    if (owner_ && HasAny(flags, DIRTYFLAGS::DATA) && (kind_ == Tbase || kind_ == Xbase))
        owner_->SetDirty(DIRTYFLAGS::DATA);
}

std::unique_ptr<BaseList2D> BaseList2D::GetClone(COPYFLAGS flags) const {
    return Host::NodeCopier::Clone(*this, flags | COPYFLAGS::RECURSIONCHECK);
}

bool BaseList2D::CopyTo(BaseList2D* destination, COPYFLAGS flags) const {
    if (destination == this) return true;
    // Neither node may lie within the other, or the copy would replace part of its own source or
    // what holds it.
    if (!destination || destination->type_ != type_ || Contains(*destination) || destination->Contains(*this))
        return false;
    return Host::NodeCopier::Copy(*this, *destination, flags);
}

// A plain node has no further contents; the reading and writing defaults below report success.
void BaseList2D::CopyContents(BaseList2D&) const {}

bool BaseList2D::WriteContents(HyperFile&) const {
    return true;
}

bool BaseList2D::ReadContents(HyperFile&) {
    return true;
}
