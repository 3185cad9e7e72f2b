/*
 * Holds the state of one run of the host: the open documents, which it owns, a link to the active
 * one, the exit code and the attribute manager's mode. Construction and destruction both pass
 * through ResetAll, so a run starts from the same state whatever came before it. Opening a file
 * inserts the loaded document into the list, makes it active and then tells its nodes. Each change
 * of the active document made through SetActiveDocument also requests an evaluation.
 */
#include "Platform/Host/Application/Application.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Scripts/ScriptList.h"
#include "Platform/Host/Tools/ActiveTool.h"
#include "Platform/Host/View/GlVertexBuffer.h"
#include "Platform/Host/View/Viewport.h"

namespace {

std::vector<std::unique_ptr<BaseDocument>> openDocuments;
BaseLink activeDocument;
std::atomic<int> exitCode = 0;
ACTIVEOBJECTMODE attributeManagerMode = ACTIVEOBJECTMODE::OBJECT;

void ResetAll() {
    Host::ResetDialogs();
    while (!openDocuments.empty()) KillDocument(openDocuments.back().get());
    // This and the closing of documents come before the events are delivered, so the handlers find
    // no active document.
    activeDocument = {};
    // The payload of a special event belongs to its handler, which must get it to free it.
    Host::DeliverSpecialEvents();
    Host::ResetSceneFilters();
    Host::ResetAnimations();
    Host::ResetViewport();
    Host::ResetVertexBuffers();
    Host::ResetTools();
    Host::ResetScripts();
    // The plug-ins' message handlers are found through the registry, so the special events must be
    // delivered before this.
    Host::ResetRegistry();
    Host::ResetModules();
    // Also clears the evaluation request that KillDocument left when it closed the active
    // document.
    Host::ResetEvents();
    Host::ResetMenus();
    Host::ResetUser();
    Host::ResetConsole();
    exitCode = 0;
    attributeManagerMode = ACTIVEOBJECTMODE::OBJECT;
}

}  // namespace

Host::Application::Application() {
    // Before any plug-in or script runs, which may leave the process no room for a thread it would need later.
    static std::once_flag threadsStarted;
    std::call_once(threadsStarted, Quorvel::StartLoopThreads);
    ResetAll();
    // Sets the link directly, since SetActiveDocument would also request an evaluation.
    activeDocument.SetLink(InsertBaseDocument(BaseDocument::Alloc()));
}

Host::Application::~Application() {
    ResetAll();
}

BaseDocument* Host::OpenDocument(const Filename& file, String* error) {
    // A failed load gives null, which InsertBaseDocument passes through, so the active document
    // stays as it was.
    BaseDocument* doc = InsertBaseDocument(LoadDocument(file, SCENEFILTER_ALL, error));
    if (!doc) return nullptr;
    SetActiveDocument(doc);
    doc->MultiMessage(MSG_MULTI_DOCUMENTIMPORTED);
    return doc;
}

int Host::GetExitCode() {
    return exitCode;
}

void SetExitCode(int code) {
    exitCode = code;
}

BaseDocument* GetActiveDocument() {
    return static_cast<BaseDocument*>(activeDocument.ForceGetLink());
}

void SetActiveDocument(BaseDocument* doc) {
    activeDocument.SetLink(doc);
    EventAdd();
}

BaseDocument* InsertBaseDocument(std::unique_ptr<BaseDocument> doc) {
    return doc ? openDocuments.emplace_back(std::move(doc)).get() : nullptr;
}

void KillDocument(BaseDocument* doc) {
    const auto found = std::ranges::find(openDocuments, doc, &std::unique_ptr<BaseDocument>::get);
    if (found == openDocuments.end()) return;
    // Keeps the document alive until the function returns. By then it is out of the list and
    // another document has become active. With A, B and C open and B active, closing B makes C
    // active.
    const std::unique_ptr<BaseDocument> closed = std::move(*found);
    openDocuments.erase(found);
    if (doc == GetActiveDocument()) SetActiveDocument(openDocuments.empty() ? nullptr : openDocuments.back().get());
}

void ActiveObjectManager_SetMode(ACTIVEOBJECTMODE mode, bool) {
    attributeManagerMode = mode;
}

ACTIVEOBJECTMODE ActiveObjectManager_GetMode() {
    return attributeManagerMode;
}
