#pragma once

#include "Platform/Host/Plugins/SceneLoaderData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Opens an Alembic archive that this product wrote as a new hair object, whose baked-hair modifier replays the file.
/// Not to be confused with the engine's reader of the same name, which the baked-hair modifier uses.
class AlembicLoader : public SceneLoaderData {
public:
    enum Parameter { ImportHair = 2000, ImportGuides = 2001 };

    bool Init(GeListNode* node) override;
    /// Reads the archive's writer; the probe bytes say nothing of it.
    bool Identify(BaseSceneLoader* node, const Filename& file, std::span<const unsigned char> probe) override;
    FILEERROR Load(BaseSceneLoader* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter, String* error,
                   BaseThread* thread) override;
};

bool RegisterAlembicLoader();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
