#pragma once

#include <atomic>

#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Dialogs/GeDialog.h"

inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;

using C4DThread = BaseThread;

/// A modal dialog with a cancel button that is open for as long as `Main` runs on a thread of its own.
/// The modal handler, if there is one, is called before `Main` starts and at each `SetProgress`, while `Main` waits.
class ProgressDialog : public GeDialog {
public:
    virtual String GetTitle() const = 0;
    /// An exception that leaves it is thrown again by `Open`.
    virtual void Main(C4DThread* thread) = 0;

    bool CreateLayout() override;
    /// Cancelling asks the thread to stop.
    bool Command(int id, const BaseContainer& message) override;

    /// From 0 to 1; for `Main` to call.
    void SetProgress(double progress);
    double GetProgress() const { return progress_; }

protected:
    void RunModal() override;

private:
    struct Worker;

    std::atomic<double> progress_ = 0;
    Worker* worker_ = nullptr;
};
