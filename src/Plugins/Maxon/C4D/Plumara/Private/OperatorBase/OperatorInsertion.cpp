/*
 * Places operators in the stack of a hair object. InsertOperator does the move for an operator
 * that is already in the document; CreateOperator allocates one first, and PrepareStack only
 * settles the target. An operator that can start a stack gets a new hair object when the target
 * belongs to none.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorInsertion.h"

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// An operator that grows strands of its own, which can start a stack where none is picked.
bool CanStartStack(int type) {
    return type == PluginId::HairFromMeshStripsModifier;
}

bool IsHairObject(const BaseList2D* node) {
    return node && node->GetType() == PluginId::HairObject;
}

bool IsPartOfStack(const BaseList2D* node) {
    return IsHairObject(node) || IsPlumara(node);
}

/// The hair object is part of the undo step open, or else its own.
BaseObject* InsertNewHairObject(BaseDocument& doc) {
    BaseObject* hairObject = doc.InsertObject(BaseObject::Alloc(PluginId::HairObject));
    if (!hairObject) return nullptr;
    hairObject->SetName("Plumara Hair");
    doc.StartUndo();
    doc.AddUndo(UNDOTYPE::NEWOBJ, hairObject);
    doc.EndUndo();
    return hairObject;
}

}  // namespace

bool InsertOperator(BaseDocument* doc, BaseObject* op, BaseObject* target) {
    if (!doc || !op || !op->GetList()) return false;
    if (CanStartStack(op->GetType()) && !IsPartOfStack(target)) target = InsertNewHairObject(*doc);
    // A target inside the operator's own branch is turned down, since the operator cannot be moved
    // below itself.
    if (!IsPartOfStack(target) || op->Contains(*target)) return false;

    if (IsHairObject(target))
        target->AppendChild(op->Remove());
    else
        doc->InsertObject(op->Remove(), target->GetUp(), target);
    // Unfolds the parent so that the operator shows in the object tree.
    if (BaseObject* parent = op->GetUp()) parent->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::SET);
    return true;
}

BaseObject* PrepareStack(BaseDocument* doc, const BaseObject* op) {
    if (!doc || !op) return nullptr;
    BaseObject* selected = doc->GetActiveObject();
    // The selection may be null or an unrelated object here; InsertOperator then refuses it.
    if (IsPartOfStack(selected) || !CanStartStack(op->GetType())) return selected;
    return InsertNewHairObject(*doc);
}

bool CreateOperator(BaseDocument* doc, int pluginId, bool makeActive) {
    if (!doc || !IsPlumara(pluginId)) return false;
    BaseObject* target = doc->GetActiveObject();
    // Tested before anything is allocated, so that a refusal leaves the document as it was.
    if (!CanStartStack(pluginId) && !IsPartOfStack(target)) return false;
    BaseObject* op = doc->InsertObject(BaseObject::Alloc(pluginId));
    if (!op) return false;

    doc->StartUndo();
    // The operator was put in the document first because InsertOperator refuses one that is in no
    // list. A hair object made in this call joins the undo step that is open.
    InsertOperator(doc, op, target);
    doc->AddUndo(UNDOTYPE::NEWOBJ, op);
    if (makeActive) doc->SetActiveObject(op);
    doc->EndUndo();
    EventAdd();
    return true;
}

int GetSelectedHairObjects(const BaseDocument* doc, AtomArray& hairObjects) {
    if (!doc) return 0;
    // Two selected operators of one stack append their hair object twice.
    for (BaseList2D* selected : doc->GetActiveObjects())
        if (BaseObject* hairObject =
                IsPartOfStack(selected) ? PlOperator::GetHairObject(selected->As<BaseObject>()) : nullptr)
            hairObjects.push_back(hairObject);
    return static_cast<int>(hairObjects.size());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
