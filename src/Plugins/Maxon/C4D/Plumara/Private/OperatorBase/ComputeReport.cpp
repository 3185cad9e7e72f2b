/*
 * Prints the progress and duration of computes while one process-wide switch is on. The command
 * sets the switch, and each report reads it once, at its construction. A compute that is under way
 * when the switch changes thus keeps to what it began with, and its start and end lines come as a
 * pair.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ComputeReport.h"

#include <atomic>

#include "NativeTools/Format.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// Atomic, so that computes on other threads can read it while the command sets it.
std::atomic<bool> reportOn = false;

}  // namespace

bool IsComputeReportOn() {
    return reportOn;
}

void SetComputeReport(bool on) {
    reportOn = on;
}

ComputeReport::ComputeReport(const BaseObject* hairObject, const BaseList2D& modifier)
    : on_(IsComputeReportOn()), start_(std::chrono::steady_clock::now()) {
    // When the report is off, the name is never built and End returns at once.
    if (!on_) return;
    name_ = (hairObject ? hairObject->GetName().Utf8() + ": " : "") + modifier.GetName().Utf8();
    GePrint(String(name_ + " ..."));
}

void ComputeReport::End(BaseObject* cacheObject, bool computed) const {
    if (!on_) return;
    // The steady clock is used, so a change of the system time cannot distort the duration.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (!computed) return GePrint(String(Format("{} failed after {:.2f} s", name_, seconds)));
    GeData holder;
    // The counts come from the cache that the compute left. Without one, the line gives the time
    // alone, such as "Fur: Symmetry in 1.25 s".
    const HairData* data = cacheObject ? PlOperator::GetStrandCache(cacheObject, holder) : nullptr;
    if (!data) return GePrint(String(Format("{} in {:.2f} s", name_, seconds)));
    const Hair& hair = data->GetHair();
    GePrint(String(
        Format("{}: {} strands, {} points in {:.2f} s", name_, hair.GetStrandCount(), hair.GetVertexCount(), seconds)));
}

bool ReportComputesCommand::Execute(BaseDocument*, GeDialog*) {
    SetComputeReport(true);
    return true;
}

bool ReportComputesCommand::ExecuteSubID(BaseDocument*, int subId, GeDialog*) {
    // Sub-id 1 turns the report off; any other, such as 0 or 2, turns it on.
    SetComputeReport(subId != Off);
    return true;
}

bool RegisterReportComputesCommand() {
    const String name = "Report Computes";
    // The flag keeps the command out of the plug-ins menu.
    return RegisterCommandPlugin(PluginId::ReportComputesCommand, name, PLUGINFLAG_HIDEPLUGINMENU, nullptr, name,
                                 std::make_unique<GuardedCommand<ReportComputesCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
