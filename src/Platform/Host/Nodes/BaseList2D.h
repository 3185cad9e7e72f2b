#pragma once

#include <array>
#include <bitset>
#include <functional>

#include "Platform/Host/Descriptions/DynamicDescription.h"
#include "Platform/Host/Nodes/NodeList.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/Flags.h"

struct BasePlugin;

namespace Host {
class NodeCopier;
class NodeStorage;
class UndoStack;
}  // namespace Host

/// A node: anything that has a type, a name and parameters, lies in a list, and can be linked to.
/// A node outside a list belongs to a `unique_ptr`; inserting it hands it to the list, and `Remove` hands it back.
class BaseList2D {
public:
    /// A new node of a registered type, initialised; null for an unknown type and when its plug-in's `Init` fails.
    static std::unique_ptr<BaseList2D> Alloc(int type);

    /// For the registry alone: use `Alloc`. `kind` is what the node's children are instances of.
    explicit BaseList2D(int kind = Tbaselist2d);
    virtual ~BaseList2D();
    BaseList2D(const BaseList2D&) = delete;
    BaseList2D& operator=(const BaseList2D&) = delete;

    // Identity

    int GetType() const { return type_; }
    /// Whether the node has this type or is of this kind, such as `Obase`.
    virtual bool IsInstanceOf(int id) const;
    /// The name and the flags that the type was registered with.
    const String& GetTypeName() const;
    int GetInfo() const;
    const BasePlugin& GetPlugin() const { return *plugin_; }
    /// A number that no other node of this process has, and that survives undo.
    std::uint64_t GetGUID() const { return identity_->guid; }

    const String& GetName() const { return name_; }
    void SetName(String name) { name_ = std::move(name); }

    /// This node as a derived class; null when it is not one.
    template <class Node>
    Node* As() {
        return dynamic_cast<Node*>(this);
    }
    template <class Node>
    const Node* As() const {
        return dynamic_cast<const Node*>(this);
    }

    /// The plug-in's instance behind the node; null when there is none or it is not a `Data`.
    template <class Data = NodeData>
    Data* GetNodeData() const {
        return dynamic_cast<Data*>(nodeData_.get());
    }

    // Place

    BaseList2D* GetNext() const { return next_; }
    BaseList2D* GetPred() const { return pred_; }
    BaseList2D* GetDown() const { return children_.GetFirst(); }
    BaseList2D* GetDownLast() const { return children_.GetLast(); }
    /// The node whose child this is.
    BaseList2D* GetUp() const;
    /// The node that owns this one in any way: its parent, a tag's object, a shader's user, a cache's generator.
    BaseList2D* GetMain() const { return owner_; }
    /// The list that the node lies in, if any.
    NodeList* GetList() const { return list_; }
    BaseDocument* GetDocument() const;
    /// Whether a node is this one, or lies in one of its lists at any depth.
    bool Contains(const BaseList2D& node) const;

    /// Inserts a child after `pred`, or first.
    template <class Node>
    Node* InsertChild(std::unique_ptr<Node> child, BaseList2D* pred = nullptr) {
        return children_.Insert(std::move(child), pred);
    }
    template <class Node>
    Node* AppendChild(std::unique_ptr<Node> child) {
        return children_.Append(std::move(child));
    }

    /// Takes the node out of its list; null when it lies in none.
    [[nodiscard]] std::unique_ptr<BaseList2D> Remove();
    /// Frees a node that lies in a list. Its plug-in's `Free` still sees it in its document.
    void Delete();

    /// Visits this node and then, depth first, all that it owns in lists. The visitor must not remove any.
    void ForEachNode(const std::function<void(BaseList2D&)>& visit);

    BaseShader* GetFirstShader() const;
    /// Makes the node the owner of a shader, after `pred` or first.
    template <class Shader>
    Shader* InsertShader(std::unique_ptr<Shader> shader, BaseList2D* pred = nullptr) {
        return shaders_.Insert(std::move(shader), pred);
    }

    // Parameters

    /// The stored parameters; never null. Writing to it tells nobody. User data is the sub-container `ID_USERDATA`.
    BaseContainer* GetDataInstance() { return &data_; }
    const BaseContainer* GetDataInstance() const { return &data_; }

    /// Reads a copy of a parameter, asking the plug-in first. A one-level id that was never set reads as no value;
    /// a deeper address that leads nowhere fails.
    bool GetParameter(const DescID& id, GeData& value, DESCFLAGS_GET flags = DESCFLAGS_GET::NONE) const;
    /// The same, with no value for a failure.
    GeData GetParameter(const DescID& id) const;
    /// Writes a parameter, offering it to the plug-in first; then marks the node's data changed and sends it
    /// `MSG_DESCRIPTION_POSTSETPARAMETER`. Unless forced, a value equal to the present one does none of this.
    bool SetParameter(const DescID& id, GeData value, DESCFLAGS_SET flags = DESCFLAGS_SET::NONE);

    /// Fills a description with the parameters of the node's kind, its class and its user data.
    bool GetDescription(Description* description, DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE);
    /// Whether the artist may edit a parameter now.
    bool GetEnabling(const DescID& id);
    /// The description of the user data; never null.
    DynamicDescription* GetDynamicDescription() { return &dynamicDescription_; }
    const DynamicDescription* GetDynamicDescription() const { return &dynamicDescription_; }

    // Messages

    /// Sends a message (see Messages.h) to the node and its plug-in.
    bool Message(int type, void* data = nullptr);
    /// Sends a message to this node and all that it owns.
    void MultiMessage(int type, void* data = nullptr);

    /// Asks for `MSG_NOTIFY_EVENT` whenever `event` happens to `target`.
    bool AddEventNotification(BaseList2D* target, NOTIFY_EVENT event);
    bool FindEventNotification(const BaseList2D* target, NOTIFY_EVENT event) const;
    bool RemoveEventNotification(BaseList2D* target, NOTIFY_EVENT event);

    // State

    bool GetBit(int mask) const { return (bits_ & mask) != 0; }
    void SetBit(int mask) { SetAllBits(bits_ | mask); }
    void DelBit(int mask) { SetAllBits(bits_ & ~mask); }
    bool GetNBit(NBIT bit) const { return nBits_[ToBits(bit)]; }
    void ChangeNBit(NBIT bit, NBITCONTROL control);

    /// A count that grows whenever one of the given aspects changes. No two changes, even of different nodes, give
    /// the same count.
    unsigned GetDirty(DIRTYFLAGS flags) const;
    /// The same over this node and all that it owns.
    unsigned GetHDirty(HDIRTYFLAGS flags) const;
    /// Counts a change. A change to the data of a tag or shader is one to its owner's data too.
    void SetDirty(DIRTYFLAGS flags);

    // Copies

    /// A copy of the node and all that it owns, with the links among them turned to the copies; null on failure.
    /// Each copy is allocated, initialised, given the parameters, and handed to the plug-in's `CopyTo`.
    std::unique_ptr<BaseList2D> GetClone(COPYFLAGS flags = COPYFLAGS::NONE) const;
    /// Makes another node of the same type a copy of this one; it keeps its identity and its place.
    bool CopyTo(BaseList2D* destination, COPYFLAGS flags = COPYFLAGS::NONE) const;

protected:
    // For node classes that hold more than parameters. `destination` is of the same class.
    virtual void CopyContents(BaseList2D& destination) const;
    virtual bool WriteContents(HyperFile& file) const;
    virtual bool ReadContents(HyperFile& file);

    /// For parameters that live outside the container; false for any other id.
    virtual bool GetOwnParameter(int id, GeData& value) const;
    virtual bool SetOwnParameter(int id, const GeData& value);

    /// Called before a dirty count is read, so that a node that is behind in an evaluation can catch up.
    virtual void CatchUp() const {}
    /// A dirty count as it stands.
    unsigned PeekDirty(DIRTYFLAGS flags) const;

    /// Lets the plug-ins of this node and of all that it owns go. A derived class whose members they may use calls this
    /// first in its destructor.
    void FreeNodeData();
    /// Records that this node owns one that lies in no list.
    void Own(BaseList2D& node) { node.owner_ = this; }

private:
    friend class BaseLink;
    friend class NodeList;
    friend class Host::NodeCopier;
    friend class Host::NodeStorage;
    friend class Host::UndoStack;

    static constexpr int DirtyAspectCount = 9;
    static constexpr int NBitCount = 128;

    bool InitNodeData();
    void TakeIdentity(const BaseLink& link);
    void SetAllBits(int bits);
    void Notify(NOTIFY_EVENT event, UNDOTYPE undoType = UNDOTYPE::NONE);
    bool StoreParameter(const DescID& id, GeData value, DESCFLAGS_SET flags);
    void AnnounceParameter(const DescID& id);
    void AnnounceToShaderUser();

    int type_ = 0;
    int kind_;
    std::shared_ptr<const BasePlugin> plugin_;
    std::shared_ptr<Host::NodeIdentity> identity_;
    std::unique_ptr<NodeData> nodeData_;
    bool isInitializing_ = false;

    BaseList2D* owner_ = nullptr;
    NodeList* list_ = nullptr;
    BaseList2D* next_ = nullptr;
    BaseList2D* pred_ = nullptr;
    /// Tells undo whether the node has been moved.
    unsigned insertionCount_ = 0;

    String name_;
    BaseContainer data_;
    DynamicDescription dynamicDescription_;
    int bits_ = 0;
    std::bitset<NBitCount> nBits_;
    std::array<unsigned, DirtyAspectCount> dirtyCounts_{};

    /// Every list of this node, those of derived classes included.
    std::vector<NodeList*> branches_;
    NodeList shaders_;
    NodeList children_;
};

/// Hands over a node as a derived class; null, and the node freed, when it is not one.
template <class Node>
std::unique_ptr<Node> NodeCast(std::unique_ptr<BaseList2D> node) {
    if (!node || !node->As<Node>()) return nullptr;
    return std::unique_ptr<Node>(static_cast<Node*>(node.release()));
}

/// A clone that has the class of its original.
template <class Node>
std::unique_ptr<Node> CloneNode(const Node& node, COPYFLAGS flags = COPYFLAGS::NONE) {
    return NodeCast<Node>(node.BaseList2D::GetClone(flags));
}
