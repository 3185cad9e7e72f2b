#pragma once

#include <cstdint>

#include "Platform/Host/Values/BaseContainer.h"

// Core messages.
inline constexpr int EVMSG_TOOLCHANGED = -826267;
inline constexpr int EVMSG_CHANGE = 604;  ///< The active document was evaluated.
inline constexpr int EVMSG_UPDATEHIGHLIGHT = 200000073;
inline constexpr int COREMSG_CINEMA = FourCC("CMci");
/// The id of a `COREMSG_CINEMA` container that makes the attribute manager show fresh values.
inline constexpr int COREMSG_CINEMA_FORCE_AM_UPDATE = 1001077;

// The keys of a special event's container: its id, and its two parameters as 64-bit integers.
inline constexpr int BFM_CORE_ID = FourCC("MciI");
inline constexpr int BFM_CORE_PAR1 = FourCC("Mci1");
inline constexpr int BFM_CORE_PAR2 = FourCC("Mci2");

enum class EVENT { NONE = 0, FORCEREDRAW = 1 };

/// Asks the main loop to evaluate the active document. Any thread may call it.
void EventAdd(EVENT flags = EVENT::NONE);

/// Queues a core message for the main thread, which delivers them in order. Any thread may call it.
void SpecialEventAdd(int id, std::intptr_t first = 0, std::intptr_t second = 0);

/// Delivers a core message to every message plug-in and open dialog at once.
void SendCoreMessage(int id, const BaseContainer& message);

namespace Host {

/// Whether a special event or an evaluation is waiting.
bool HasPendingEvents();

/// Delivers the special events that are waiting, and nothing else; false when there were none.
bool DeliverSpecialEvents();

/// One round of the main loop: delivers the waiting special events, then evaluates the active document if there were
/// any or `EventAdd` was called, then calls the dialogs' timers. False when there was nothing else to do.
bool PumpEventsOnce();

/// The rounds that the main loop is given to come to rest by default.
inline constexpr int MaximumRounds = 100000;
/// A scene that has changed in this many rounds in a row at one time will not come to rest.
inline constexpr int RestlessRoundLimit = 100;

/// Runs the main loop until nothing is waiting; false when that has not happened after `maximumRounds`, or when the
/// active document has changed in `RestlessRoundLimit` rounds in a row without a change of its time. Then `why`, if it
/// is given, names the objects that kept changing.
bool PumpEvents(int maximumRounds = MaximumRounds, String* why = nullptr);

/// Drops all that is waiting.
void ResetEvents();

}  // namespace Host
