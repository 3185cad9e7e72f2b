/*
 * Checks and carries out edits of node parameters and presses of buttons, as the artist would make
 * them by hand. An edit finds the parameter's description entry, converts the value to its type,
 * looks for a fault and then sets it inside an undo step. Afterwards it compares the in/exclude
 * list before and after, and tells the node what changed. A failure becomes one line of text that
 * names the parameter and the node.
 */
#include "Platform/Host/Application/AttributeManager.h"

#include <algorithm>
#include <boost/scope_exit.hpp>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/InExcludeData.h"

namespace Host {

namespace {

String NameParameter(const BaseList2D& node, const DescriptionEntry& entry) {
    // The number stands in for a missing name, as in "1000" of "Cube".
    const String number = String::IntToString(entry.id.GetLast().id);
    return "\"" + entry.settings.GetString(DESC_NAME, number) + "\" of \"" + node.GetName() + "\"";
}

std::optional<DescriptionEntry> FindEnabledEntry(BaseList2D& node, const DescID& id, String* error) {
    Description description;
    const DescriptionEntry* entry = node.GetDescription(&description) ? description.Find(id) : nullptr;
    if (!entry)
        Fail(error, "\"" + node.GetName() + "\" has no parameter " + String::IntToString(id.GetLast().id));
    else if (!node.GetEnabling(entry->id))
        Fail(error, NameParameter(node, *entry) + " is disabled");
    else
        return *entry;
    return std::nullopt;
}

bool IsNumber(const GeData& value) {
    return (value.GetType() == DA_LONG || value.GetType() == DA_LLONG || value.GetType() == DA_REAL) &&
           std::isfinite(value.GetFloat());
}

double ApplyLimits(double value, const BaseContainer& settings) {
    // The lower limit is applied first, so the upper one wins where they conflict: 4 with a
    // minimum of 5 and a maximum of 3 becomes 3. A missing limit leaves that side open.
    if (const GeData* low = settings.GetDataPointer(DESC_MIN)) value = std::max(value, low->GetFloat());
    if (const GeData* high = settings.GetDataPointer(DESC_MAX)) value = std::min(value, high->GetFloat());
    return value;
}

/// Gives a value the parameter's type, as far as typing it into the parameter's field would.
GeData Convert(GeData value, const DescriptionEntry& entry) {
    const int type = entry.GetType();
    if (IsNumber(value)) {
        if (type == DTYPE_BOOL) return value.GetBool();
        // The limits act on the floating-point value, before it is narrowed to 32 bits. With a
        // maximum of 100, a value of 1e12 becomes 100 and does not have to fit an integer first.
        if (type == DTYPE_LONG) return GeData(ApplyLimits(value.GetFloat(), entry.settings)).GetInt32();
        if (type == DTYPE_REAL) return ApplyLimits(value.GetFloat(), entry.settings);
        if (type == DTYPE_TIME) return BaseTime(value.GetFloat());
    } else if (value.GetType() == DA_REAL) {
        // An infinity or NaN would otherwise keep its type and pass as a valid real number. Empty
        // data is refused by FindFault for every type of parameter.
        return {};
    }
    if (type == DTYPE_FILENAME && value.GetType() == DA_STRING) return Filename(value.GetString());
    // Empty data clears a link: it becomes a link to nothing, which IsAccepted lets through.
    if (type == DTYPE_BASELISTLINK && value.GetType() == DA_NIL) return BaseLink();
    return value;
}

// No target is accepted, since that is an empty link. A missing accept list admits every type, but
// one that is present and empty admits none. Refusal wins: a node that matches both lists is not
// accepted. The types are the keys of the containers, not their values.
bool IsAccepted(const BaseList2D* target, const BaseContainer& settings) {
    const auto isListed = [&](const BaseContainer& types) {
        return std::ranges::any_of(types, [&](const auto& type) { return target->IsInstanceOf(type.id); });
    };
    const BaseContainer* accepted = settings.GetContainerInstance(DESC_ACCEPT);
    const BaseContainer* refused = settings.GetContainerInstance(DESC_REFUSE);
    return !target || ((!accepted || isListed(*accepted)) && !(refused && isListed(*refused)));
}

/// What a parameter takes, said to one who gave it another kind of value, as a script writes it; empty for a kind
/// that no edit sets. A number that is not finite reaches here too.
std::string DescribeWanted(const DescriptionEntry& entry) {
    switch (entry.GetType()) {
        case DTYPE_BOOL: return "True or False";
        case DTYPE_LONG:
            return entry.settings.GetContainerInstance(DESC_CYCLE) ? "one of its choices" : "a whole number";
        case DTYPE_REAL: return "a finite number";
        case DTYPE_TIME: return "a time";
        case DTYPE_VECTOR: return "a vector";
        case DTYPE_COLOR: return "a colour";
        case DTYPE_STRING: return "a text";
        case DTYPE_FILENAME: return "a file name";
        case DTYPE_BASELISTLINK: return "a link to a node, or none";
        case CUSTOMDATATYPE_SPLINE: return "a ramp";
        case CUSTOMDATATYPE_GRADIENT: return "a gradient";
        case CUSTOMDATATYPE_INEXCLUDE_LIST: return "a list of nodes";
        default: return {};
    }
}

/// What is wrong with a converted value; empty when nothing is.
String FindFault(const GeData& value, const DescriptionEntry& entry, const BaseDocument* doc) {
    // The expected data type is read off the default value for the parameter's type. A kind whose
    // default is empty data has nothing to set, so it is refused even when the value is empty too.
    const int type = GeData::Default(entry.GetType()).GetType();
    if (type == DA_NIL || value.GetType() != type) {
        const std::string wanted = DescribeWanted(entry);
        return wanted.empty() ? "cannot hold that value" : "cannot hold that value: it takes " + wanted;
    }
    const BaseContainer* cycle = entry.settings.GetContainerInstance(DESC_CYCLE);
    // Being within the limits is not enough here: with choices 0, 1 and 5, the value 3 is a fault.
    if (cycle && type == DA_LONG && !cycle->Contains(value.GetInt32()))
        return "has no choice " + String::IntToString(value.GetInt32());

    // Gathers the linked nodes from a single link or from a list, so that both go through the same
    // check. Null targets may be among them; IsAccepted passes these, so the message below has a
    // node to name.
    AtomArray targets;
    if (const BaseLink* link = value.GetBaseLink()) targets.push_back(link->ForceGetLink());
    if (const auto* list = value.GetCustom<InExcludeData>())
        for (int index = 0; index < list->GetObjectCount(); ++index)
            targets.push_back(list->ObjectFromIndex(doc, index));
    for (const BaseList2D* target : targets)
        if (!IsAccepted(target, entry.settings)) return "does not accept \"" + target->GetName() + "\"";
    return {};
}

bool IsSelected(const InExcludeData& list, int index) {
    // An entry without data counts as not selected. AnnounceListChanges also asks about NOTOK, for
    // an object that was not in the list before, and relies on getting no data for it.
    return list.GetData(index) && list.GetData(index)->GetBool(IN_EXCLUDE_DATA_SELECTION);
}

// Matches entries by object and not by position, so a mere change of order sends nothing. Removals
// are announced first. If A and a selected B become B, no longer selected, and a selected C, the
// node hears that A was deleted, that B's selection changed, that C was added and that C's
// selection changed. Entries whose object cannot be found are skipped.
void AnnounceListChanges(BaseList2D& node, const DescID& id, const InExcludeData& before, const InExcludeData& after) {
    const auto announce = [&](int type, BaseList2D* object) {
        DescriptionInExChange change{id, object};
        node.Message(type, &change);
    };
    for (int index = 0; index < before.GetObjectCount(); ++index) {
        BaseList2D* object = before.ObjectFromIndex(node.GetDocument(), index);
        if (object && after.GetObjectIndex(object) == NOTOK) announce(MSG_DESCRIPTION_INEX_DELETED, object);
    }
    for (int index = 0; index < after.GetObjectCount(); ++index) {
        BaseList2D* object = after.ObjectFromIndex(node.GetDocument(), index);
        if (!object) continue;
        const int formerIndex = before.GetObjectIndex(object);
        if (formerIndex == NOTOK) announce(MSG_DESCRIPTION_INEX_ADDED, object);
        if (IsSelected(before, formerIndex) != IsSelected(after, index))
            announce(MSG_DESCRIPTION_INEX_SELCHANGED, object);
    }
}

bool SetAndAnnounce(BaseList2D& node, const DescID& id, GeData value) {
    // Read before the change, as the comparison below needs the former list.
    const GeData before = node.GetParameter(id);
    const bool isCustom = value.GetCustomDataTypeClass() != nullptr;
    const DESCFLAGS_SET flags =
        DESCFLAGS_SET::USERINTERACTION | (isCustom ? DESCFLAGS_SET::FORCESET : DESCFLAGS_SET::NONE);
    if (!node.SetParameter(id, std::move(value), flags)) return false;
    // Reads the parameter back, so that the announcements follow what the node holds now and not
    // what was asked for.
    const GeData after = node.GetParameter(id);
    if (const auto* list = after.GetCustom<InExcludeData>()) {
        const auto* formerList = before.GetCustom<InExcludeData>();
        // Without a former list the comparison starts from an empty one, and each object found in
        // the new list is announced as added.
        AnnounceListChanges(node, id, formerList ? *formerList : InExcludeData(), *list);
    }
    return true;
}

}  // namespace

bool ConvertToParameterType(const BaseList2D& node, const DescriptionEntry& entry, GeData& value, String* error) {
    // Converts in place, so the caller's value may have changed even when the result is false.
    value = Convert(std::move(value), entry);
    if (const String fault = FindFault(value, entry, node.GetDocument()); !fault.IsEmpty())
        return Fail(error, NameParameter(node, entry) + " " + fault);
    return true;
}

// Everything that can be checked beforehand is checked before the undo step begins, so a bad value
// leaves no step behind. A node outside a document is edited in the same way, but without undo.
bool EditParameter(BaseList2D& node, const DescID& id, GeData value, String* error) {
    const std::optional<DescriptionEntry> entry = FindEnabledEntry(node, id, error);
    if (!entry) return false;
    BaseDocument* doc = node.GetDocument();
    if (!ConvertToParameterType(node, *entry, value, error)) return false;

    if (doc) doc->StartUndo();
    // Closes the step on every way out, also when the node refuses the value.
    BOOST_SCOPE_EXIT_ALL(&) {
        if (doc) doc->EndUndo();
    };
    if (doc) {
        // The undo entry must be added while the node still has its old value. The message that
        // follows also reaches the node before the change.
        doc->AddUndo(UNDOTYPE::CHANGE_SMALL, &node);
        DescriptionInitUndo message{doc, entry->id};
        node.Message(MSG_DESCRIPTION_INITUNDO, &message);
    }
    EventAdd();
    // Uses the id of the description entry, not the one the caller passed.
    return SetAndAnnounce(node, entry->id, std::move(value)) ||
           Fail(error, NameParameter(node, *entry) + " refused the value");
}

bool PressButton(BaseList2D& node, const DescID& id, String* error) {
    const std::optional<DescriptionEntry> entry = FindEnabledEntry(node, id, error);
    if (!entry) return false;
    // Checked here because the message below carries just an id and would reach the node for any
    // kind of parameter.
    if (entry->GetType() != DTYPE_BUTTON && entry->GetType() != CUSTOMDATATYPE_BITMAPBUTTON)
        return Fail(error, NameParameter(node, *entry) + " is not a button");
    DescriptionCommand command{entry->id};
    node.Message(MSG_DESCRIPTION_COMMAND, &command);
    EventAdd();
    return true;
}

}  // namespace Host
