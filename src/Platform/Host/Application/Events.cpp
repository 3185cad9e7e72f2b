#include "Platform/Host/Application/Events.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/MessageData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace {

struct SpecialEvent {
    int id;
    std::int64_t first, second;
};

std::mutex queueMutex;
std::deque<SpecialEvent> queue;
std::atomic<bool> needsEvaluation = false;

std::size_t CountSpecialEvents() {
    const std::lock_guard lock(queueMutex);
    return queue.size();
}

std::optional<SpecialEvent> TakeSpecialEvent() {
    const std::lock_guard lock(queueMutex);
    if (queue.empty()) return std::nullopt;
    const SpecialEvent event = queue.front();
    queue.pop_front();
    return event;
}

void Deliver(const SpecialEvent& event) {
    BaseContainer message(event.id);
    message.SetInt32(BFM_CORE_ID, event.id);
    message.SetInt64(BFM_CORE_PAR1, event.first);
    message.SetInt64(BFM_CORE_PAR2, event.second);
    SendCoreMessage(event.id, message);
}

}  // namespace

void EventAdd(EVENT) {
    needsEvaluation = true;
}

void SpecialEventAdd(int id, std::intptr_t first, std::intptr_t second) {
    const std::lock_guard lock(queueMutex);
    queue.push_back({id, first, second});
}

void SendCoreMessage(int id, const BaseContainer& message) {
    for (const auto& plugin : GetPlugins(PLUGINTYPE::COREMESSAGE))
        static_cast<MessageData&>(*plugin->instance).CoreMessage(id, message);
    Host::SendToDialogs(id, message);
}

namespace Host {

bool HasPendingEvents() {
    return needsEvaluation || CountSpecialEvents() > 0;
}

bool DeliverSpecialEvents() {
    // Events that the handlers post wait for the next round.
    const std::size_t count = CountSpecialEvents();
    for (std::size_t i = 0; i < count; ++i)
        if (const auto event = TakeSpecialEvent()) Deliver(*event);
    return count > 0;
}

bool PumpEventsOnce() {
    const bool hadSpecialEvents = DeliverSpecialEvents();
    const bool hasWork = needsEvaluation.exchange(false) || hadSpecialEvents;
    if (BaseDocument* doc = hasWork ? GetActiveDocument() : nullptr) {
        doc->FreeUndoneNodes();
        doc->ExecutePasses();
        SendCoreMessage(EVMSG_CHANGE, BaseContainer(EVMSG_CHANGE));
    }
    TickDialogTimers();
    return hasWork;
}

bool PumpEvents(int maximumRounds) {
    for (int round = 0; round < maximumRounds; ++round)
        if (!PumpEventsOnce()) return true;
    return !HasPendingEvents();
}

void ResetEvents() {
    const std::lock_guard lock(queueMutex);
    queue.clear();
    needsEvaluation = false;
}

}  // namespace Host
