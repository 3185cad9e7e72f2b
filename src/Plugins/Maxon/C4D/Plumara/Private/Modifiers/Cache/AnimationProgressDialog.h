#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "Platform/Host/Dialogs/GeDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Shows how far a frame-by-frame job has come, with a bar, a percentage and a Cancel button. The job polls the
/// dialog and stops once it has closed, whether the work reached its end, the user cancelled or the dialog lost the
/// focus. A progress of 1 closes it without a word.
class AnimationProgressDialog : public GeDialog {
public:
    enum GadgetId {
        ProgressBar = 2000,
        PercentText = 2001,
        CancelButton = 2002,
        OuterGroup = 2100,
        BarGroup = 2101,
        BarBorderGroup = 2102,
        ButtonGroup = 2103,
    };

    bool CreateLayout() override;
    bool InitValues() override { return true; }
    void Timer(const BaseContainer& message) override;
    bool Command(int id, const BaseContainer& message) override;
    int Message(const BaseContainer& message, BaseContainer& result) override;

    /// From 0 to 1. The job's thread sets it; the dialog's timer shows it.
    void SetProgress(double progress) { progress_.store(progress, std::memory_order_relaxed); }
    /// Keeps the larger of the two values.
    void SetProgressIfGreater(double progress);
    double GetProgress() const { return progress_.load(std::memory_order_relaxed); }
    /// Shown when the dialog closes before the work is done.
    void SetCancelMessage(std::string_view message) { cancelMessage_ = message; }
    void UpdateProgressDialog();
    /// The same as pressing Cancel.
    void CancelRecording();

private:
    /// Closes the dialog, and tells the user when the work was not done.
    void CloseEarly();

    std::atomic<double> progress_ = 0;
    std::string cancelMessage_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
