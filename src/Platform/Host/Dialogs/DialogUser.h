#pragma once

#include <functional>
#include <optional>

#include "Platform/Host/Dialogs/GeDialog.h"

/// What the artist does with dialogs. A gadget that is missing, disabled or of the wrong kind gives one line in
/// `error`.
namespace Host {

/// In the order in which they were opened.
std::vector<GeDialog*> GetOpenDialogs();
/// The open dialog with a title; null when there is none.
GeDialog* FindDialog(const String& title);

/// The caption or tooltip of a gadget that can be clicked; none for the others.
std::optional<String> GetCaption(const Gadget& gadget);
/// The first clickable gadget that has this caption or tooltip, an enabled one if possible; `NOTOK` when there is none.
int FindButton(const GeDialog& dialog, const String& caption);

/// Clicks a button, bitmap button, check box, radio text or user area.
bool Click(GeDialog& dialog, int id, String* error = nullptr);
bool DoubleClick(GeDialog& dialog, int id, String* error = nullptr);
/// Types a text or a number into a field or slider, or sets a check box.
bool EnterValue(GeDialog& dialog, int id, const GeData& value, String* error = nullptr);
/// Clicks outside the dialog.
void TakeFocusFrom(GeDialog& dialog);

/// Works the modal dialogs, on the main thread. Without a handler they close by themselves.
void SetModalHandler(std::function<void(GeDialog&)> handler);
/// The name to give in the next rename dialog; none cancels it, as happens when nothing is queued.
void QueueName(std::optional<String> name);

// For the main loop.
void TickDialogTimers();
void SendToDialogs(int coreMessage, const BaseContainer& message);
/// Closes all dialogs, and drops the handler and the names.
void ResetDialogs();

}  // namespace Host
