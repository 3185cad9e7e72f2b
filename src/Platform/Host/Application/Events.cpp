/*
 * Queues special events from any thread, remembers whether an evaluation is wanted, and works both
 * off in rounds. A round delivers the queued events to message plug-ins and dialogs, evaluates the
 * active document if there was work, announces the change and ticks the dialog timers. PumpEvents
 * repeats rounds until one finds no work, and gives up on a scene whose objects keep changing
 * while its time stands still.
 */
#include "Platform/Host/Application/Events.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/MessageData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace {

struct SpecialEvent {
    int id;
    std::int64_t first, second;
};

std::mutex queueMutex;
std::deque<SpecialEvent> queue;
// A flag and not a count, so several requests before a round lead to one evaluation.
std::atomic<bool> needsEvaluation = false;

std::size_t CountSpecialEvents() {
    const std::lock_guard lock(queueMutex);
    return queue.size();
}

// The lock is released before the caller delivers the event, so a handler can post new events
// without a deadlock.
std::optional<SpecialEvent> TakeSpecialEvent() {
    const std::lock_guard lock(queueMutex);
    if (queue.empty()) return std::nullopt;
    const SpecialEvent event = queue.front();
    queue.pop_front();
    return event;
}

/// The dirty counts of a document's objects, by their unique ids.
using DirtyCounts = std::map<std::uint64_t, unsigned>;

DirtyCounts ReadDirtyCounts(const BaseDocument& doc) {
    DirtyCounts counts;
    for (const BaseObject* object : doc.GetAllObjects()) counts[object->GetGUID()] = object->GetDirty(DIRTYFLAGS::ALL);
    return counts;
}

/// The names of the objects that are new or have changed since the counts were read, in the order of the scene.
std::vector<String> FindChangedObjects(const BaseDocument& doc, const DirtyCounts& before) {
    std::vector<String> names;
    for (const BaseObject* object : doc.GetAllObjects()) {
        const auto found = before.find(object->GetGUID());
        // An object that has been removed since is not reported.
        if (found == before.end() || found->second != object->GetDirty(DIRTYFLAGS::ALL))
            names.push_back(object->GetName());
    }
    return names;
}

String DescribeUnrest(const std::vector<String>& names) {
    constexpr std::size_t Named = 3;
    String list;
    // Two names read "A" and "B"; five read "A", "B", "C" and 2 more.
    for (std::size_t i = 0; i < std::min(names.size(), Named); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("\"" + names[i] + "\"");
    if (names.size() > Named) list += " and " + String::IntToString(int(names.size() - Named)) + " more";
    return "The scene does not come to rest: " + list + (names.size() == 1 ? " changes" : " change") +
           " in every evaluation";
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
    // The exchange stands first so that it runs even when there were special events. It clears the
    // flag before the passes, so a request made during them counts for the next round.
    const bool hasWork = needsEvaluation.exchange(false) || hadSpecialEvents;
    if (BaseDocument* doc = hasWork ? GetActiveDocument() : nullptr) {
        doc->FreeUndoneNodes();
        doc->ExecutePasses();
        SendCoreMessage(EVMSG_CHANGE, BaseContainer(EVMSG_CHANGE));
    }
    // Timers tick in idle rounds too; what they request is left for the next round.
    TickDialogTimers();
    return hasWork;
}

bool PumpEvents(int maximumRounds, String* why) {
    // Whatever the rounds say again and again is counted once they are over.
    struct FlushAtEnd {
        ~FlushAtEnd() { Host::FlushConsole(); }
    } flushAtEnd;
    // A job that works frame by frame moves the time in each round; a scene that keeps itself busy does not.
    int restlessRounds = 0;
    for (int round = 0; round < maximumRounds; ++round) {
        const BaseDocument* doc = GetActiveDocument();
        // Read before the round, so that the changes made by its events, passes and timers all
        // show up in the comparison.
        const DirtyCounts before = doc ? ReadDirtyCounts(*doc) : DirtyCounts();
        const BaseTime time = doc ? doc->GetTime() : BaseTime();
        if (!PumpEventsOnce()) return true;

        // Also keeps the document from being read after a handler has closed it or made another
        // one active.
        const bool isSameScene = doc && doc == GetActiveDocument() && doc->GetTime() == time;
        const std::vector<String> changed = isSameScene ? FindChangedObjects(*doc, before) : std::vector<String>();
        // One round without changes starts the count again: changed, changed, quiet, changed
        // counts 1, 2, 0, 1.
        restlessRounds = changed.empty() ? 0 : restlessRounds + 1;
        if (restlessRounds < RestlessRoundLimit) continue;
        if (why) *why = DescribeUnrest(changed);
        return false;
    }
    // The rounds are used up, which is still a success if the last one left nothing to do. With a
    // maximum of 0 this just tells whether anything is pending.
    if (!HasPendingEvents()) return true;
    if (why) *why = "The scene does not come to rest";
    return false;
}

void ResetEvents() {
    const std::lock_guard lock(queueMutex);
    // Drops the events undelivered, so whoever needs their handlers to run must call
    // DeliverSpecialEvents first.
    queue.clear();
    needsEvaluation = false;
}

}  // namespace Host
