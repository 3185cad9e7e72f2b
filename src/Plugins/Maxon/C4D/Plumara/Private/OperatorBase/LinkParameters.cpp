/*
 * Tidies what is dropped on an operator's links and in/exclude lists. The two replace functions
 * put each linked node through GetSubstitute and write to the node only when that gave something
 * else. The two copy functions keep a link and a list in step, one in each direction. They take
 * the new setting from the value passed in and store the result on the node under a parameter id.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/LinkParameters.h"

#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Null for anything but an operator that has one.
BaseObject* GetOperatorsHairObject(BaseList2D* node) {
    return IsPlumara(node) ? PlOperator::GetHairObject(node->As<BaseObject>()) : nullptr;
}

/// What is linked in place of a node: itself, its hair object, or nothing.
BaseList2D* GetSubstitute(BaseList2D* linked, const BaseObject* forbidden) {
    BaseList2D* hairObject = GetOperatorsHairObject(linked);
    BaseList2D* substitute = hairObject ? hairObject : linked;
    // A null forbidden node forbids nothing, which is how allowOwnHair works. An empty link gives
    // null here too, so the callers see it as unchanged.
    return substitute == forbidden ? nullptr : substitute;
}

}  // namespace

int ReplacePlumaraModifiersForHairObjectOnInExList(GeListNode* node, const BaseDocument* doc, const GeData& value,
                                                   int listParameterId, bool allowOwnHair) {
    const BaseObject* ownHair = GetOperatorsHairObject(node);
    const InExcludeData* dropped = value.GetCustom<InExcludeData>();
    if (!ownHair || !dropped) return 0;

    InExcludeData list = *dropped;
    int removedCount = 0;
    for (int index = 0; index < dropped->GetObjectCount(); ++index) {
        BaseList2D* linked = dropped->ObjectFromIndex(doc, index);
        const BaseList2D* substitute = GetSubstitute(linked, allowOwnHair ? nullptr : ownHair);
        if (substitute == linked) continue;
        // The index counts in the untouched original, while the copy has already lost removedCount
        // entries in front of it. With entries 1 and 3 replaced, the second deletion is at 3 - 1 =
        // 2. Substitutes go to the end of the copy and so do not shift the entries still to be
        // visited.
        list.DeleteObject(index - removedCount++);
        list.InsertObject(substitute, 0);
    }
    if (removedCount > 0) SetNodeInExcludeData(node, listParameterId, &list);
    return removedCount;
}

bool ReplacePlumaraModifiersForHairObjectOnBaseLink(GeListNode* node, const BaseDocument* doc, const GeData& value,
                                                    int linkParameterId, bool allowOwnHair) {
    if (!IsPlumara(node)) return false;
    BaseList2D* linked = GetBaseLinkLink(doc, value.GetBaseLink());
    const BaseList2D* substitute = GetSubstitute(linked, allowOwnHair ? nullptr : GetOperatorsHairObject(node));
    if (substitute == linked) return false;
    SetNodeLink(node, linkParameterId, substitute);
    return true;
}

void CopyBaseLinkToInExcludeList(GeListNode* node, const GeData& value, int listParameterId) {
    if (!node) return;
    const BaseList2D* linked = GetBaseLinkLink(node->GetDocument(), value.GetBaseLink());
    GeData holder = node->GetParameter(listParameterId);
    InExcludeData* list = holder.GetCustom<InExcludeData>();
    // An entry that is first already needs no write.
    if (!linked || !list || list->GetObjectIndex(linked) == 0) return;

    list->DeleteObject(list->GetObjectIndex(linked));
    list->InsertObject(linked, IN_EXCLUDE_ENABLED);
    // The insertion appends, so the entry is fetched from the end: A, B, C with C linked becomes
    // C, A, B.
    list->MoveObject(list->GetObjectCount() - 1, 0);
    SetNodeInExcludeData(node, listParameterId, list);
}

void CopyInExcludeListToBaseLink(GeListNode* node, const GeData& value, int linkParameterId) {
    const InExcludeData* list = value.GetCustom<InExcludeData>();
    if (!node || !list) return;

    const BaseList2D* first = nullptr;
    // Entries that are switched off, or whose object is no longer found, are passed over. If none
    // is left, the null clears the link.
    for (int index = 0; !first && index < list->GetObjectCount(); ++index)
        if (list->GetFlags(index) & IN_EXCLUDE_ENABLED) first = list->ObjectFromIndex(node->GetDocument(), index);
    SetNodeLink(node, linkParameterId, first);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
