/*
 * Turns a node and all that its branches hold into nested chunks of a file, and back. Write and
 * Read each handle one node: its type, its identity, then its state. The state includes the
 * branches, whose members go through Write and Read again, so the recursion follows ownership.
 * Reading takes the values in the order in which writing puts them, so a change to one side needs
 * the same change to the other.
 */
#include "Platform/Host/Nodes/NodeStorage.h"

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/HyperFile.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Host {

namespace {

/// Adds the entries of `initial` that `stored` lacks, among the user data too.
void AddMissing(BaseContainer& stored, const BaseContainer& initial) {
    // A stored value wins over an initial one: stored {1: 5} and initial {1: 0, 2: 7} give {1: 5,
    // 2: 7}. Only the user data container is merged entry by entry.
    for (const auto& [id, value] : initial) {
        if (!stored.Contains(id))
            stored.InsData(id, value);
        else if (id == ID_USERDATA && value.GetContainer())
            AddMissing(stored.GetOrMakeContainer(id), *value.GetContainer());
    }
}

}  // namespace

bool NodeStorage::Fail(String reason) {
    // The innermost node fails first, so the calls from the nodes around it leave its reason in
    // place.
    if (error_.IsEmpty()) error_ = std::move(reason);
    return false;
}

bool NodeStorage::Write(const BaseList2D& node) {
    const auto writeNode = [&] {
        return file_.WriteInt32(node.GetType()) && file_.WriteLink(BaseLink(&node)) && WriteState(node);
    };
    return file_.WriteChunk(0, writeNode) || Fail("\"" + node.GetName().Escaped() + "\" cannot be written");
}

std::unique_ptr<BaseList2D> NodeStorage::Read() {
    std::unique_ptr<BaseList2D> node;
    const auto readNode = [&](int) {
        int type = 0;
        BaseLink identity;
        if (!file_.ReadInt32(type) || !file_.ReadLink(identity)) return false;
        // A node without an identity, or with one that a live node already has, is refused; two
        // nodes must not share one.
        if (!identity.GetIdentity() || identity.ForceGetLink()) return false;
        node = BaseList2D::Alloc(type);
        if (!node) return Fail("it needs the missing plug-in " + String::IntToString(type));
        node->TakeIdentity(identity);
        return ReadState(*node) || Fail("\"" + node->GetName().Escaped() + "\" cannot be read");
    };
    if (file_.ReadChunk(readNode)) return node;
    // Counts only where nothing more precise was recorded, such as for an unreadable type.
    Fail("it is damaged");
    return nullptr;
}

bool NodeStorage::WriteState(const BaseList2D& node) {
    // The switches are stored as the indices of those that are set: with 14 and 63 on, the array
    // is [14, 63].
    std::vector<int> setNBits;
    for (int bit = 0; bit < BaseList2D::NBitCount; ++bit)
        if (node.nBits_[bit]) setNBits.push_back(bit);

    if (!file_.WriteString(node.name_) || !file_.WriteInt32(node.bits_) || !file_.WriteArray(setNBits) ||
        !file_.WriteContainer(node.data_) || !node.dynamicDescription_.Write(file_) || !node.WriteContents(file_))
        return false;
    for (const NodeList* branch : node.branches_)
        if (!WriteBranch(*branch)) return false;

    NodeData* data = node.nodeData_.get();
    // The chunk is written even without node data, so that the reader finds one. Its level comes
    // back as the `level` that ReadState hands to the data.
    return file_.WriteChunk(node.GetPlugin().diskLevel, [&] { return !data || data->Write(data->Get(), &file_); });
}

bool NodeStorage::ReadState(BaseList2D& node) {
    std::vector<int> setNBits;
    BaseContainer stored;
    // The damaged values are counted over the whole file, so the count so far marks where those of
    // this node begin.
    const int damagedValueCount = file_.GetDamagedValueCount();
    if (!file_.ReadString(node.name_) || !file_.ReadInt32(node.bits_) || !file_.ReadArray(setNBits) ||
        !file_.ReadContainer(stored) || !node.dynamicDescription_.Read(file_))
        return false;
    for (const int bit : setNBits) {
        if (bit < 0 || bit >= BaseList2D::NBitCount) return false;
        node.nBits_[bit] = true;
    }
    // Parameters that the class has gained since the file was written keep their initial values.
    AddMissing(stored, node.data_);
    node.data_ = std::move(stored);
    SayDamagedValues(node, damagedValueCount);

    if (!node.ReadContents(file_)) return false;
    // Branches are matched by order alone: the nth chunk goes to the nth branch that registered
    // itself with the node.
    for (NodeList* branch : node.branches_)
        if (!ReadBranch(*branch)) return false;

    NodeData* data = node.nodeData_.get();
    return file_.ReadChunk([&](int level) { return !data || data->Read(&node, &file_, level); });
}

/// Names each parameter of the node that its type could not read whole, in a line of its own; values that are no
/// parameter of the node are said once together.
void NodeStorage::SayDamagedValues(BaseList2D& node, int firstDamaged) {
    const std::vector<std::vector<int>>& damaged = file_.GetDamagedValues();
    if (std::ssize(damaged) <= firstDamaged) return;
    Description description;
    const bool isDescribed = node.GetDescription(&description);
    const String in = source_.IsEmpty() ? String() : " in " + source_.Escaped();
    bool isUnnamedSaid = false;
    for (auto value = damaged.begin() + firstDamaged; value != damaged.end(); ++value) {
        const auto isValue = [&](const DescriptionEntry& entry) {
            // The path must agree in depth and at each level: {700, 2} fits neither {700} nor
            // {700, 3}.
            if (entry.id.GetDepth() != std::ssize(*value)) return false;
            for (int level = 0; level < entry.id.GetDepth(); ++level)
                if (entry.id[level].id != (*value)[level]) return false;
            return !value->empty();
        };
        const auto entry = isDescribed ? std::ranges::find_if(description, isValue) : description.end();
        if (entry != description.end()) {
            GePrint("\"" + entry->settings.GetString(DESC_NAME, String::IntToString(value->back())).Escaped() +
                    "\" of \"" + node.name_.Escaped() + "\"" + in +
                    " could not be read whole; what could be read of it is kept");
        } else if (!std::exchange(isUnnamedSaid, true)) {
            GePrint("\"" + node.name_.Escaped() + "\"" + in +
                    " has values that could not be read whole; what could be read of them is kept");
        }
    }
}

bool NodeStorage::WriteBranch(const NodeList& branch) {
    return file_.WriteChunk(0, [&] {
        for (const BaseList2D& member : NodeRange(branch.GetFirst()))
            if (!Write(member)) return false;
        return true;
    });
}

bool NodeStorage::ReadBranch(NodeList& branch) {
    // Members that the new node already has give way to the stored ones, which would otherwise be
    // appended behind them.
    branch.Clear();
    return file_.ReadChunk([&](int) {
        // No member count is stored; the branch ends where its chunk does.
        while (file_.GetRemaining() > 0) {
            std::unique_ptr<BaseList2D> member = Read();
            // A member of the wrong kind is a read failure here, before Adopt would reject it as
            // an argument.
            if (!member || !member->IsInstanceOf(branch.GetKind())) return false;
            branch.Append(std::move(member));
        }
        return true;
    });
}

}  // namespace Host
