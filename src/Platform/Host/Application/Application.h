#pragma once

#include <memory>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Filename.h"

namespace Host {

/// One run of the host. It begins with the host's own classes, one empty, active document and, the first time, the
/// threads that loops run on; when it ends, the documents are closed and all that plug-ins registered is forgotten.
/// There is one at a time, on the main thread.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

/// Loads a file, makes it the active document and sends its nodes `MSG_MULTI_DOCUMENTIMPORTED`; null on failure.
BaseDocument* OpenDocument(const Filename& file, String* error = nullptr);

/// The code that the program should end with.
int GetExitCode();

}  // namespace Host

void SetExitCode(int code);

/// The document that the artist works on; null when there is none.
BaseDocument* GetActiveDocument();
/// The document stays its owner's.
void SetActiveDocument(BaseDocument* doc);
/// Hands a document to the application, which keeps it open.
BaseDocument* InsertBaseDocument(std::unique_ptr<BaseDocument> doc);
/// Closes an open document. When it was the active one, the one that was opened last takes over.
void KillDocument(BaseDocument* doc);

enum class ACTIVEOBJECTMODE { NONE = 0, OBJECT = 1, TAG = 2, TOOL = 6 };

/// Chooses what the attribute manager shows.
void ActiveObjectManager_SetMode(ACTIVEOBJECTMODE mode, bool openWindow);
ACTIVEOBJECTMODE ActiveObjectManager_GetMode();
