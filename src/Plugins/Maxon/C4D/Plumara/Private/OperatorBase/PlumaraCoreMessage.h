#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/MessageData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Does on the main thread, in the active document, what operators must not do while they are being evaluated.
/// It also follows the artist's choice of tool.
class PlumaraCoreMessage : public MessageData {
public:
    /// What can be asked for, each with what it is sent with.
    enum Type {
        LeaveTool = 1,             ///< Nothing. Goes back to the host's tool that was used last.
        DeleteTag = 2,             ///< A link.
        SelectObject = 3,          ///< A link.
        InsertIntoStack = 4,       ///< A list: an operator, and the hair object or operator to insert it at.
        SetDocumentFrame = 5,      ///< The frame.
        DeleteObjects = 6,         ///< A list.
        EndHairBake = 7,           ///< A link to the baked operator.
        EndGuidesBake = 8,         ///< The same.
        RefreshAttributes = 9,     ///< Nothing.
        RequestEvaluation = 10,    ///< The flags of `EventAdd`.
        CreatePendingClumps = 11,  ///< A link to a clump modifier.
    };

    // Any thread may send. Messages are carried out in order, and pass over nodes that have been deleted by then.
    static void SendMessage(Type type, int value = 0);
    /// Sends nothing for null.
    static void SendMessageWithBaseLink(Type type, const C4DAtomGoal* node);
    static void SendMessageWithBaseLinkList(Type type, const std::vector<const C4DAtomGoal*>& nodes);

    /// How many messages with links have been sent and not carried out yet.
    static std::size_t GetWaitingLinkListCount();

    /// The selected object when it has one of the types, else the first such operator of the stack that it lies in.
    static BaseObject* FindToolOperator(const BaseDocument* doc, const std::vector<int>& operatorIds);

    bool CoreMessage(int id, const BaseContainer& message) override;

private:
    void Handle(std::int64_t type, std::int64_t payload, BaseDocument* doc);
    void ReturnToHostTool(BaseDocument& doc) const;
    void FollowTool(BaseDocument& doc);

    int lastHostTool_ = ID_MODELING_LIVESELECTION;
    /// The plug-in's tool that is in use; 0 for none.
    int activePlTool_ = 0;
};

bool RegisterPlumaraCoreMessage();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
