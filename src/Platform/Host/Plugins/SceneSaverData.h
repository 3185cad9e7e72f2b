#pragma once

#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/NodeData.h"

using BaseSceneSaver = BaseList2D;

/// Writes a foreign file format. Its node's parameters are the options.
class SceneSaverData : public NodeData {
public:
    /// Anything but `NONE` is a failure; `error` may receive one line saying what went wrong.
    virtual FILEERROR Save(BaseSceneSaver* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                           String* error) = 0;
};
