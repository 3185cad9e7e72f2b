#pragma once

#include <memory>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Filename.h"
#include "Platform/Host/Values/Flags.h"

enum class FILEERROR { NONE = 0, OPEN = -1, READ = -3, WRITE = -4, INVALID = -6, MEMORY = -7, WRONG_VALUE = -8 };

/// What is taken from or given to a scene file.
enum class SCENEFILTER { NONE = 0, OBJECTS = 1, MATERIALS = 2, MERGESCENE = 0x20 };
HOST_FLAG_SET(SCENEFILTER)

inline constexpr SCENEFILTER SCENEFILTER_ALL = SCENEFILTER::OBJECTS | SCENEFILTER::MATERIALS;

/// Saves with the scene saver that has the file's suffix, or else in the host's own format, in which case the document
/// takes the file's name and an existing file is replaced only by a complete one. `error` receives one line.
bool SaveDocument(BaseDocument* doc, const Filename& file, String* error = nullptr);

/// Loads a file of the host's own format or of a scene loader that recognises it; null when it is damaged, unknown, or
/// needs a plug-in that is not there.
std::unique_ptr<BaseDocument> LoadDocument(const Filename& file, SCENEFILTER filter = SCENEFILTER_ALL,
                                           String* error = nullptr);

/// Adds the objects and materials of a file to a document, as one undo step.
bool MergeDocument(BaseDocument* doc, const Filename& file, String* error = nullptr);

namespace Host {

/// The node that holds the options of the saver for a suffix; null when there is none. On first use it is sent
/// `MSG_DESCRIPTION_IMPEXPORT_INIT`; what is set on it afterwards holds for every later save.
BaseList2D* GetSaverOptions(const String& suffix);

/// Forgets the savers' options.
void ResetSceneFilters();

}  // namespace Host
