/*
 * Supplies the services that the shared plugin code asks of its host, using the host's dialogs and
 * fixed answers where nothing has to be computed.
 */
#include "Plugins/HostServices.h"

#include "NativeTools/Format.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Application/User.h"

namespace Quorvel::Plugins {

void ShowMessageBox(const char* message, const char* title) {
    const String heading = title;
    // The title becomes the first line of the text; an empty one adds no blank line.
    MessageDialog(heading.IsEmpty() ? String(message) : heading + "\n" + message);
}

bool AskUser(std::wstring_view question) {
    return QuestionDialog(ToUtf8(question));
}

void DisplayAssert(const AssertInfo& record, const char* message) {
    // Only the first hit of an assertion opens a dialog, so one inside a loop does not block the
    // user again and again.
    if (record.count != 1) return;
    const std::string text =
        Format("{}({}):\n{}", String(record.location.file).Utf8(), record.location.line, String(message).Utf8());
    ShowMessageBox(text.c_str(), "Plumara Error");
}

double GetSceneToCentimeterScale() {
    return 1;
}

int GetCursorIcon(int) {
    return 0;
}

// This host tells every node of a render unasked.
void InstallRenderCallback() {}

}  // namespace Quorvel::Plugins
