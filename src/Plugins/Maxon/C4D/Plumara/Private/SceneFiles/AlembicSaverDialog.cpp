#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaverDialog.h"

#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

AlembicSaverDialog::AlembicSaverDialog(const AlembicExporter& exporter, std::vector<AlembicExporter::AlembicNode> nodes,
                                       std::vector<double> times)
    : exporter_(exporter), nodes_(std::move(nodes)), times_(std::move(times)) {}

bool AlembicSaverDialog::Command(int id, const BaseContainer& message) {
    if (id == IDC_OK || id == IDC_CANCEL) Cancel();
    ProgressDialog::Command(id, message);
    return true;
}

void AlembicSaverDialog::Main(C4DThread* thread) {
    SetProgress(0);
    thread_ = thread;
    exporter_.failure.clear();
    // The host runs this on a thread of its own, which cannot take an exception, such as from the evaluator.
    try {
        hasFailed_ = !exporter_.Export(nodes_, times_);
        if (hasFailed_) failure_ = exporter_.failure.empty() ? "the archive could not be written" : exporter_.failure;
    } catch (...) {
        // Why is handed to the save, which gives it to its caller: it is said there, once.
        failure_ = DescribeCurrentException();
        hasFailed_ = true;
    }
    if (hasFailed_) ShowMessageBox("Plumara Alembic export failed.");
    thread_ = nullptr;
    SetProgress(1);
}

bool AlembicSaverDialog::OpenModal() {
    instance_ = this;
    const bool isOpened = Open(DLG_TYPE::MODAL, PluginId::AlembicSaver, -1, -1);
    instance_ = nullptr;
    return isOpened;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
