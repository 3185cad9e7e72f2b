/*
 * Supplies neutral defaults for a node's plug-in side: they do nothing and, where there is a
 * result, return true. The flags passed by reference stay untouched, so the host carries on with
 * its own description and container access unless an override sets them.
 */
#include "Platform/Host/Plugins/NodeData.h"

bool NodeData::Init(GeListNode*) {
    return true;
}

void NodeData::Free(GeListNode*) {}

bool NodeData::Read(GeListNode*, HyperFile*, int) {
    return true;
}

bool NodeData::Write(GeListNode*, HyperFile*) {
    return true;
}

bool NodeData::CopyTo(NodeData*, GeListNode*, GeListNode*, COPYFLAGS, AliasTrans*) {
    return true;
}

bool NodeData::Message(GeListNode*, int, void*) {
    return true;
}

bool NodeData::GetDDescription(GeListNode*, Description*, DESCFLAGS_DESC&) {
    return true;
}

bool NodeData::GetDParameter(GeListNode*, const DescID&, GeData&, DESCFLAGS_GET&) {
    return true;
}

bool NodeData::SetDParameter(GeListNode*, const DescID&, const GeData&, DESCFLAGS_SET&) {
    return true;
}

bool NodeData::GetDEnabling(GeListNode*, const DescID&, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*) {
    return true;
}
