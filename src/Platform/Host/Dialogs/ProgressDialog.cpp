/*
 * Runs `Main` on a second thread while the calling thread keeps the progress display up to date.
 * `RunModal` gives the worker its turn and waits; `SetProgress`, or the end of `Main`, gives the
 * turn back. A cancel reaches the worker as a break request on its thread object.
 */
#include "Platform/Host/Dialogs/ProgressDialog.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/ProgressBarCustomGui.h"

namespace {

constexpr int ProgressBarId = 1000;

}  // namespace

/// The two threads take turns, so that whatever the modal handler does happens at the same point of each run.
struct ProgressDialog::Worker {
    enum class Turn { Main, Worker };

    void Give(Turn next) {
        const std::lock_guard lock(mutex);
        turn = next;
        changed.notify_all();
    }

    void Await(Turn wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turn == wanted; });
    }

    BaseThread thread;
    bool isDone = false;
    Turn turn = Turn::Main;
    std::mutex mutex;
    std::condition_variable changed;
};

bool ProgressDialog::CreateLayout() {
    SetTitle(GetTitle());
    progress_ = 0;
    AddCustomGui(ProgressBarId, CUSTOMGUI_PROGRESSBAR, {}, BFH_SCALEFIT, 0, 0, {});
    return AddButton(IDC_CANCEL, BFH_CENTER, 0, 0, "Cancel");
}

bool ProgressDialog::Command(int id, const BaseContainer&) {
    if (id == IDC_CANCEL && worker_) worker_->thread.RequestBreak();
    return true;
}

void ProgressDialog::SetProgress(double progress) {
    progress_ = progress;
    // On the main thread the wait below would never end, since it is `RunModal` on that same
    // thread that gives the worker its turn.
    if (!worker_ || GeIsMainThread()) return;
    worker_->Give(Worker::Turn::Main);
    worker_->Await(Worker::Turn::Worker);
}

void ProgressDialog::RunModal() {
    Worker worker;
    worker_ = &worker;
    std::exception_ptr failure;
    const auto guarded = [&](auto work) {
        try {
            work();
        } catch (...) {
            // An exception that left the function of a `std::thread` would end the program, so it
            // is kept until after the join. A later failure replaces an earlier one.
            failure = std::current_exception();
            worker.thread.RequestBreak();
        }
    };

    std::thread thread([&] {
        worker.Await(Worker::Turn::Worker);
        guarded([&] { Main(&worker.thread); });
        // Set before `Give`, whose mutex makes this plain `bool` visible to the loop once its
        // `Await` returns.
        worker.isDone = true;
        worker.Give(Worker::Turn::Main);
    });
    while (!worker.isDone) {
        BaseContainer status(BFM_SETSTATUSBAR);
        status.SetBool(BFM_STATUSBAR_PROGRESSON, true);
        status.SetFloat(BFM_STATUSBAR_PROGRESS, progress_);
        SendMessage(ProgressBarId, status);
        Host::ShowProgress(GetTitle(), progress_, false);
        guarded([&] { GeDialog::RunModal(); });
        worker.Give(Worker::Turn::Worker);
        worker.Await(Worker::Turn::Main);
    }
    thread.join();
    worker_ = nullptr;
    Host::ShowProgress(GetTitle(), progress_, true);
    if (failure) std::rethrow_exception(failure);
}
