/*
 * Links reach a node through a shared identity instead of a raw pointer, so every link to that
 * node sees a change of the identity's `node` at once.
 */
#include "Platform/Host/Values/BaseLink.h"

#include <atomic>

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Host {

namespace {
std::atomic<std::uint64_t> lastGuid = 0;
}

// Incrementing before use makes 1 the first guid, and the atomic counter keeps guids distinct
// across threads.
NodeIdentity::NodeIdentity() : guid(++lastGuid) {}

bool NodeIdentity::Listener::IsFor(const BaseList2D* node, int wantedEvent) const {
    // An expired receiver locks to null and so reads as a null node.
    return event == wantedEvent && BaseLink(receiver.lock()).ForceGetLink() == node;
}

}  // namespace Host

void BaseLink::SetLink(const BaseList2D* target) {
    identity_ = target ? target->identity_ : nullptr;
}

BaseList2D* BaseLink::GetLink(const BaseDocument* doc, int instanceOf) const {
    BaseList2D* target = ForceGetLink();
    return target && target->GetDocument() == doc && (instanceOf == 0 || target->IsInstanceOf(instanceOf)) ? target
                                                                                                           : nullptr;
}
