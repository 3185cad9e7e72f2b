#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Platform/Host/Dialogs/ProgressDialog.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The modal dialog of one Alembic export: its worker thread runs the exporter, whose evaluator steps the document
/// from time to time on that thread, while the dialog shows the progress and lets the user cancel.
class AlembicSaverDialog : public ProgressDialog {
public:
    using AlembicExporter = Quorvel::Plumara::AlembicExporter;

    AlembicSaverDialog(const AlembicExporter& exporter, std::vector<AlembicExporter::AlembicNode> nodes,
                       std::vector<double> times);

    String GetTitle() const override { return "Plumara Alembic export..."; }
    /// Cancel and close ask the export to stop at its next evaluation.
    bool Command(int id, const BaseContainer& message) override;
    /// Runs the export on the host's worker thread; an exception there is logged and taken for a failure.
    void Main(C4DThread* thread) override;

    /// The dialog of the export that runs; null when none does. The evaluator reaches the dialog only through this.
    static AlembicSaverDialog* GetInstance() { return instance_; }

    bool IsCancelled() const { return isCancelled_; }
    void Cancel() { isCancelled_ = true; }
    /// Whether the exporter reported a failure.
    bool HasFailed() const { return hasFailed_; }
    /// Why it failed, in one line.
    const std::string& GetFailure() const { return failure_; }
    /// The worker thread, while `Main` runs.
    C4DThread* GetThread() const { return thread_; }

    /// Makes this the instance for as long as it is open, modally.
    bool OpenModal();

private:
    const AlembicExporter& exporter_;
    const std::vector<AlembicExporter::AlembicNode> nodes_;
    const std::vector<double> times_;
    /// Set on the main thread, read on the worker.
    std::atomic<bool> isCancelled_ = false;
    bool hasFailed_ = false;
    std::string failure_;
    std::atomic<C4DThread*> thread_ = nullptr;

    static inline std::atomic<AlembicSaverDialog*> instance_ = nullptr;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
