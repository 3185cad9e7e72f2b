#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Nodes/Messages.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Has `node` told whenever `event` happens to `target`, once however often this is called.
inline bool AddEventNotification(GeListNode* node, GeListNode* target, NOTIFY_EVENT event) {
    return node && target && (node->FindEventNotification(target, event) || node->AddEventNotification(target, event));
}

inline void RemoveEventNotification(GeListNode* node, GeListNode* target, NOTIFY_EVENT event) {
    if (node && target) node->RemoveEventNotification(target, event);
}

/// Whether the data of a `MSG_NOTIFY_EVENT` tells of this event.
inline bool CheckEventNotification(const void* messageData, NOTIFY_EVENT event) {
    return messageData && static_cast<const NotifyEventData*>(messageData)->event == event;
}

/// Tells a node that one of its buttons was pressed, and gives its answer.
inline bool SendDescriptionCommand(C4DAtom* atom, int id) {
    DescriptionCommand command{id};
    return atom && atom->Message(MSG_DESCRIPTION_COMMAND, &command);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
