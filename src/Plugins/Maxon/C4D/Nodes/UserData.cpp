/*
 * Reaches a node's user data in two ways. The functions that take an id build a DescID below the
 * user data root and go through the shared parameter checks, which print on failure. Those that
 * take a name walk the node's dynamic description with FindDynamicUserDataParameter and then act
 * on the address it finds. Entries made here are placed in one group per node, which
 * GetOrMakeGroup finds by name or creates on first use.
 */
#include "Plugins/Maxon/C4D/Nodes/UserData.h"

#include "Platform/Host/Descriptions/Description.h"
#include "Plugins/Maxon/C4D/Nodes/ParameterAccess.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D {

using namespace Detail;

namespace {

// Both the label and the search key of the group: with another text, groups in existing scenes
// would no longer be found and a second one would be made.
constexpr char GroupName[] = "Plumara";

// Appends one level to the entry's address, so that a single member of a custom value can be read
// or written without copying the whole value.
DescID InnerAddress(int dataType, int userDataId, int subId, int subType) {
    DescID id = DescID::UserData(userDataId, dataType);
    id.PushId(DescLevel(subId, subType));
    return id;
}

// Starts from the type's default settings and fills both names, either of which the search by name
// accepts.
BaseContainer MakeNamedSettings(const String& name, int dataType) {
    BaseContainer settings = GetCustomDataTypeDefault(dataType);
    settings.SetString(DESC_NAME, name);
    settings.SetString(DESC_SHORT_NAME, name);
    return settings;
}

// `hidden` counts only when the group is created; a group that exists keeps its visibility,
// whatever later calls ask for.
DescID GetOrMakeGroup(GeListNode& node, bool hidden) {
    if (DescID id; FindDynamicUserDataParameter(&node, GroupName, id, DTYPE_GROUP)) return id;
    BaseContainer settings = MakeNamedSettings(GroupName, DTYPE_GROUP);
    settings.SetInt32(DESC_COLUMNS, 1);
    settings.SetInt32(DESC_DEFAULT, 0);
    settings.SetInt32(DESC_SCALEH, 1);
    settings.SetBool(DESC_TITLEBAR, true);
    settings.SetBool(DESC_HIDE, hidden);
    return node.GetDynamicDescription()->Alloc(settings);
}

}  // namespace

// After a type mismatch the line is printed and GetCustomDataType, given the expected type,
// determines the result.
CustomDataType* GetUserData(const GeListNode* node, int dataType, int userDataId, GeData& data) {
    if (!ReadParameter(__func__, node, DescID::UserData(userDataId, dataType), data)) return nullptr;
    if (data.GetType() != dataType) PlPrintf("::GetUserData() Wrong data type");
    return data.GetCustomDataType(dataType);
}

bool SetUserData(GeListNode* node, int dataType, int userDataId, const CustomDataType* value) {
    if (!CheckNode(__func__, node)) return false;
    // Has to come before the copy below, which dereferences `value`.
    if (!value) {
        PlPrintf("::SetUserData() customData is null!");
        return false;
    }
    return node->SetParameter(DescID::UserData(userDataId, dataType), GeData(dataType, *value),
                              DESCFLAGS_SET::FORCESET);
}

int GetUserDataLong(const GeListNode* node, int dataType, int userDataId, int subId) {
    GeData data;
    return ReadParameter(__func__, node, InnerAddress(dataType, userDataId, subId, DTYPE_LONG), data) ? data.GetInt32()
                                                                                                      : 0;
}

bool SetUserDataLong(GeListNode* node, int dataType, int userDataId, int subId, int value) {
    const DescID id = InnerAddress(dataType, userDataId, subId, DTYPE_LONG);
    return WriteParameter(__func__, node, id, value, DESCFLAGS_SET::NONE);
}

BaseList2D* GetUserDataBaseLink(const GeListNode* node, int dataType, int userDataId, int subId,
                                const BaseDocument* doc) {
    const DescID id = InnerAddress(dataType, userDataId, subId, DTYPE_BASELISTLINK);
    GeData data;
    return ReadParameter(__func__, node, id, data) ? GetBaseLinkLink(doc, data.GetBaseLink()) : nullptr;
}

bool SetUserDataBaseLink(GeListNode* node, int dataType, int userDataId, int subId, const BaseList2D* target) {
    const DescID id = InnerAddress(dataType, userDataId, subId, DTYPE_BASELISTLINK);
    return WriteParameter(__func__, node, id, BaseLink(target), DESCFLAGS_SET::NONE);
}

// `id` is assigned only on a match, so callers keep their old address when nothing is found.
bool FindDynamicUserDataParameter(const GeListNode* node, const String& name, DescID& id, int dataType) {
    if (!node) return false;
    for (const auto& [entryId, settings] : *node->GetDynamicDescription()) {
        // The id of an entry's settings container is its data type, which is what the filter
        // compares.
        if (dataType != DTYPE_NONE && settings.GetId() != dataType) continue;
        if (settings.GetString(DESC_NAME) != name && settings.GetString(DESC_SHORT_NAME) != name) continue;
        id = entryId;
        return true;
    }
    return false;
}

// The group is made even if the entry already exists. Name and type together identify an entry:
// adding "Count" twice as DTYPE_LONG keeps one, while adding it as DTYPE_REAL too makes a second.
bool AddDynamicUserData(GeListNode* node, const String& name, int dataType, bool hidden) {
    if (!node) return false;
    const DescID group = GetOrMakeGroup(*node, hidden);
    if (DescID id; FindDynamicUserDataParameter(node, name, id, dataType)) return true;
    BaseContainer settings = MakeNamedSettings(name, dataType);
    settings.SetInt32(DESC_SCALEH, 1);
    settings.SetInt32(DESC_ANIMATE, DESC_ANIMATE_OFF);
    settings.SetBool(DESC_HIDE, hidden);
    // Needs the group's address, which is why the group is obtained before the entry is allocated.
    settings.SetData(DESC_PARENTGROUP, GeData(DescID::TypeId, group));
    node->GetDynamicDescription()->Alloc(settings);
    return true;
}

// Searches without a type, so of several entries that share the name only the first is removed per
// call.
bool DeleteDynamicUserData(GeListNode* node, const String& name) {
    DescID id;
    return FindDynamicUserDataParameter(node, name, id) && node->GetDynamicDescription()->Remove(id);
}

// Entries of the same name but another type are passed over, and a missing entry is not created;
// AddDynamicUserData has to come first.
bool SetDynamicUserDataLong(GeListNode* node, const String& name, int value) {
    DescID id;
    return FindDynamicUserDataParameter(node, name, id, DTYPE_LONG) &&
           node->SetParameter(id, value, DESCFLAGS_SET::FORCESET);
}

bool GetDynamicUserDataLong(const GeListNode* node, const String& name, int& value) {
    DescID id;
    GeData data;
    // Calls GetParameter directly, as ReadParameter would print a line. `value` is written only
    // after both steps succeed.
    if (!FindDynamicUserDataParameter(node, name, id, DTYPE_LONG) || !node->GetParameter(id, data)) return false;
    value = data.GetInt32();
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
