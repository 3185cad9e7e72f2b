/*
 * Builds the gadgets and keeps them in step with one atomic progress value, which the timer reads,
 * shows and checks for the end. Cancel, a lost focus and CancelRecording all lead to CloseEarly.
 * That only closes the window; the job notices by finding the dialog no longer open.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialog.h"

#include <algorithm>
#include <cmath>

#include "Platform/Host/Dialogs/ProgressBarCustomGui.h"
#include "Plugins/HostServices.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int FillCell = BFH_SCALEFIT | BFV_SCALEFIT;
constexpr int FillRow = BFH_SCALEFIT;
constexpr int TimerInterval = 10;

}  // namespace

bool AnimationProgressDialog::CreateLayout() {
    SetTitle("Recording Animation...");
    // Each new layout restores this text, so SetCancelMessage has an effect only after the dialog
    // has been laid out.
    cancelMessage_ = "Animation cache recording aborted.";

    GroupBegin(OuterGroup, FillCell, 1, 2, {}, 300, 27);
    GroupBorderSpace(5, 5, 5, 5);
    GroupBegin(BarGroup, FillCell, 2, 1, {}, 300, 12);
    AddStaticText(PercentText, FillRow, 50, 12, "%");
    GroupBegin(BarBorderGroup, FillCell, 1, 1, {}, 250, 12);
    GroupBorderNoTitle(BORDER_THIN_IN);
    AddCustomGui(ProgressBar, CUSTOMGUI_PROGRESSBAR, "Progress", FillCell, 250, 12, BaseContainer());
    GroupEnd();
    GroupEnd();
    GroupBegin(ButtonGroup, FillRow, 1, 1, {}, 100, 15);
    AddButton(CancelButton, FillRow, 100, 15, "Cancel");
    GroupEnd();
    GroupEnd();

    // A 1 left from an earlier run would make the update below close the new dialog at once.
    progress_ = 0;
    UpdateProgressDialog();
    SetTimer(TimerInterval);
    return true;
}

void AnimationProgressDialog::SetProgressIfGreater(double progress) {
    double current = progress_.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends as soon as another thread has stored an
    // equal or larger value.
    while (progress > current && !progress_.compare_exchange_weak(current, progress, std::memory_order_relaxed)) {
    }
}

void AnimationProgressDialog::UpdateProgressDialog() {
    const double progress = GetProgress();
    // Rounded down, so 0.999 shows 99% and 100% appears only at the end.
    SetString(PercentText, String::IntToString(static_cast<int>(std::floor(progress * 100))) + "%");

    BaseContainer status(BFM_SETSTATUSBAR);
    status.SetFloat(BFM_STATUSBAR_PROGRESS, progress);
    status.SetBool(BFM_STATUSBAR_PROGRESSON, true);
    SendMessage(ProgressBar, status);

    if (progress >= 1) Close();
}

void AnimationProgressDialog::Timer(const BaseContainer&) {
    if (!IsActive(ProgressBar)) Activate(ProgressBar);
    UpdateProgressDialog();
}

void AnimationProgressDialog::CloseEarly() {
    // A second call after closing must not show the message again.
    if (!IsOpen()) return;
    Close();
    if (GetProgress() < 1) ShowMessageBox(cancelMessage_.c_str());
}

bool AnimationProgressDialog::Command(int id, const BaseContainer& message) {
    if (id == CancelButton) CloseEarly();
    return GeDialog::Command(id, message);
}

int AnimationProgressDialog::Message(const BaseContainer& message, BaseContainer& result) {
    if (message.GetId() == BFM_LOSTFOCUS) {
        CloseEarly();
        return true;
    }
    return GeDialog::Message(message, result);
}

void AnimationProgressDialog::CancelRecording() {
    CloseEarly();
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
