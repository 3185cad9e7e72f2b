/*
 * Gives scripts the document as a whole: its files, objects, materials, commands, undo, frames and
 * rendering. Paths are converted while Python's lock is held; most changes then run inside `Act`,
 * which handles pending events before and after. An action reports failure by returning false with
 * a text, which `Act` throws as a `ScriptError`. Nodes go back to the script as links, with None
 * where there is no node. The active document is looked up inside the actions, because the events
 * handled before them may have changed it.
 */
#include <algorithm>
#include <vector>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Program/Binding.h"

namespace Host {
namespace {

using namespace py::literals;
using Node = ScriptNodeRef;

std::optional<Node> NewDocument() {
    Act([](String*) {
        SetActiveDocument(InsertBaseDocument(BaseDocument::Alloc()));
        return true;
    });
    return Wrap(GetActiveDocument());
}

std::optional<Node> Open(const py::object& path) {
    const Filename file = ToFilename(path);
    Act([&](String* error) { return OpenDocument(file, error) != nullptr; });
    // The script gets whichever document is active after the main loop has run; the result of
    // `OpenDocument` is only tested for null.
    return Wrap(GetActiveDocument());
}

void Save(const py::object& path) {
    const Filename file = ToFilename(path);
    Act([&](String* error) { return SaveDocument(&GetScriptDocument(), file, error); });
}

std::optional<Node> GetOptions(const std::string& suffix) {
    const BaseList2D* options = GetSaverOptions(suffix);
    // A missing saver is an error here, not None, so a misspelt suffix shows at once.
    if (!options) throw ScriptError("There is no saver for \"" + suffix + "\"");
    return Wrap(options);
}

std::optional<Node> Import(const py::object& path) {
    const Filename file = ToFilename(path);
    std::optional<Node> first;
    Act([&](String* error) {
        // The merge reports only whether it worked, so the first object before it is kept for
        // comparison. A different first object afterwards is taken as the imported one; if it is
        // the same, the script gets None. The old pointer is compared but not followed.
        const BaseObject* former = GetScriptDocument().GetFirstObject();
        if (!MergeDocument(&GetScriptDocument(), file, error)) return false;
        if (const BaseObject* object = GetScriptDocument().GetFirstObject(); object != former) first = Wrap(object);
        return true;
    });
    return first;
}

Node AddObject(const IdOrName& kind, const std::optional<Node>& parent, const std::optional<std::string>& name) {
    const int type = FindClass(kind, {PLUGINTYPE::OBJECT});
    Node added;
    Act([&](String* error) {
        BaseDocument& doc = GetScriptDocument();
        // The objects that exist before the command, so that those it makes can be told from them
        // below. Needed only when there is a parent to move things under.
        const std::vector<BaseObject*> earlier = parent ? doc.GetAllObjects() : std::vector<BaseObject*>();
        // The parent is selected first, so that a command which goes by the selection finds it.
        if (parent) doc.SetActiveObject(&parent->GetObject());
        if (!CallCommand(type)) return Fail(error, "\"" + GetObjectName(type) + "\" could not be made");
        // The command returns no object; the one it leaves active is taken as the new one. If none
        // is active, `GetObject` on the next line throws.
        added.link.SetLink(doc.GetActiveObject());
        BaseObject& object = added.GetObject();
        if (name) object.SetName(String::FromEscapedBytes(*name));
        // A plug-in may find its object a place itself, even in an object that it makes for it, such as the hair
        // object of an operator that starts a stack: that one goes under the parent, with the object in it.
        DeliverSpecialEvents();
        if (!parent) return true;
        // Fetched again through the link, since the events just delivered may have freed the
        // parent; it then throws instead of using a dead object.
        BaseObject& under = parent->GetObject();
        BaseObject* made = &object;
        // Climbs from the new object to the topmost one made along with it, stopping below the
        // parent or below anything that existed before. If O sits in a new H, `made` becomes H and
        // H is moved with O inside. If O was put into an older object, `made` stays O and only O
        // is moved.
        while (made->GetUp() && made->GetUp() != &under && std::ranges::find(earlier, made->GetUp()) == earlier.end())
            made = made->GetUp();
        // Nothing moves when it is already in place. The second test covers a plug-in that has put
        // the parent itself inside the new object: moving that under the parent would close a loop
        // in the tree.
        if (made->GetUp() != &under && !made->Contains(parent->Get())) under.AppendChild(made->Remove());
        return true;
    });
    return added;
}

std::optional<Node> AddMaterial(const IdOrName& kind) {
    BaseDocument& doc = GetScriptDocument();
    // The class is looked up before anything is allocated or inserted, so an unknown kind throws
    // with the document unchanged.
    BaseMaterial* material = doc.InsertMaterial(BaseMaterial::Alloc(FindClass(kind, {PLUGINTYPE::MATERIAL})));
    // The material gets an undo step of its own, holding nothing but its creation.
    doc.StartUndo();
    doc.AddUndo(UNDOTYPE::NEWOBJ, material);
    doc.EndUndo();
    return Wrap(material);
}

std::vector<Node> ListObjects() {
    // Pending events may still add or remove objects, so they are handled before the list is
    // taken.
    Settle();
    std::vector<Node> nodes;
    for (const BaseObject* object : GetScriptDocument().GetAllObjects()) nodes.push_back(*Wrap(object));
    return nodes;
}

std::optional<Node> Find(const std::string& name) {
    Settle();
    // A name as scripts read it, with its bytes that are no characters escaped, or as it stands.
    for (const String& bytes : {String::FromEscapedBytes(name), String(name)}) {
        // For each spelling objects come before materials, and the unescaped spelling comes before
        // the literal one. A material that matches the first spelling therefore wins over an
        // object that matches only the second.
        if (const BaseList2D* object = GetScriptDocument().SearchObject(bytes)) return Wrap(object);
        if (const BaseList2D* material = GetScriptDocument().SearchMaterial(bytes)) return Wrap(material);
    }
    return std::nullopt;
}

std::optional<Node> GetActive() {
    Settle();
    return Wrap(GetScriptDocument().GetActiveObject());
}

void DeselectAll() {
    Act([](String*) {
        GetScriptDocument().SetActiveObject(nullptr);
        GetScriptDocument().SetActiveTag(nullptr);
        // Queued here and handled by the run of the main loop that ends `Act`.
        EventAdd();
        return true;
    });
}

void Call(const IdOrName& command, int subId) {
    const int* given = std::get_if<int>(&command);
    // A number is used as it is, so it need not belong to a registered class. A name is looked up,
    // and a command wins over a tool or an object of the same name.
    const int id = given ? *given : FindClass(command, {PLUGINTYPE::COMMAND, PLUGINTYPE::TOOL, PLUGINTYPE::OBJECT});
    Act([&](String* error) {
        // `Fail` stores the text and gives false, so the whole expression is true only when the
        // command worked.
        return CallCommand(id, subId) || Fail(error, "The command " + String::IntToString(id) + " failed");
    });
}

void Undo() {
    Act([](String* error) {
        EventAdd();
        // An undo that finds nothing to take back is an error for the script, not a silent no.
        return GetScriptDocument().DoUndo() || Fail(error, "There is nothing to undo");
    });
}

void SetFrame(int frame) {
    Act([&](String*) {
        // The frame is turned into a time inside the action, with the rate that the document has
        // after pending events.
        GetScriptDocument().SetTime(BaseTime(frame, GetScriptDocument().GetFps()));
        return true;
    });
}

void Evaluate() {
    // Must come before `Act`: its first run of the main loop then handles this event, and the
    // action looks for failures in the result. Queued inside the action, it would be handled only
    // after the check.
    EventAdd();
    Act([](String* error) {
        const String failure = FindEvaluationFailure(GetScriptDocument());
        return failure.IsEmpty() || Fail(error, failure);
    });
}

void Render(const py::object& path, const std::optional<IdOrName>& renderer) {
    const Filename file = ToFilename(path);
    // The choice is written to the document's own render settings, so it stays in force for later
    // renders that name no renderer. An unknown one throws before anything is set or rendered.
    if (renderer)
        GetScriptDocument().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE,
                                                                FindClass(*renderer, {PLUGINTYPE::RENDERER}));
    Act([&](String* error) {
        // Running out of memory is caught here so that the script gets an error naming the file.
        try {
            return RenderDocument(GetScriptDocument(), file, error);
        } catch (const std::bad_alloc&) {
            // The copy of the scene that the renderer takes did not fit.
            return Fail(error, "Cannot render " + file.GetString() + ": out of memory");
        }
    });
}

}  // namespace

void BindDocuments(py::module_& module) {
    module.def("new_document", NewDocument, "Makes an empty document the active one.");
    module.def("open", Open, "path"_a, "Opens a scene, or any file that a loader knows, as the active document.");
    module.def("save", Save, "path"_a, "Saves with the saver that has the path's suffix, or else as a scene.");
    module.def("saver_options", GetOptions, "suffix"_a, "The options of the saver for a suffix such as \"abc\".");
    module.def("import_file", Import, "path"_a, "Adds a mesh or scene to the document, and gives its first object.");
    module.def(
        "document", [] { return Wrap(&GetScriptDocument()); }, "The active document, for its frame rate and range.");
    module.def("render_settings", [] { return Wrap(GetScriptDocument().GetActiveRenderData()); });

    module.def("add_object", AddObject, "kind"_a, "parent"_a = py::none(), "name"_a = py::none(),
               "Makes and selects an object, given by id or name, as its menu entry does.");
    // The default is an id, so a call without arguments takes the same way through `FindClass` as
    // a name does.
    module.def("add_material", AddMaterial, "kind"_a = Mmaterial);
    module.def("objects", ListObjects, "All objects, each before its children.");
    module.def("find", Find, "name"_a, "The first object, or else material, of a name; None when there is none.");
    module.def("active_object", GetActive);
    module.def("deselect_all", DeselectAll);

    module.def("call_command", Call, "command"_a, "sub_id"_a = 0, "Runs a command or picks a tool, by id or name.");
    module.def("undo", Undo);
    // Reads the time as it stands, without running the main loop first, as do `document`,
    // `render_settings` and `status`.
    module.def("frame", [] { return GetScriptDocument().GetTime().GetFrame(GetScriptDocument().GetFps()); });
    module.def("set_frame", SetFrame, "frame"_a, "Goes to a frame and evaluates it.");
    module.def("evaluate", Evaluate, "Evaluates the document, and runs the main loop until it is idle.");
    module.def("render", Render, "path"_a, "renderer"_a = py::none(),
               "Renders to a file, after choosing a renderer by id or name if one is given.");
    module.def(
        "status", [] { return GetStatusText().EscapedBytes().Utf8(); }, "The text of the status bar.");
}

}  // namespace Host
