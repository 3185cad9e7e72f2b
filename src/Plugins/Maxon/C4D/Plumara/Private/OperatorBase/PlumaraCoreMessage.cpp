/*
 * Carries requests from any thread to the main thread as host events and does them there in the
 * active document. A sender deposits its links in a locker and posts only the ticket; CoreMessage
 * takes the event, and Handle redeems the ticket and acts on the nodes that remain. A ticket has
 * to be redeemed or discarded, or its links stay in the locker. Tool changes arrive at CoreMessage
 * too, which is how the last host tool is known.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/IOperatorTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorInsertion.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Links on their way to the main thread. A message carries only a ticket, so that one from elsewhere cannot
/// pass for a pointer.
class LinkLocker {
public:
    std::intptr_t Deposit(BaseLinkArray links) {
        const std::lock_guard lock(mutex_);
        // Counting up before use makes the first ticket 1, and the lock keeps two senders from
        // getting the same one.
        deposits_[++lastTicket_] = std::move(links);
        return lastTicket_;
    }

    /// The nodes behind a ticket's links; null for those that are not in the document.
    AtomArray Redeem(std::intptr_t ticket, const BaseDocument& doc) {
        const std::lock_guard lock(mutex_);
        AtomArray nodes;
        // Taking the entry out makes a ticket good for one use; an unknown one gives an empty
        // array. A lost node keeps its place as null, because Insert tells operator and target
        // apart by position.
        if (const auto deposit = deposits_.extract(ticket))
            for (const BaseLink& link : deposit.mapped()) nodes.push_back(link.GetLink(&doc));
        return nodes;
    }

    void Discard(std::intptr_t ticket) {
        const std::lock_guard lock(mutex_);
        deposits_.erase(ticket);
    }

    std::size_t GetCount() {
        const std::lock_guard lock(mutex_);
        return deposits_.size();
    }

private:
    std::mutex mutex_;
    std::map<std::intptr_t, BaseLinkArray> deposits_;
    std::intptr_t lastTicket_ = 0;
};

LinkLocker linkLocker;

template <class Node>
Node* GetNode(const AtomArray& nodes, std::size_t index = 0) {
    return index < nodes.size() ? dynamic_cast<Node*>(nodes[index]) : nullptr;
}

// Has to name each type whose branch in Handle redeems links; one left out would keep its deposit
// when there is no document.
bool CarriesLinks(std::int64_t type) {
    using enum PlumaraCoreMessage::Type;
    return type == DeleteTag || type == SelectObject || type == InsertIntoStack || type == DeleteObjects ||
           type == EndHairBake || type == EndGuidesBake || type == CreatePendingClumps;
}

bool IsHostTool(int tool) {
    constexpr int Excepted = 200000087;
    return tool >= ID_MODELING_LIVESELECTION && tool <= ID_MODELING_ROTATE && tool != Excepted;
}

const IOperatorTool* FindOperatorTool(int toolId) {
    const auto plugin = FindPlugin(toolId, PLUGINTYPE::TOOL);
    return plugin ? dynamic_cast<const IOperatorTool*>(plugin->instance.get()) : nullptr;
}

void Select(BaseDocument& doc, BaseObject* object) {
    if (!object) return;
    doc.SetActiveObject(object);
    SetAttributesManagerToObjectMode();
}

void Insert(BaseDocument& doc, const AtomArray& nodes) {
    BaseObject* op = GetNode<BaseObject>(nodes, 0);
    if (!op) return;
    InsertOperator(&doc, op, GetNode<BaseObject>(nodes, 1));
    // The local matrix is relative to the parent, so it is reset only once the operator is in
    // place.
    op->SetMl({});
}

void DeleteWithUndo(BaseDocument& doc, const AtomArray& nodes) {
    // Deleting an object takes those below it along, and they may be listed too.
    BaseLinkArray objects;
    for (const BaseList2D* node : nodes)
        if (node && node->IsInstanceOf(Obase)) objects.emplace_back(node);
    // Leaves before StartUndo, so that a list without objects adds no empty undo step.
    if (objects.empty()) return;

    doc.StartUndo();
    for (const BaseLink& link : objects) {
        if (BaseList2D* object = link.GetLink(&doc)) {
            // The undo has to be recorded while the object is still in the document.
            doc.AddUndo(UNDOTYPE::DELETEOBJ, object);
            object->Delete();
        }
    }
    doc.EndUndo();
}

}  // namespace

void PlumaraCoreMessage::SendMessage(Type type, int value) {
    SpecialEventAdd(PluginId::CoreMessage, type, value);
}

void PlumaraCoreMessage::SendMessageWithBaseLink(Type type, const C4DAtomGoal* node) {
    if (node) SendMessageWithBaseLinkList(type, {node});
}

void PlumaraCoreMessage::SendMessageWithBaseLinkList(Type type, const std::vector<const C4DAtomGoal*>& nodes) {
    // The deposit is made before the event is posted, so the ticket is already valid when the
    // event arrives.
    SpecialEventAdd(PluginId::CoreMessage, type, linkLocker.Deposit(BaseLinkArray(nodes.begin(), nodes.end())));
}

bool PlumaraCoreMessage::CoreMessage(int id, const BaseContainer& message) {
    GuardCallback(nullptr, "Plumara Core Message", [&] {
        BaseDocument* doc = GetActiveDocument();
        if (id == PluginId::CoreMessage) Handle(message.GetInt64(BFM_CORE_PAR1), message.GetInt64(BFM_CORE_PAR2), doc);
        if (id == EVMSG_TOOLCHANGED && doc) FollowTool(*doc);
    });
    return true;
}

void PlumaraCoreMessage::Handle(std::int64_t type, std::int64_t payload, BaseDocument* doc) {
    // These two need no document, so they come before the test for one.
    if (type == RefreshAttributes) return RefreshAttributeManager();
    if (type == RequestEvaluation) return EventAdd(static_cast<EVENT>(payload));
    if (!doc) {
        if (type == SetDocumentFrame) PlPrintf("MSG_PL_SET_DOCUMENT_FRAME:: No active document!");
        // Without a document the links lead nowhere, and nothing else will redeem them.
        if (CarriesLinks(type)) linkLocker.Discard(payload);
        return;
    }

    // Redeems only when a branch asks, since the payload is not always a ticket: for
    // SetDocumentFrame with frame 5, redeeming up front would take the links of ticket 5 from
    // another message.
    const auto nodes = [&] { return linkLocker.Redeem(payload, *doc); };
    switch (type) {
        case LeaveTool: return ReturnToHostTool(*doc);
        case DeleteTag:
            if (BaseTag* tag = GetNode<BaseTag>(nodes())) tag->Delete();
            return;
        case SelectObject: return Select(*doc, GetNode<BaseObject>(nodes()));
        case InsertIntoStack: return Insert(*doc, nodes());
        // The frame is divided by the rate to give seconds: frame 48 at 24 frames per second is 2
        // seconds.
        case SetDocumentFrame: return doc->SetTime(BaseTime(static_cast<int>(payload), doc->GetFps()));
        case DeleteObjects: return DeleteWithUndo(*doc, nodes());
        case EndHairBake: return BakedHairModifier::EndBake(GetNode<BaseObject>(nodes()), doc);
        case EndGuidesBake: return BakeableInterface::EndBake(GetNode<BaseObject>(nodes()), doc);
        case CreatePendingClumps: return ClumpModifier::CreatePendingClumps(GetNode<BaseObject>(nodes()), doc);
    }
}

void PlumaraCoreMessage::ReturnToHostTool(BaseDocument& doc) const {
    // Does nothing unless one of the plug-in's tools is in use, so a late request does not take
    // away a host tool that the artist has picked since.
    if (activePlTool_ == 0 || doc.GetAction() == lastHostTool_) return;
    doc.SetAction(lastHostTool_);
    if (IsPlumara(doc.GetActiveObject())) SetAttributesManagerToObjectMode();
}

void PlumaraCoreMessage::FollowTool(BaseDocument& doc) {
    const int toolId = doc.GetAction();
    // Other tools leave the remembered one alone: after the move tool and then one of the
    // plug-in's, LeaveTool goes back to move.
    if (IsHostTool(toolId)) lastHostTool_ = toolId;

    const IOperatorTool* tool = FindOperatorTool(toolId);
    activePlTool_ = tool ? toolId : 0;
    if (!tool) return;

    // The tools' settings are parameters of the operator.
    SetAttributesManagerToObjectMode();
    if (BaseObject* op = FindToolOperator(&doc, tool->GetOperatorPluginIds())) {
        doc.SetActiveObject(op);
        tool->ConfigurePlumaraToolOperator(op);
    }
}

std::size_t PlumaraCoreMessage::GetWaitingLinkListCount() {
    return linkLocker.GetCount();
}

BaseObject* PlumaraCoreMessage::FindToolOperator(const BaseDocument* doc, const std::vector<int>& operatorIds) {
    const auto isWanted = [&](const BaseObject& op) { return std::ranges::count(operatorIds, op.GetType()) != 0; };

    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    // With nothing selected this gives null. A selected operator of a wanted type wins over
    // earlier ones in the stack, so the artist's choice stands.
    if (!active || isWanted(*active)) return active;
    // Covers a selected hair object as well, since GetHairObject starts at the object itself. Only
    // direct children are searched, in stack order, and disabled ones count too.
    if (const BaseObject* hairObject = PlOperator::GetHairObject(active))
        for (BaseObject& op : hairObject->Children())
            if (isWanted(op)) return &op;
    return nullptr;
}

bool RegisterPlumaraCoreMessage() {
    // The one instance made here holds the tool state between messages.
    return RegisterMessagePlugin(PluginId::CoreMessage, "Plumara Core Message", 0,
                                 std::make_unique<GuardedMessage<PlumaraCoreMessage>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
