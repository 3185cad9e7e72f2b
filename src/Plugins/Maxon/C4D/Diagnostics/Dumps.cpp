/*
 * Turns dirty flags, containers, objects, tags and descriptions into text for debugging. Both flag
 * namers run one loop over one table and differ only in the predicate they hand it: one compares
 * against counts that the caller keeps, the other asks the object. The container dump writes a
 * line per value through `GetValueText` and then descends into that value. The object dump loops
 * over siblings and recurses into children.
 */
#include "Plugins/Maxon/C4D/Diagnostics/Dumps.h"

#include <utility>

#include "NativeTools/Format.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"
#include "Plugins/Maxon/C4D/Diagnostics/ValueTexts.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

/// The key of a parameter's symbolic name in its settings.
constexpr int DescriptionIdentifierKey = 999;

constexpr std::pair<DIRTYFLAGS, const char*> DirtyFlagNames[] = {
    {DIRTYFLAGS::MATRIX, "DIRTYFLAGS_MATRIX"},
    {DIRTYFLAGS::DATA, "DIRTYFLAGS_DATA"},
    {DIRTYFLAGS::SELECT, "DIRTYFLAGS_SELECT"},
    {DIRTYFLAGS::CACHE, "DIRTYFLAGS_CACHE"},
    {DIRTYFLAGS::CHILDREN, "DIRTYFLAGS_CHILDREN"},
    {DIRTYFLAGS::DESCRIPTION, "DIRTYFLAGS_DESCRIPTION"},
    {DIRTYFLAGS::SELECTION_OBJECTS, "DIRTYFLAGS_SELECTION_OBJECTS"},
    {DIRTYFLAGS::SELECTION_TAGS, "DIRTYFLAGS_SELECTION_TAGS"},
    {DIRTYFLAGS::SELECTION_MATERIALS, "DIRTYFLAGS_SELECTION_MATERIALS"},
};

// Asks about every flag in table order without stopping at a hit. That matters for the counting
// caller, whose predicate also stores the new count of each flag it is asked about.
template <class Predicate>
std::string NameDirtyFlags(Predicate isDirty) {
    std::vector<std::string> names;
    for (const auto& [flag, name] : DirtyFlagNames)
        if (isDirty(flag)) names.emplace_back(name);
    // An empty result still gets an entry, so the text reads "(1=DIRTYFLAGS_0)" and not "(0=)".
    if (names.empty()) names.emplace_back("DIRTYFLAGS_0");
    return ToString(names);
}

String GetValueText(const GeData& value) {
    const String type = C4DDATypeToString(value.GetType());
    switch (value.GetType()) {
        case DA_LONG:
        case DA_LLONG: return type + " = " + String::IntToString(value.GetInt64());
        case DA_REAL: return type + " = " + String::FloatToString(value.GetFloat());
        case DA_TIME:
            return type + " = " + String::FloatToString(value.GetTime().GetNumerator()) + " / " +
                   String::FloatToString(value.GetTime().GetDenominator());
        case DA_VECTOR: return type + " = " + String::VectorToString(value.GetVector());
        case DA_MATRIX: return type + " = " + ToString(value.GetMatrix());
        case DA_STRING: return type + " = " + value.GetString();
        case DA_FILENAME: return type + " = " + value.GetFilename().GetString();
        // Only a marker, because `DumpBaseContainer` prints the entries on the lines that follow.
        case DA_CONTAINER: return type + "...";
        case DA_NIL:
        case DA_VOID:
        case DA_BYTEARRAY:
        case DA_ALIASLINK:
        case DA_MARKER:
        case DA_MISSINGPLUG:
        case DA_UUID:
        case DA_CUSTOMDATATYPE:
        case CUSTOMDATATYPE_SPLINE: return type;
        // A type without a case shows its number, which is what a new case would need.
        default: return Format("unknown type ({})", value.GetType());
    }
}

}  // namespace

bool CheckDirty(const C4DAtom* node, DirtyCounts& counts, DIRTYFLAGS flags) {
    if (!node) return false;
    const unsigned count = node->GetDirty(flags);
    // `operator[]` starts an unseen key at 0, so a first check reports a change unless the count
    // is 0. With a count of 7 the first call compares 0 with 7 and returns true, the second
    // compares 7 with 7 and returns false. Combined flags form a key of their own, apart from
    // their single flags.
    return std::exchange(counts[ToBits(flags)], count) != count;
}

// Asking uses up the changes: a second call with the same map and an untouched node names none. A
// null node also names none and leaves the map as it was.
std::string C4DDirtyFlagsToString(const C4DAtom* node, DirtyCounts& counts) {
    return NameDirtyFlags([&](DIRTYFLAGS flag) { return CheckDirty(node, counts, flag); });
}

std::string C4DDirtyFlagsToString(const BaseObject* object) {
    if (!object) return ToString(std::vector<std::string>{"Object is null"});
    return NameDirtyFlags([&](DIRTYFLAGS flag) { return object->IsDirty(flag); });
}

void DumpBaseContainer(const BaseContainer* container, unsigned depth) {
    if (!container) return;
    // Only the outermost call prints the heading; nested containers are told apart by their indent
    // of one '+' per level.
    if (depth == 0) {
        PlPrintf("-----------");
        PlPrintf("Container Id [%d]", container->GetId());
    }
    const std::string indent(depth, '+');
    // The position within this container, which starts again at 0 on every level and is unrelated
    // to the id.
    int index = 0;
    for (const auto& [id, value] : *container) {
        PlPrintf("%s data[%d] id %d : %s", indent.c_str(), index++, id, GetValueText(value).CStr());
        // Called for each value, whatever its type; a null container returns at once and so ends
        // the descent.
        DumpBaseContainer(value.GetContainer(), depth + 1);
    }
}

// Starts at the given object and goes on through the siblings after it, so passing the first
// object of a scene covers the whole tree. The call depth grows with the depth of the hierarchy,
// not with the number of siblings.
void DumpBaseObject(const BaseObject* object, const String& label, unsigned depth) {
    for (; object; object = object->GetNext()) {
        String tags;
        for (const BaseTag& tag : object->Tags()) tags += tag.GetTypeName() + ",";
        PlPrintfNull("---%s %s %s (%d/%s) %s [%s]", label.CStr(), std::string(depth + 1, '+').c_str(),
                     String::HexToString(reinterpret_cast<std::uintptr_t>(object)).CStr(), object->GetType(),
                     object->GetTypeName().CStr(), object->GetName().CStr(), tags.CStr());
        DumpBaseObject(object->GetDown(), label, depth + 1);
    }
}

void DumpTags(const BaseObject* object) {
    if (!object) return;
    for (const BaseTag& tag : object->Tags())
        PlPrintfNull("[%s] tag: %s", object->GetName().CStr(), tag.GetTypeName().CStr());
}

void PrintDescriptions(BaseList2D* node) {
    Description description;
    if (node && node->GetDescription(&description)) PrintDescription(&description, node->GetName().CStr());
}

void PrintDescription(const Description* description, const char* title) {
    if (!description) return;
    for (const DescriptionEntry& entry : *description) {
        PlPrintfNull("[%s] %s (%s) %s in %s", title, entry.settings.GetString(DESC_NAME).CStr(),
                     entry.settings.GetString(DescriptionIdentifierKey).CStr(), ToString(entry.id).c_str(),
                     ToString(entry.group).c_str());
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D
