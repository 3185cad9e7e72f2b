/*
 * Swaps a stack of operators for one operator that holds its result, in two calls. What belongs to
 * a bake is told by position alone: the operators that precede the baked object among its
 * siblings. StartBake invalidates them and turns the render count on; EndBake deletes them and
 * turns it off again. Moving the baked object between the two calls therefore changes what is
 * removed.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The type of operator that can hold this one's output; `NOTOK` when it has none.
int ChooseBakedType(const PlOperator& source) {
    // The plugs are tried in this order. A strands plug can hold either guides or hair, so its
    // present output decides, and an empty or absent output gives no type.
    if (source.HasPlug(PlugId::OutputGuides)) return PluginId::BakedGuidesModifier;
    if (source.HasPlug(PlugId::OutputStrands)) {
        GeData holder;
        const HairData* output = source.GetStrandsData(PlugId::OutputStrands, holder);
        if (!output || output->GetHair().GetStrandCount() == 0) return NOTOK;
        return output->HoldsGuides() ? PluginId::BakedGuidesModifier : PluginId::BakedHairModifier;
    }
    return source.HasPlug(PlugId::OutputHair) ? PluginId::BakedHairModifier : NOTOK;
}

/// Nearest first.
std::vector<BaseObject*> GetOperatorsBefore(const BaseObject& object) {
    // The operators are gathered before anything is done to them, because EndBake deletes them and
    // could not step on from a deleted one. Siblings that are no operators are passed over and
    // survive the bake.
    std::vector<BaseObject*> operators;
    for (BaseObject* earlier = object.GetPred(); earlier; earlier = earlier->GetPred())
        if (PlOperator::FromObject(earlier)) operators.push_back(earlier);
    return operators;
}

}  // namespace

bool BakeableInterface::StartBake(BaseObject* op, BaseDocument* doc) {
    const PlOperator* source = PlOperator::FromObject(op);
    if (!source || !doc) return false;
    // The new operator goes right after the source under the same parent, which makes the source
    // itself one of the operators before it.
    BaseObject* baked = doc->InsertObject(BaseObject::Alloc(ChooseBakedType(*source)), op->GetUp(), op);
    if (!baked) return false;

    doc->SetActiveObject(baked);
    // Noted before the operators are invalidated, while their output is what the viewport shows.
    if (baked->GetType() == PluginId::BakedHairModifier) BakedHairModifier::NoteShownStrands(baked, *source);
    InvalidateBakedOperators(baked);
    // EndBake is the call that takes this back.
    if (HairObject* hairObject = PlOperator::GetHairObjectData(baked)) hairObject->SetUsingRenderCount(true);
    return true;
}

void BakeableInterface::EndBake(BaseObject* baked, BaseDocument* doc) {
    if (!baked || !doc) return;
    doc->StartUndo();
    // Undo runs backwards through these entries, so the deleted operators return first and the
    // baked one goes last. Each deletion has to be noted while the object is still in the
    // document.
    doc->AddUndo(UNDOTYPE::NEWOBJ, baked);
    for (BaseObject* op : GetOperatorsBefore(*baked)) {
        doc->AddUndo(UNDOTYPE::DELETEOBJ, op);
        op->Delete();
    }
    doc->EndUndo();
    if (HairObject* hairObject = PlOperator::GetHairObjectData(baked)) hairObject->SetUsingRenderCount(false);
}

void BakeableInterface::InvalidateBakedOperators(const BaseObject* baked) {
    if (!baked) return;
    for (const BaseObject* op : GetOperatorsBefore(*baked))
        PlOperator::FromObject(op)->InvalidateOperator(Invalidation::Full);
}

bool RegisterOBakeableInterface() {
    return RegisterDescription(PluginId::BakeableInterface, "OBakeableInterface");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
