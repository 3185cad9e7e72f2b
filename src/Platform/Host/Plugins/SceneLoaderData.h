#pragma once

#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/NodeData.h"

using BaseSceneLoader = BaseList2D;

/// Reads a foreign file format.
class SceneLoaderData : public NodeData {
public:
    /// Whether the file is of this format; `probe` holds its first bytes.
    virtual bool Identify(BaseSceneLoader* node, const Filename& file, std::span<const unsigned char> probe) = 0;
    /// Adds the file's contents to the document. `error` is never null.
    virtual FILEERROR Load(BaseSceneLoader* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                           String* error, BaseThread* thread) = 0;
};
