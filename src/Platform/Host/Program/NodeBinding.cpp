/*
 * Gives scripts the class Node, through which they read, write, animate and rearrange the parts of
 * a document. A parameter key is resolved against the node's current description, and the entry
 * found there steers the conversion between Python and host values. Functions that depend on
 * evaluated state call Settle first, whereas writes put it off until one fails. Structural edits
 * go through Change, which wraps them in one undo step, while button presses, drags and selections
 * go through Act. Failures are thrown as ScriptError.
 */
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/Results.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Program/Binding.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Platform/Host/Tools/Hand.h"

namespace Host {
namespace {

using namespace py::literals;
using Node = ScriptNodeRef;
/// An id, a name, or the ids of several levels.
using ParameterKey = std::variant<int, std::string, std::vector<int>>;

// The key 5 becomes an id of one level and (700, 1) an id of two, pushed from the outermost
// inwards. A name gives nothing, which tells the caller to search the description instead.
std::optional<DescID> GetGivenId(const ParameterKey& key) {
    if (const int* id = std::get_if<int>(&key)) return DescID(*id);
    if (std::holds_alternative<std::string>(key)) return std::nullopt;
    DescID id;
    for (const int level : std::get<std::vector<int>>(key)) id.PushId(DescLevel(level));
    return id;
}

// The description is built anew at each call, since a node's parameters can change with its state.
// The entry is returned as a copy because the pointer leads into the local description, which ends
// with this function.
std::optional<DescriptionEntry> LookUp(BaseList2D& node, const ParameterKey& key) {
    Description description;
    node.GetDescription(&description);
    const std::optional<DescID> id = GetGivenId(key);
    // A missing id means that the key holds a string, so `std::get` cannot throw here.
    const DescriptionEntry* entry = id ? description.Find(*id) : description.FindByName(std::get<std::string>(key));
    return entry ? std::optional(*entry) : std::nullopt;
}

// Suggestions are gathered only for a name; an unknown id gets the plain message. Groups and
// separators are passed over because they hold no value that a script could have meant.
[[noreturn]] void ThrowMissing(const Node& node, const ParameterKey& key) {
    std::string close;
    if (const auto* name = std::get_if<std::string>(&key)) {
        Description description;
        node.Get().GetDescription(&description);
        std::vector<std::string> names;
        for (const DescriptionEntry& entry : description)
            if (entry.GetType() != DTYPE_GROUP && entry.GetType() != DTYPE_SEPARATOR)
                names.push_back(entry.settings.GetString(DESC_NAME).EscapedBytes().Utf8());
        // Parameters without a name would otherwise be offered as empty suggestions.
        std::erase(names, std::string());
        close = DescribeCloseChoices(std::move(names), *name);
    }
    // `repr` shows the key as the script would write it: 'Size' in quotes, 5 without. It needs the
    // interpreter lock, so this function must not be called while the lock is released.
    throw ScriptError("\"" + node.Get().GetName() + "\" has no parameter " +
                      py::repr(py::cast(key)).cast<std::string>() + (close.empty() ? "" : "; " + close));
}

DescriptionEntry FindEntry(const Node& node, const ParameterKey& key) {
    const std::optional<DescriptionEntry> entry = LookUp(node.Get(), key);
    if (!entry) ThrowMissing(node, key);
    return *entry;
}

// An id may hold a value though the description does not list it, so it is read all the same and
// counts as missing only when the value is nil. An unlisted name leaves no id to read, so its
// value stays nil and it throws. A listed parameter never throws here for being nil.
py::object ReadParameter(const Node& node, const ParameterKey& key) {
    Settle();
    const std::optional<DescriptionEntry> entry = LookUp(node.Get(), key);
    const std::optional<DescID> id = entry ? entry->id : GetGivenId(key);
    const GeData value = id ? node.Get().GetParameter(*id) : GeData();
    if (!entry && value.GetType() == DA_NIL) ThrowMissing(node, key);
    // The description decides what is a truth value: a parameter listed as one reads as True or
    // False, even if its data is stored as a number.
    return entry && entry->GetType() == DTYPE_BOOL ? py::bool_(value.GetBool()) : ToPython(value);
}

/// A run of writes is evaluated once, unless one of them is possible only after an evaluation.
void WriteParameter(const Node& node, const ParameterKey& key, const py::object& value) {
    // Lookup and conversion touch Python objects and need the lock; the edit itself runs without
    // it, so that other threads can use Python meanwhile. When the edit fails, unwinding takes the
    // lock again before the exception reaches the binding.
    const auto write = [&] {
        const DescriptionEntry entry = FindEntry(node, key);
        GeData data = ToParameterValue(value, node.Get(), entry);
        const py::gil_scoped_release unlocked;
        if (String error; !EditParameter(node.Get(), entry.id, std::move(data), &error)) throw ScriptError(error);
    };
    // The first failure may only mean that earlier writes are not evaluated yet, for example when
    // one of them makes this parameter appear. The second attempt starts again from the lookup, so
    // it sees the new description and converts the value afresh. If it fails too, its error goes
    // to the script.
    try {
        write();
    } catch (const ScriptError&) {
        Settle();
        write();
    }
}

/// Keys of (frame, value), the values as `node[key]` takes them.
void AnimateParameter(const Node& node, const ParameterKey& key,
                      const std::vector<std::pair<double, py::object>>& keys) {
    const DescriptionEntry entry = FindEntry(node, key);
    // A node outside a document has no frame rate of its own and takes 30, so frame 15 then means
    // half a second.
    const double fps = node.Get().GetDocument() ? node.Get().GetDocument()->GetFps() : 30;
    std::vector<AnimationKey> converted;
    for (const auto& [frame, value] : keys)
        converted.push_back({BaseTime(frame, fps), ToParameterValue(value, node.Get(), entry)});
    // By now all values are converted, so one that does not fit has thrown before the existing
    // animation is touched.
    if (String error; !SetAnimation(node.Get(), entry.id, std::move(converted), &error)) throw ScriptError(error);
    EventAdd();
}

void Press(const Node& node, const ParameterKey& key) {
    // The button may exist only after pending changes are evaluated, so this comes before the
    // lookup.
    Settle();
    const DescID id = FindEntry(node, key).id;
    Act([&](String* error) { return PressButton(node.Get(), id, error); });
}

/// By id, or by the tuple of ids of a value inside another, such as user data.
py::dict ListParameters(const Node& node) {
    Settle();
    Description description;
    node.Get().GetDescription(&description);
    // The map sorts by id and keeps one name for each; if an id is listed twice, the later name
    // stays. Python dictionaries keep insertion order, so scripts see the sorted order: 5, then
    // (700, 1), then (700, 2).
    std::map<std::vector<int>, std::string> names;
    for (const DescriptionEntry& entry : description) {
        if (entry.GetType() == DTYPE_GROUP || entry.GetType() == DTYPE_SEPARATOR) continue;
        std::vector<int> ids;
        for (int level = 0; level < entry.id.GetDepth(); ++level) ids.push_back(entry.id[level].id);
        names[ids] = entry.settings.GetString(DESC_NAME).EscapedBytes().Utf8();
    }
    py::dict listed;
    for (const auto& [ids, name] : names) {
        // Both forms can be passed back as keys to `node[key]`. The cast of a vector yields a
        // Python list, which cannot be a dictionary key, hence the tuple.
        if (ids.size() == 1)
            listed[py::int_(ids[0])] = name;
        else
            listed[py::tuple(py::cast(ids))] = name;
    }
    return listed;
}

std::vector<Node> ListFrom(BaseList2D* first) {
    std::vector<Node> nodes;
    // Wrap returns an optional because other callers may pass null. Here the address comes from a
    // reference, so the result is used without a test.
    for (BaseList2D& node : NodeRange<BaseList2D>(first)) nodes.push_back(*Wrap(&node));
    return nodes;
}

/// Changes a node as one undo step.
void Change(BaseList2D& node, UNDOTYPE type, const std::function<void()>& change) {
    // The undo system belongs to the document, so a node outside one is refused before anything
    // changes. AddUndo must come before `change`, since it has to record the node's former state.
    BaseDocument* doc = node.GetDocument();
    if (!doc) throw ScriptError("\"" + node.GetName() + "\" lies in no document");
    doc->StartUndo();
    doc->AddUndo(type, &node);
    change();
    doc->EndUndo();
    EventAdd();
}

std::optional<Node> AddTag(const Node& node, const IdOrName& kind) {
    const int type = FindClass(kind, {PLUGINTYPE::TAG});
    BaseObject& object = node.GetObject();
    BaseTag* tag = nullptr;
    // Naming the last tag as predecessor puts the new one at the end. The undo entry is for the
    // object that receives the tag, not for the tag.
    Change(object, UNDOTYPE::CHANGE, [&] { tag = object.MakeTag(type, object.GetLastTag()); });
    return Wrap(tag);
}

std::optional<Node> AddShader(const Node& node, const ParameterKey& key, const IdOrName& kind) {
    const int type = FindClass(kind, {PLUGINTYPE::SHADER});
    Settle();
    const DescID id = FindEntry(node, key).id;
    BaseShader* shader = nullptr;
    // Kept outside the lambda and thrown only after Change returns, so that the undo step is
    // closed even when the link is refused.
    String error;
    Change(node.Get(), UNDOTYPE::CHANGE, [&] {
        shader = node.Get().InsertShader(BaseShader::Alloc(type));
        // When the parameter does not accept the link, the shader just inserted is deleted again
        // within the same step, so that no unused shader stays on the node.
        if (!EditParameter(node.Get(), id, BaseLink(shader), &error) && shader) shader->Delete();
    });
    if (!error.IsEmpty()) throw ScriptError(error);
    return Wrap(shader);
}

void Arrange(const Node& node, const std::optional<Node>& parent, const std::optional<Node>& after) {
    BaseObject& object = node.GetObject();
    BaseObject* newParent = parent ? &parent->GetObject() : nullptr;
    // Without `after`, the predecessor is the new parent's last child; without a parent either, it
    // is null, which means the top of the scene.
    BaseObject* pred = after ? &after->GetObject() : newParent ? newParent->GetDownLast() : nullptr;
    // The object already stands there: with children A and B, arranging B under the same parent
    // finds B itself as predecessor. Going on would remove the object and then insert it after
    // itself.
    if (pred == &object) return;
    BaseDocument* doc = object.GetDocument();
    // An object placed below or beside something it contains would cut its branch off from the
    // scene, and a place in another document is refused too. `doc` may still be null here; Change
    // throws for that before the lambda uses it.
    for (const BaseObject* place : {newParent, pred}) {
        if (place && (object.Contains(*place) || place->GetDocument() != doc))
            throw ScriptError("\"" + object.GetName() + "\" cannot go there");
    }
    Change(object, UNDOTYPE::CHANGE, [&] {
        // The world matrix has to be read before Remove, while the old parents still count.
        // Setting it again keeps the object where it was seen: at world x = 30, under a parent
        // moved to x = 100, its local x becomes -70. An object with a protection tag is not moved
        // back.
        const Matrix mg = object.GetMg();
        doc->InsertObject(object.Remove(), newParent, pred);
        if (!object.GetTag(Tprotection)) object.SetMg(mg);
    });
}

void Drag(const Node& node, const Triple& offset, const Triple& rotation, const Triple& scale) {
    Act([&](String* error) {
        BaseObject& object = node.GetObject();
        const Matrix mg = object.GetMg();
        // Read from right to left: scale along the object's own axes, place it in the world, shift
        // its origin to zero, turn it about the world axes, and shift it back with the offset
        // added. An origin at x = 10 with an offset of 5 goes from 10 to 0 and then to 15,
        // whatever the rotation.
        const Matrix end = MatrixMove(mg.off + ToVector(offset)) * HPBToMatrix(ToVector(rotation)) *
                           MatrixMove(-mg.off) * mg * MatrixScale(ToVector(scale));
        return DragObject(object, std::span(&end, 1)) || Fail(error, "\"" + object.GetName() + "\" is protected");
    });
}

void Delete(const Node& node) {
    BaseList2D& doomed = node.Get();
    // Refused are nodes marked as not deletable, nodes that lie in no list and those derived from
    // Rbase.
    if (doomed.GetNBit(NBIT::NO_DELETE) || !doomed.GetList() || doomed.IsInstanceOf(Rbase))
        throw ScriptError("\"" + doomed.GetName() + "\" cannot be deleted");
    // The undo entry is made while the node is still in its place, which is what an undo has to
    // restore.
    Change(doomed, UNDOTYPE::DELETEOBJ, [&] { doomed.Delete(); });
}

void Select(const Node& node, bool add) {
    Act([&](String*) {
        // Tags are tried first, and whatever is not a tag has to be an object. `add` matters only
        // for objects; a tag becomes the active one either way.
        if (auto* tag = node.Get().As<BaseTag>())
            GetScriptDocument().SetActiveTag(tag);
        else
            GetScriptDocument().SetActiveObject(&node.GetObject(), add ? SELECTION_ADD : SELECTION_NEW);
        EventAdd();
        return true;
    });
}

std::vector<Triple> GetPoints(const Node& node) {
    Settle();
    std::vector<Triple> points;
    // An object may evaluate to several point objects. Their points are joined in turn, so after a
    // first result of 8 points the second one's point 0 has index 8. Each result has its own
    // matrix, so the conversion to world space is done for each.
    ForEachResult(node.GetObject(), [&](PointObject& result) {
        const Matrix mg = result.GetMg();
        for (const Vector& local : result.GetPointR()) {
            const Vector point = mg * local;
            points.push_back({point.x, point.y, point.z});
        }
    });
    return points;
}

/// A vertex map's weights, or 1 for each selected polygon and 0 for the others.
std::vector<float> GetValues(const Node& node) {
    if (const auto* map = node.Get().As<VertexMapTag>())
        return {map->GetDataAddressR().begin(), map->GetDataAddressR().end()};
    const auto* selection = node.Get().As<SelectionTag>();
    if (!selection) throw ScriptError("Only vertex maps and polygon selections have values");
    // One entry for each element the tag covers, selected or not: a selection of polygon 2 among 4
    // reads as 0, 0, 1, 0.
    std::vector<float> flags(selection->GetDataCount());
    for (int i = 0; i < selection->GetDataCount(); ++i) flags[i] = selection->GetBaseSelect()->IsSelected(i);
    return flags;
}

void SetValues(const Node& node, const std::vector<float>& values) {
    // This call also checks the kind of node: it throws unless the node is a vertex map or a
    // selection, and the unchecked cast to SelectionTag below relies on that. The count must match
    // exactly, so 7 weights for 8 points change nothing.
    if (const std::size_t count = GetValues(node).size(); values.size() != count)
        throw ScriptError("\"" + node.Get().GetName() + "\" takes " + String::IntToString(count) + " values");
    Change(node.Get(), UNDOTYPE::CHANGE, [&] {
        if (auto* map = node.Get().As<VertexMapTag>()) {
            std::ranges::copy(values, map->GetDataAddressW().begin());
        } else {
            BaseSelect& selection = *node.Get().As<SelectionTag>()->GetBaseSelect();
            // Select only adds, so without this a polygon selected before would stay selected
            // despite a 0. Anything other than 0 selects: 0.2 is read back as 1.
            selection.DeselectAll();
            for (int i = 0; i < int(values.size()); ++i)
                if (values[i] != 0) selection.Select(i);
        }
        // The values were written straight into the tag's data, so the tag has to be told that
        // they changed.
        node.Get().Message(MSG_UPDATE);
    });
}

}  // namespace

// Two Node objects for the same node are equal and hash alike, so scripts can use them in sets and
// as dictionary keys. A class with `__eq__` alone would not be hashable, so the two must stay
// together and agree.
void BindNodes(py::module_& module) {
    py::class_<Node>(module, "Node", R"(An object, tag, shader, material, document or set of options.

node[key] reads and writes a parameter by its id, its name, or a tuple of ids for a value inside one. A choice takes its
number or its label, a link a Node or None, a list Nodes, a ramp (x, y) pairs, and a gradient (position, colour) pairs.
Times are frames, angles radians, and percentages plain factors.)")
        .def("__getitem__", ReadParameter)
        .def("__setitem__", WriteParameter)
        .def(
            "__eq__", [](const Node& a, const Node& b) { return a.link == b.link; }, py::is_operator())
        .def("__hash__", [](const Node& node) { return node.link.GetIdentity()->guid; })
        .def("__repr__",
             [](const Node& node) {
                 // The link is tested before Get is used, so that a Node whose target is gone can
                 // still be printed.
                 return node.link.ForceGetLink() ? "<Node " + node.Get().GetName().EscapedBytes().Utf8() + ">"
                                                 : "<freed Node>";
             })
        .def_property(
            "name", [](const Node& node) { return node.Get().GetName().EscapedBytes().Utf8(); },
            [](const Node& node, const std::string& name) {
                // A name written back as it was read stays the bytes that it is.
                if (name != node.Get().GetName().EscapedBytes().Utf8())
                    node.Get().SetName(String::FromEscapedBytes(name));
            })
        .def_property_readonly("type", [](const Node& node) { return node.Get().GetType(); })
        .def_property_readonly("type_name",
                               [](const Node& node) { return node.Get().GetTypeName().EscapedBytes().Utf8(); })
        .def_property_readonly("parent", [](const Node& node) { return Wrap(node.Get().GetUp()); })
        .def_property_readonly("children", [](const Node& node) { return ListFrom(node.Get().GetDown()); })
        .def_property_readonly("tags", [](const Node& node) { return ListFrom(node.GetObject().GetFirstTag()); })
        .def_property_readonly("points", GetPoints, "The world points of what an object evaluates to.")
        .def_property("values", GetValues, SetValues,
                      "A vertex map's weight for each point, or a selection's 0 or 1 for each polygon.")
        .def("parameters", ListParameters,
             "The names of the parameters, by id, or by the tuple of ids of a value inside another, such as user "
             "data.")
        .def("press", Press, "button"_a, "Presses a button, given by id or name.")
        .def("animate", AnimateParameter, "key"_a, "keys"_a,
             "Animates a parameter by (frame, value) keys, running linearly between them; no keys end it.")
        .def("add_tag", AddTag, "kind"_a, "Adds a tag, given by id or name, after the others.")
        .def("add_shader", AddShader, "parameter"_a, "kind"_a, "Makes a shader and links it to a parameter.")
        .def("arrange", Arrange, "parent"_a = py::none(), "after"_a = py::none(),
             "Puts an object after another, or last under a parent, or with neither at the top of the scene.")
        .def("drag", Drag, "offset"_a = Triple{0, 0, 0}, "rotation"_a = Triple{0, 0, 0}, "scale"_a = Triple{1, 1, 1},
             "Moves, turns and scales an object about its origin, as a drag in the viewport does.")
        .def("select", Select, "add"_a = false, "Selects an object or a tag.")
        .def("delete", Delete);
}

}  // namespace Host
