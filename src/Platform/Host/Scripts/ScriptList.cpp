/*
 * Keeps one tree of script nodes under a single head, built on first request, together with the
 * callback that runs a script. Folders are read into nodes that carry a file path, and a node that
 * receives the execute message passes its path to the callback. Adding a folder twice lists it
 * twice, since nothing looks for earlier entries.
 */
#include "Platform/Host/Scripts/ScriptList.h"

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Scripts/ScriptNode.h"

namespace {

/// Ends the walk through folders that link to themselves.
constexpr int DeepestFolder = 8;

std::unique_ptr<BaseList2D> head;
std::function<bool(const Filename&)> runScript;

// Depth is 0 for the folder given, so folders down to depth 8 are read; anything deeper stays
// childless and is dropped below.
void AddEntries(const Filename& folder, BaseList2D& parent, int depth) {
    for (BrowsedFile& entry : BrowseFiles(folder)) {
        auto node = BaseList2D::Alloc(ID_SCRIPT);
        if (entry.isDirectory) {
            if (depth < DeepestFolder) AddEntries(folder + entry.name, *node, depth + 1);
            // An empty folder would pass for a script.
            if (!node->GetDown()) continue;
        } else {
            if (!entry.name.CheckSuffix("py")) continue;
            // The full path is stored before the suffix goes, as the runner needs the real file
            // name.
            node->GetDataInstance()->SetFilename(SCRIPT_FILE, folder + entry.name);
            entry.name.ClearSuffix();
        }
        node->SetName(entry.name.GetString());
        parent.AppendChild(std::move(node));
    }
}

}  // namespace

GeListNode* GetScriptHead() {
    if (!head) head = BaseList2D::Alloc(ID_SCRIPT);
    return head.get();
}

namespace Host {

bool ScriptNode::Message(GeListNode* node, int type, void* data) {
    if (type != MSG_SCRIPT_EXECUTE) return NodeData::Message(node, type, data);
    const Filename file = node->GetDataInstance()->GetFilename(SCRIPT_FILE);
    // Folder nodes never get a file, so executing one returns false, as does having no runner.
    return runScript && !file.IsEmpty() && runScript(file);
}

void AddScriptFolder(const Filename& folder) {
    AddEntries(folder, *GetScriptHead(), 0);
}

void SetScriptRunner(std::function<bool(const Filename&)> runner) {
    runScript = std::move(runner);
}

// Pointers obtained from `GetScriptHead` dangle after this; the next call builds a new, empty
// head.
void ResetScripts() {
    head.reset();
    runScript = {};
}

}  // namespace Host
