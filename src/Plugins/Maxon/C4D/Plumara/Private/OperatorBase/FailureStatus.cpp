#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/FailureStatus.h"

#include <mutex>

#include "Platform/Host/Application/Console.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

std::mutex statusMutex;
/// The failure that the status bar shows, as far as failures go; empty once another has replaced it or it is over.
std::string shownStatus;

}  // namespace

void ShowFailureStatus(const std::string& text) {
    const std::lock_guard lock(statusMutex);
    shownStatus = text;
    StatusSetText(text);
}

void ClearFailureStatus(const std::string& text) {
    const std::lock_guard lock(statusMutex);
    if (text.empty() || text != shownStatus) return;
    shownStatus.clear();
    StatusSetText("");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
