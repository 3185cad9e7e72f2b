/*
 * Supplies the defaults for an object's plug-in side, which ask for no execution, draw nothing,
 * offer no handles and leave the dimensions as they were passed in. Only `GetVirtualObjects` makes
 * a decision, and its null answer is what leads on to `GetContour`.
 */
#include "Platform/Host/Plugins/ObjectData.h"

#include "Platform/Host/Objects/SplineObject.h"

void ObjectData::CheckDirty(BaseObject*, BaseDocument*) {}

bool ObjectData::AddToExecution(BaseObject*, PriorityList*) {
    return false;
}

EXECUTIONRESULT ObjectData::Execute(BaseObject*, BaseDocument*, BaseThread*, int, EXECUTIONFLAGS) {
    return EXECUTIONRESULT::OK;
}

// Null when either check is true, which asks for a contour; otherwise the existing cache is kept.
// `IsDirty` is consulted only when `CheckCache` returns false.
VirtualObjects ObjectData::GetVirtualObjects(BaseObject* op, HierarchyHelp* help) {
    return op->CheckCache(help) || op->IsDirty(DIRTYFLAGS::DATA) ? nullptr : VirtualObjects::Unchanged();
}

std::unique_ptr<SplineObject> ObjectData::GetContour(BaseObject*, BaseDocument*, double, BaseThread*) {
    return nullptr;
}

bool ObjectData::ModifyObject(BaseObject*, BaseDocument*, BaseObject*, const Matrix&, const Matrix&, double, int,
                              BaseThread*) {
    return true;
}

void ObjectData::GetDimension(BaseObject*, Vector*, Vector*) {}

DRAWRESULT ObjectData::Draw(BaseObject*, DRAWPASS, BaseDraw*, BaseDrawHelp*) {
    return DRAWRESULT::SKIP;
}

int ObjectData::DetectHandle(BaseObject*, BaseDraw*, int, int, QUALIFIER) {
    return NOTOK;
}

bool ObjectData::MoveHandle(BaseObject*, BaseObject*, const Vector&, int, QUALIFIER, BaseDraw*) {
    return false;
}
