#pragma once

#include <chrono>
#include <string>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Plugins/CommandData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Whether each compute of a modifier is printed on the console as it starts and ends, with its count and time: long
/// work then shows where it is. Off until the command "Report Computes" turns it on.
bool IsComputeReportOn();
void SetComputeReport(bool on);

/// Prints that a modifier starts to compute, when the report is on, and when it ends its strands and time.
class ComputeReport {
public:
    ComputeReport(const BaseObject* hairObject, const BaseList2D& modifier);
    /// `cacheObject` holds the strands that the compute left.
    void End(BaseObject* cacheObject, bool computed) const;

private:
    bool on_;
    std::string name_;
    std::chrono::steady_clock::time_point start_;
};

/// Turns the report of computes on, or off with the sub-id `Off`.
class ReportComputesCommand : public CommandData {
public:
    static constexpr int Off = 1;

    bool Execute(BaseDocument* doc, GeDialog* parent) override;
    bool ExecuteSubID(BaseDocument* doc, int subId, GeDialog* parent) override;
};

bool RegisterReportComputesCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
