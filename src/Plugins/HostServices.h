#pragma once

// What the host-generic layer asks of the application. Each host integration defines these.

#include <string_view>

#include "NativeTools/AssertManager.h"

namespace Quorvel::Plugins {

/// Shows a message under a title, which may be empty.
void ShowMessageBox(const char* message, const char* title = "");

/// Asks a question; true for yes.
bool AskUser(std::wstring_view question);

/// Shows a failed check in a message box, the first time that it fails.
void DisplayAssert(const AssertInfo& record, const char* message);

/// The length of a scene unit in centimetres.
double GetSceneToCentimeterScale();

/// The factor by which to enlarge what is drawn in a window. The host scales for dense displays itself.
inline float GetDpiScalingFactor(const void* /*window*/) {
    return 1;
}

/// The host's icon for a kind of cursor; 0 when it has none.
int GetCursorIcon(int cursorType);

/// Lets a host that has to be asked for render notifications ask for them.
void InstallRenderCallback();

}  // namespace Quorvel::Plugins
