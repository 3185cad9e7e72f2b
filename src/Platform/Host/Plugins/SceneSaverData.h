#pragma once

#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/NodeData.h"

using BaseSceneSaver = BaseList2D;

/// Writes a foreign file format. Its node's parameters are the options.
class SceneSaverData : public NodeData {
public:
    virtual FILEERROR Save(BaseSceneSaver* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter) = 0;
};
