#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/ObjectFromStrandsModifierBase.h"

#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The flags of `EventAdd` that a converter's redraw asks for: all of them.
constexpr int AllEventFlags = -1;

}  // namespace

bool ObjectFromStrandsModifierBase::ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix&,
                                                 const Matrix&, double, int, BaseThread* thread) {
    if (!mod || !op || !doc) return false;
    if (!GetDeformCacheHairObject(op) || !IsObjectCacheCompatible(op)) return true;

    BaseObject* cacheObject = op->GetCacheParent();
    if (NeedsCompute(cacheObject) && !ComputeFromCache(mod, doc, op, thread, cacheObject)) return false;

    // The host hands over a fresh copy of the placeholder each time, so the output is copied also without a compute.
    AddProtectionTag(mod);
    CopyObjectToCache(mod, doc, op, thread);
    MarkModified(op);
    return true;
}

bool ObjectFromStrandsModifierBase::ComputeFromCache(BaseObject* mod, BaseDocument* doc, BaseObject* op,
                                                     BaseThread* thread, BaseObject* cacheObject) {
    PlPrintfNull("ObjectFromStrandsModifierBase:: Generating Hair...");
    GeData holder;
    HairData* data = GetStrandCache(cacheObject, holder);
    if (!data) return false;
    PlPrintfNull("ObjectFromStrandsModifierBase:: Input strand count [%d]", data->GetHair().GetStrandCount());

    // The cache records the converter as its last writer, so that the operators before it count as done.
    SetInputStrandsData(data, true);
    SetStrandCache(cacheObject, mod, data, false);
    Message(mod, MSG_DESCRIPTION_POSTSETPARAMETER, nullptr);
    const bool isComputed = TryCompute(mod, doc, op, thread, cacheObject);
    SetStrandCacheClosed(cacheObject, true);
    if (isComputed) AnnounceOutput(mod, doc);

    // A failure is not tried again until something changes; the previous output stays in place.
    isComputed_ = true;
    isOutputValid_ = isComputed;
    return isComputed;
}

HairData* ObjectFromStrandsModifierBase::TakeInput(BaseObject* cacheObject, GeData& holder) {
    if (!CheckStrandCache(cacheObject, GetObject())) return GetStrandsData(PlugId::InputStrands, holder);
    HairData* input = GetStrandCache(cacheObject, holder);
    if (input) SetInputStrandsData(input, false);
    return input;
}

void ObjectFromStrandsModifierBase::AnnounceOutput(BaseObject* mod, BaseDocument* doc) const {
    HairObject* hairObject = GetHairObjectData(mod);
    if (!hairObject) return;
    hairObject->GetObject()->SetDirty(DIRTYFLAGS::DATA);
    hairObject->SetConverterRefreshed();
    // An interactive render region follows the change by itself.
    if (!IsInteractiveRenderRegionEnabled(doc))
        PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::RequestEvaluation, AllEventFlags);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
