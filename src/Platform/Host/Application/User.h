#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Platform/Host/Values/Filename.h"

enum class FILESELECT { LOAD = 0, SAVE = 1, DIRECTORY = 2 };

/// Shows a message box.
void MessageDialog(const String& text, const String& title = {});

/// Asks a question; true for yes.
bool QuestionDialog(const String& text);

/// Lets the user choose a file or folder, starting from `file`; false, and `file` unchanged, when they cancel.
bool FileSelect(Filename& file, FILESELECT mode, const String& title);

/// There is nobody at the screen: tests and scripts give the answers beforehand, and read what was shown afterwards.
namespace Host {

struct Prompt {
    enum class Kind { Message, Question, File };

    Kind kind;
    /// The message or question; for a file dialog, the path that it starts from.
    String text;
    String title;
};

/// The answer to the next question. Questions beyond the queued answers are answered with no.
void QueueAnswer(bool yes);
/// The choice in the next file dialog; none cancels it, as happens when nothing is queued.
void QueueFileChoice(std::optional<Filename> file);

/// The boxes and dialogs that were shown since the last call.
std::vector<Prompt> TakePrompts();
/// Also tells `observer` about each as it is shown.
void SetPromptObserver(std::function<void(const Prompt&)> observer);

/// Told how far a progress dialog has come, from 0 to 1, as it moves; `done` when the dialog closes. There is no
/// window to show it in, so a program may show it on its terminal.
void SetProgressObserver(std::function<void(const String& title, double progress, bool done)> observer);
void ShowProgress(const String& title, double progress, bool done);

/// Drops the answers, the prompts and the observers.
void ResetUser();

}  // namespace Host
