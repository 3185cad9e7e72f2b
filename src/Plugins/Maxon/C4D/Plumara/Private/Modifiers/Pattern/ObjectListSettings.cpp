/*
 * Ties the objects of an in/exclude list to elements of a node's parameter arrays through an id
 * that both sides store. `Validate` brings the two sides into agreement: it grows the arrays,
 * matches objects to elements by id, then either hands free elements to objects without one or
 * deletes the leftovers. The queries translate list entries into element indices through the same
 * ids, and the parameter callbacks use the resulting selection to decide which elements a member
 * shows or sets. Array edits go through a `ParameterArrayAccess` and are followed by `Save`.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ObjectListSettings.h"

#include <algorithm>

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/UserData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

int IndexOf(const std::vector<int>& values, int value) {
    const auto found = std::ranges::find(values, value);
    return found == values.end() ? -1 : int(found - values.begin());
}

/// Which elements of the settings no object in the list has claimed, and the objects that claim none: an object
/// claims the first free element with the id that it carries.
struct ElementClaims {
    std::vector<bool> isFree;
    std::vector<BaseList2D*> unassigned;
};

// Claims are exclusive and go in list order. With ids {4, 7} and three objects carrying 7, 7 and
// nothing, the first claims element 1, the second finds it taken and is unassigned like the third,
// and element 0 stays free. Two objects that carry the same id, as copies may, thus don't end up
// sharing settings.
template <class GetId>
ElementClaims MatchObjectsToElements(const InExcludeData& list, const BaseDocument* doc, const std::vector<int>& ids,
                                     const GetId& getId) {
    ElementClaims claims{std::vector<bool>(ids.size(), true), {}};
    for (int index = 0; index < list.GetObjectCount(); ++index) {
        BaseList2D* object = list.ObjectFromIndex(doc, index);
        // An entry that resolves to no object neither claims an element nor waits for one.
        if (!object) continue;
        const std::optional<int> id = getId(object);
        int element = -1;
        for (size_t e = 0; id && e < ids.size() && element == -1; ++e)
            if (claims.isFree[e] && ids[e] == *id) element = int(e);
        if (element >= 0)
            claims.isFree[element] = false;
        else
            claims.unassigned.push_back(object);
    }
    return claims;
}

}  // namespace

void ObjectListSettings::Initialize(GeListNode* node, const std::vector<ParameterArray::Description>& arrays) {
    group_.InitializeArrays(node, 0, arrays);
}

bool ObjectListSettings::IsSelected(const InExcludeData& list, int index) {
    const BaseContainer* data = list.GetData(index);
    return data && data->GetBool(IN_EXCLUDE_DATA_SELECTION);
}

std::optional<int> ObjectListSettings::GetObjectId(const BaseList2D* object) const {
    int id = 0;
    if (!object || !GetDynamicUserDataLong(object, layout_.userDataName, id)) return std::nullopt;
    return id;
}

std::vector<int> ObjectListSettings::ReadIds(const GeListNode* node) const {
    std::vector<int> ids;
    GeData holder;
    if (const IntegerArrayData* array = GetNodeIntegerArray(node, layout_.idArrayId, holder))
        array->GetVectorOfInt(ids);
    return ids;
}

// Only ever grows; surplus elements are left for `Validate` to delete. With 2 elements, a count of
// 4 and the counter at 5, the new elements get ids 6 and 7 and the counter is stored as 7, so that
// an id is not handed out again after its element is deleted. The counter is written to the node
// at once, but saving the arrays is left to the caller.
bool ObjectListSettings::ValidateArraysSize(GeListNode* node, ParameterArrayAccess& access, unsigned count) const {
    const unsigned size = access.GetElementCount();
    IntegerArrayData* ids = access.GetIntegerArray(layout_.idArrayId);
    if (!ids || size >= count) return false;
    access.ResizeArrays(count);
    BaseContainer& values = *node->GetDataInstance();
    int counter = values.GetInt32(layout_.counterId);
    for (unsigned element = size; element < count; ++element) ids->SetElement(element, GeData(++counter));
    values.SetInt32(layout_.counterId, counter);
    return true;
}

void ObjectListSettings::Validate(GeListNode* node, const BaseDocument* doc) const {
    GeData listHolder;
    const InExcludeData* list = node ? GetNodeInExcludeData(node, layout_.listId, listHolder) : nullptr;
    if (!list) return;
    if (!doc) doc = node->GetDocument();
    ParameterArrayAccess access(node, group_);
    // Growing comes before matching: with at least as many elements as list entries, and at most
    // one claimed by an object, enough free ones remain for all the unassigned objects.
    const bool grew = ValidateArraysSize(node, access, unsigned(list->GetObjectCount()));
    IntegerArrayData* idArray = access.GetIntegerArray(layout_.idArrayId);
    if (!idArray) return;

    std::vector<int> ids;
    idArray->GetVectorOfInt(ids);
    const auto [isFree, unassigned] =
        MatchObjectsToElements(*list, doc, ids, [&](const BaseList2D* object) { return GetObjectId(object); });

    // Free elements are deleted only when no object waits for one, since an unassigned object may
    // take over a free element and its settings.
    if (unassigned.empty()) {
        bool deleted = false;
        // Runs from the back, because a deletion shifts the elements behind it: the indices still
        // to be visited keep matching `isFree`.
        for (int element = int(ids.size()) - 1; element >= 0; --element)
            if (isFree[element]) deleted |= access.DeleteElement(unsigned(element));
        if (deleted || grew) access.Save();
        return;
    }
    // The free elements go to the waiting objects in order, by writing the element's id onto the
    // object. The arrays don't change here, so they need saving only if they grew. Free elements
    // left over stay until a later call finds no object waiting.
    auto object = unassigned.begin();
    for (size_t element = 0; element < ids.size() && object != unassigned.end(); ++element) {
        if (!isFree[element]) continue;
        AddDynamicUserData(*object, layout_.userDataName, DTYPE_LONG, true);
        SetDynamicUserDataLong(*object++, layout_.userDataName, ids[element]);
    }
    if (grew) access.Save();
}

// The id is read first, since it is what finds the element, and is removed from the object last.
// That removal also happens when no element has the id; an object without an id is left alone.
void ObjectListSettings::Forget(GeListNode* node, BaseList2D* object) const {
    const std::optional<int> id = GetObjectId(object);
    if (!node || !id) return;
    if (const int element = IndexOf(ReadIds(node), *id); element >= 0) {
        ParameterArrayAccess access(node, group_);
        if (access.DeleteElement(unsigned(element))) access.Save();
    }
    DeleteDynamicUserData(object, layout_.userDataName);
}

// A plain lookup without claims: objects that carry the same id get the same element until
// `Validate` separates them. Entries without an object, without an id or with an unknown one stay
// at -1.
std::vector<int> ObjectListSettings::FindElements(const GeListNode* node, const InExcludeData& list,
                                                  const BaseDocument* doc) const {
    const std::vector<int> ids = ReadIds(node);
    std::vector<int> elements(list.GetObjectCount(), -1);
    for (int index = 0; index < list.GetObjectCount(); ++index)
        if (const std::optional<int> id = GetObjectId(list.ObjectFromIndex(doc, index)))
            elements[index] = IndexOf(ids, *id);
    return elements;
}

// The result is in element order, not list order. With ids {4, 7} and only the entry whose object
// carries 7 selected, it is {false, true}, wherever that entry stands in the list. Without a node
// or a list it is empty.
std::vector<bool> ObjectListSettings::GetSelectedElements(const GeListNode* node, const BaseDocument* doc) const {
    GeData listHolder;
    const InExcludeData* list = node ? GetNodeInExcludeData(node, layout_.listId, listHolder) : nullptr;
    if (!list) return {};
    if (!doc) doc = node->GetDocument();
    std::vector<bool> selected(ReadIds(node).size(), false);
    const std::vector<int> elements = FindElements(node, *list, doc);
    for (int index = 0; index < list->GetObjectCount(); ++index)
        if (elements[index] >= 0 && IsSelected(*list, index)) selected[elements[index]] = true;
    return selected;
}

void ObjectListSettings::ResetSelected(GeListNode* node, const BaseDocument* doc) const {
    const std::vector<bool> selected = GetSelectedElements(node, doc);
    // With nothing selected, the arrays are neither opened nor saved.
    if (std::ranges::none_of(selected, [](bool bit) { return bit; })) return;
    ParameterArrayAccess access(node, group_);
    IntegerArrayData* ids = access.GetIntegerArray(layout_.idArrayId);
    if (!ids) return;
    for (unsigned element = 0; element < selected.size() && element < ids->GetSize(); ++element) {
        if (!selected[element]) continue;
        // The id stays: it is what ties the element to its object.
        const GeData id = ids->GetElement(element);
        access.ResetElement(element);
        ids->SetElement(element, id);
    }
    access.Save();
}

void ObjectListSettings::GetDParameter(const GeListNode* node, const DescID& id, GeData& value,
                                       DESCFLAGS_GET& flags) const {
    // Ids that are not members of the group pass by with value and flags untouched, so the node
    // can forward its requests here unfiltered. The selection is worked out anew on each call, in
    // the node's own document.
    if (node && group_.GetArrays().contains(id[0].id))
        group_.GetDParameter(node, id, value, flags, GetSelectedElements(node, nullptr));
}

void ObjectListSettings::SetDParameter(GeListNode* node, const DescID& id, const GeData& value,
                                       DESCFLAGS_SET& flags) const {
    if (node && group_.GetArrays().contains(id[0].id))
        group_.SetDParameter(node, id, value, flags, GetSelectedElements(node, nullptr));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
