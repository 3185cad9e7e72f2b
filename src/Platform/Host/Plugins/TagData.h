#pragma once

#include "Platform/Host/Nodes/BaseTag.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/PriorityList.h"

/// The plug-in side of a tag.
class TagData : public NodeData {
public:
    /// For classes registered with `TAG_EXPRESSION`: runs at the expression priority, after the objects' calls.
    virtual EXECUTIONRESULT Execute(BaseTag* /*tag*/, BaseDocument*, BaseObject* /*op*/, BaseThread*, int /*priority*/,
                                    EXECUTIONFLAGS) {
        return EXECUTIONRESULT::OK;
    }
};
