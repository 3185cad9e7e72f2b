/*
 * Writes the document's hair objects to an Alembic archive, frame by frame. `Save` gathers the
 * objects and turns the node's options into exporter settings; `Export` builds the node list and
 * frame times and runs a modal dialog around the exporter. `Evaluator` is the callback that moves
 * the document to each requested time, evaluates it and hands back hair and transform. It receives
 * only a link to its object, so it finds the dialog through `GetInstance` and the mirror option
 * through a static member that `Save` sets beforehand. `Export` puts the document's time back
 * afterwards.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "NativeTools/Log.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedSceneSaver.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorInsertion.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaverDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Strands/Rendering/RenderNotifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::AlembicExporter;
using Quorvel::Plumara::RenderNotifier;
using Quorvel::Plumara::UpDirection;

namespace {

int FrameOf(const BaseTime& time, int fps) {
    return time.GetFrame(fps);
}

/// A time that the exporter gives back, as the exact frame when it lies on one.
BaseTime ToBaseTime(double seconds, int fps) {
    // A millionth of a frame: well above the rounding of a time stored in seconds.
    constexpr double OnFrameTolerance = 1e-6;
    // At 25 frames a second, 0.04 seconds is 1 frame and becomes exactly frame 1, while 0.05
    // seconds is 1.25 frames and stays a time in seconds. Without the snap, rounding could leave a
    // time just short of its frame and have it counted as the one before.
    const double frames = seconds * fps;
    const double frame = std::round(frames);
    return std::abs(frames - frame) < OnFrameTolerance ? BaseTime(frame, fps) : BaseTime(seconds);
}

/// Adds the hair objects among the descendants of `parent`, in the order of the object list.
void GatherHairObjectsBelow(const BaseObject& parent, AtomArray& objects) {
    for (BaseObject* child = parent.GetDown(); child; child = child->GetNext()) {
        if (child->GetType() == PluginId::HairObject) objects.push_back(child);
        // The search goes on below hair objects too, so one nested under another is found, after
        // its parent.
        GatherHairObjectsBelow(*child, objects);
    }
}

/// The hair objects of the selection: those whose stack holds a selected object, and those below a selected object,
/// such as a group that holds the hair. All of the document's when nothing is selected. Each comes once.
AtomArray GatherHairObjects(const BaseDocument& doc, bool& isSelection) {
    AtomArray objects;
    isSelection = !doc.GetActiveObjects().empty();
    if (isSelection) {
        // Two searches are needed: this one finds hair whose stack holds a selected object, and
        // the loop below looks beneath each selected object.
        GetSelectedHairObjects(&doc, objects);
        for (BaseList2D* selected : doc.GetActiveObjects())
            if (const BaseObject* object = selected->As<BaseObject>()) GatherHairObjectsBelow(*object, objects);
    } else {
        FindAllObjectsByType(&doc, PluginId::HairObject, objects);
    }
    // A hair object selected together with the group above it is found by both searches. Only its
    // first appearance is kept, and the order stays that of the search, which a sort would lose.
    AtomArray unique;
    for (BaseList2D* object : objects)
        if (std::ranges::find(unique, object) == unique.end()) unique.push_back(object);
    return unique;
}

void SetUp(AlembicExporter& exporter, const BaseContainer& options) {
    // Any stored value other than `Hdf5` falls back to Ogawa, so an unknown number still gives a
    // valid format.
    exporter.format = options.GetInt32(AlembicSaver::Format) == AlembicExporter::Hdf5 ? AlembicExporter::Hdf5
                                                                                      : AlembicExporter::Ogawa;
    // The stored number is forced into range before the cast, so that it names one of three axes:
    // 5 becomes 2 and -1 becomes 0.
    const int upAxis = std::clamp(options.GetInt32(AlembicSaver::UpAxis), 0, 2);
    exporter.upDirectionTransform = GetUpDirectionXform(UpDirection::Y, static_cast<UpDirection>(upAxis));
    exporter.useNodeTransforms = options.GetBool(AlembicSaver::UseNodeTransform);
    exporter.exportVelocities = options.GetBool(AlembicSaver::WriteVelocities);
    exporter.velocityFrameOffset = static_cast<float>(options.GetFloat(AlembicSaver::VelocityOffset));
    exporter.velocityFrameInterval = static_cast<float>(options.GetFloat(AlembicSaver::VelocityInterval));
    exporter.exportStrandChannels = options.GetBool(AlembicSaver::WriteChannels);
    exporter.exportTextureCoordinates = options.GetBool(AlembicSaver::WriteTextureCoordinates);
    exporter.exportWidths = options.GetBool(AlembicSaver::WriteWidths);
    exporter.exportStrandIds = options.GetBool(AlembicSaver::WriteStrandIds);
    exporter.filePerNode = options.GetBool(AlembicSaver::FilePerNode);
    exporter.exportGroomProperties = options.GetBool(AlembicSaver::GroomAttributes);
    exporter.exportStrandGroups = true;
    // The mirror is part of the node's transform, which is dropped without node transforms.
    exporter.mirroredInZ = options.GetBool(AlembicSaver::FlipZ) && exporter.useNodeTransforms;
}

/// Switches the hair objects to render strand counts, and the viewports to render hair when asked, for as long as it
/// lives: also when the export fails or throws.
class RenderCountScope {
public:
    // Keeps a reference to the list, not a copy, because the destructor needs the same objects
    // again. The caller's list must outlive the scope and stay unchanged meanwhile.
    RenderCountScope(const AtomArray& objects, bool showRenderHair) : objects_(objects) {
        HairObject::SetUsingRenderCount(objects_, true);
        RenderNotifier& notifier = RenderNotifier::Instance;
        // Remembers whether this scope made the change. If the viewports already showed render
        // hair, the flag stays false and the destructor leaves them showing it.
        switchedDisplay_ = showRenderHair && !notifier.IsDisplayingRenderHairInViewports();
        if (switchedDisplay_) notifier.IsDisplayingRenderHairInViewports(true, true);
    }
    ~RenderCountScope() {
        HairObject::SetUsingRenderCount(objects_, false);
        if (switchedDisplay_) RenderNotifier::Instance.IsDisplayingRenderHairInViewports(false, true);
    }
    // A copy would switch the counts back a second time, and perhaps while the first scope still
    // needs them.
    RenderCountScope(const RenderCountScope&) = delete;
    RenderCountScope& operator=(const RenderCountScope&) = delete;

private:
    const AtomArray& objects_;
    bool switchedDisplay_ = false;
};

}  // namespace

// Options

bool AlembicSaver::Init(GeListNode* node) {
    BaseContainer* options = node ? node->GetDataInstance() : nullptr;
    if (!options) {
        PlPrintf(String());
        return false;
    }
    options->SetInt32(Format, AlembicExporter::Ogawa);
    // The range starts as the single frame 0; `Message` replaces it with the range of the render
    // settings when the host opens the export options.
    options->SetTime(StartTime, BaseTime());
    options->SetTime(EndTime, BaseTime());
    options->SetInt32(FrameStep, 1);
    options->SetBool(ShowRenderHair, true);
    options->SetBool(WriteVelocities, false);
    options->SetFloat(VelocityOffset, 0.0);
    options->SetFloat(VelocityInterval, 0.5);
    options->SetInt32(UpAxis, static_cast<int>(UpDirection::Y));
    options->SetBool(UseNodeTransform, true);
    options->SetBool(WriteChannels, true);
    options->SetBool(WriteTextureCoordinates, true);
    options->SetBool(WriteWidths, true);
    options->SetBool(WriteStrandIds, true);
    options->SetBool(FlipZ, true);
    options->SetBool(FilePerNode, false);
    options->SetBool(GroomAttributes, false);
    return true;
}

bool AlembicSaver::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    BaseContainer* options = node ? node->GetDataInstance() : nullptr;
    const int parameter = id[0].id;
    // A step below 1 is stored as 1 instead of being refused. The flag tells the host that the
    // parameter has been dealt with, so that it does not store the raw value over it.
    if (options && parameter == FrameStep && value.GetInt32() < 1) {
        options->SetInt32(FrameStep, 1);
        flags |= DESCFLAGS_SET::PARAM_SET;
        return true;
    }
    const BaseDocument* doc = GetActiveDocument();
    // Everything but a time for one of the two range ends goes to the base class, also when no
    // document is active to give a rate and a range.
    if (!options || !doc || (parameter != StartTime && parameter != EndTime) || value.GetType() != DA_TIME)
        return SceneSaverData::SetDParameter(node, id, value, flags);

    // Whole frames at the document's rate, within its range.
    const int fps = doc->GetFps();
    BaseTime time = value.GetTime();
    if (FrameOf(time, fps) < FrameOf(doc->GetMinTime(), fps)) time = doc->GetMinTime();
    if (FrameOf(time, fps) > FrameOf(doc->GetMaxTime(), fps)) time = doc->GetMaxTime();
    options->SetTime(parameter, time);
    // The end just set wins and drags the other along, so the range never runs backwards here.
    // With a range of 10 to 50, a start of 60 moves the end to 60 as well; an end of 5 would move
    // the start to 5.
    if (parameter == StartTime && FrameOf(time, fps) > FrameOf(options->GetTime(EndTime), fps))
        options->SetTime(EndTime, time);
    if (parameter == EndTime && FrameOf(time, fps) < FrameOf(options->GetTime(StartTime), fps))
        options->SetTime(StartTime, time);
    flags |= DESCFLAGS_SET::PARAM_SET;
    return true;
}

bool AlembicSaver::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                                const BaseContainer* settings) {
    const int parameter = id[0].id;
    // The two velocity settings can be edited only while velocities are written.
    if ((parameter == VelocityOffset || parameter == VelocityInterval) && node)
        return node->GetDataInstance()->GetBool(WriteVelocities);
    return SceneSaverData::GetDEnabling(node, id, value, flags, settings);
}

bool AlembicSaver::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_IMPEXPORT_INIT && node) {
        // Takes the frame range and step from the render settings, over whatever the options held.
        // Without render settings the options stay as they are, and the base class gets the
        // message in either case.
        if (const RenderData* render = GetNodeRenderData(node, true)) {
            const BaseContainer& settings = *render->GetDataInstance();
            BaseContainer& options = *node->GetDataInstance();
            options.SetTime(StartTime, settings.GetTime(RDATA_FRAMEFROM));
            options.SetTime(EndTime, settings.GetTime(RDATA_FRAMETO));
            options.SetInt32(FrameStep, std::max(1, settings.GetInt32(RDATA_FRAMESTEP)));
        }
    }
    return SceneSaverData::Message(node, type, data);
}

// Saving

FILEERROR AlembicSaver::Save(BaseSceneSaver* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                             String* error) {
    if (!HasAny(filter, SCENEFILTER::OBJECTS)) return FILEERROR::NONE;
    if (!doc || !node) return FILEERROR::INVALID;

    bool isSelection = false;
    const AtomArray objects = GatherHairObjects(*doc, isSelection);
    if (objects.empty()) {
        // No file is no archive: the save has not been done.
        const char* reason =
            isSelection ? "Selected object(s) do not contain Plumara Hair." : "Document does not contain Plumara Hair.";
        ShowMessageBox(reason);
        if (error) *error = reason;
        return FILEERROR::INVALID;
    }

    const BaseContainer& options = *node->GetDataInstance();
    // Must be set before `Export` runs: `Evaluator` is a free function without access to this
    // node's options and reads the static member for each object it evaluates.
    flipZAxis_ = options.GetBool(FlipZ);
    AlembicExporter exporter;
    SetUp(exporter, options);
    return Export(doc, file.GetString(), options.GetTime(StartTime), options.GetTime(EndTime),
                  options.GetInt32(FrameStep), options.GetBool(ShowRenderHair), exporter, objects, error);
}

std::vector<double> AlembicSaver::GetExportTimes(const BaseTime& start, const BaseTime& end, int step, int fps) {
    const int first = FrameOf(start, fps);
    // An end before the start gives the start frame alone, so the list is never empty.
    const int last = std::max(first, FrameOf(end, fps));
    // A step of more than one thins the frames, counting from the start.
    const int stride = std::max(1, step);
    std::vector<double> times;
    // Frames 0 to 10 with a step of 3 give 0, 3, 6 and 9, which at 25 frames a second are 0, 0.12,
    // 0.24 and 0.36 seconds. The end is met only when the step lands on it. The wide counter keeps
    // the last addition from overflowing when the end is near the largest int.
    for (long long frame = first; frame <= last; frame += stride) times.push_back(BaseTime(double(frame), fps).Get());
    return times;
}

FILEERROR AlembicSaver::Export(BaseDocument* doc, const String& file, const BaseTime& start, const BaseTime& end,
                               int step, bool showRenderHair, AlembicExporter& exporter, const AtomArray& objects,
                               String* error) {
    if (!doc) return FILEERROR::INVALID;

    std::vector<AlembicExporter::AlembicNode> nodes;
    AtomArray hairObjects;
    for (BaseList2D* object : objects) {
        // Entries that are null or of another type are passed over, so `hairObjects` and `nodes`
        // describe the same objects in the same order.
        if (!object || object->GetType() != PluginId::HairObject) continue;
        hairObjects.push_back(object);
        std::wstring name;
        try {
            name = ToWString(object->GetName());
        } catch (const std::range_error&) {
            // An archive names its objects in text; a name read from a damaged scene may be any bytes.
            const std::string why =
                "the name \"" + object->GetName().Escaped().Utf8() + "\" of a hair object is not text";
            if (error) *error = why;
            return FILEERROR::INVALID;
        }
        // The exporter carries a link instead of a bare pointer, and `Evaluator` resolves it anew
        // on each call. The shared pointer keeps the link itself alive as long as the node.
        nodes.push_back({.userData = std::make_shared<BaseLink>(object), .name = std::move(name)});
    }
    if (nodes.empty()) {
        ShowMessageBox("No hair objects provided");
        if (error) *error = "No hair objects provided";
        return FILEERROR::INVALID;
    }

    const int fps = doc->GetFps();
    exporter.filePath = ToWString(file);
    exporter.applicationVersion = "1.0.0";
    exporter.description = "Exported from: " + doc->GetDocumentName().GetString().Utf8();
    exporter.evaluator = Evaluator;
    exporter.framesPerSecond = fps;

    // `Evaluator` moves the document through the exported frames, so the user's current time is
    // kept to be set again.
    const BaseTime documentTime = doc->GetTime();
    bool isCancelled = false, hasFailed = false;
    std::string failure;
    {
        // Declared before the dialog, and so destroyed after it: the render counts hold until the
        // dialog is gone. The block ends them before the result is reported.
        const RenderCountScope renderCounts(hairObjects, showRenderHair);
        GuardedDialog<AlembicSaverDialog> dialog(exporter, std::move(nodes), GetExportTimes(start, end, step, fps));
        try {
            dialog.OpenModal();
            hasFailed = dialog.HasFailed();
            failure = dialog.GetFailure();
        } catch (...) {
            // Whatever broke the export, the document is given back as it was.
            failure = DescribeCurrentException();
            ShowMessageBox("Plumara Alembic export failed.");
            hasFailed = true;
        }
        isCancelled = dialog.IsCancelled();
        // Runs after success, failure and cancelling alike, since the catch above lets no
        // exception past this point.
        doc->SetTime(documentTime);
        EventAdd();
    }
    // A failure is the host's file error, so that the save is not taken for done.
    if (hasFailed) {
        // The caller names the file already.
        if (const std::string prefix = file.Utf8() + ": "; failure.starts_with(prefix)) failure.erase(0, prefix.size());
        // Why is said once: by the caller that takes it, or else in the log.
        if (error && !failure.empty())
            *error = failure;
        else if (!failure.empty())
            QV_LOG_ERROR("The Alembic export to {} failed: {}", file.Utf8(), failure);
        return FILEERROR::WRITE;
    }
    // Cancelling also returns no error, since the user asked for it; only the closing status text
    // is left out.
    if (!isCancelled) StatusSetText("Alembic export finished.");
    return FILEERROR::NONE;
}

AlembicExporter::AlembicNodeState Evaluator(void* userData, double time, float progress, bool& cancel) {
    AlembicSaverDialog* dialog = AlembicSaverDialog::GetInstance();
    // A dialog that is gone, closed or cancelled stops the export through `cancel`; the empty
    // state returned with it carries no hair.
    if (!dialog || !dialog->IsOpen() || dialog->IsCancelled()) {
        StatusSetText("Alembic export canceled.");
        if (dialog) dialog->Cancel();
        cancel = true;
        return {};
    }

    const auto* link = static_cast<const BaseLink*>(userData);
    BaseObject* object = link ? static_cast<BaseObject*>(link->ForceGetLink()) : nullptr;
    BaseDocument* doc = object ? object->GetDocument() : nullptr;
    HairObject* hairObject = object ? object->GetNodeData<HairObject>() : nullptr;
    // An object that the link no longer reaches gives an empty state without cancelling, so the
    // other nodes can go on.
    if (!doc || !hairObject) return {};

    const int fps = doc->GetFps();
    const BaseTime documentTime = ToBaseTime(time, fps);
    StatusSetText("Plumara Alembic exporting frame " + String::IntToString(FrameOf(documentTime, fps)));
    // The order matters: the time is set first, the passes then evaluate the document at that
    // time, and only afterwards are failure, hair and transform read. Read earlier, they would
    // belong to the frame before.
    doc->SetTime(documentTime);
    doc->ExecutePasses(dialog->GetThread(), true, true, true, BUILDFLAGS::NONE);
    EventAdd();

    // What a failed stack left over is not the hair: the archive is not written at all.
    if (const std::string failure = hairObject->GetComputeFailure(); !failure.empty())
        throw std::runtime_error(object->GetName().Utf8() + ": " + failure);
    // An archive holds hair: one without strands would not read back, and would pass for a saved groom.
    const HairData* hair = hairObject->GetInterfaceHairData();
    const int frame = FrameOf(documentTime, fps);
    if (!hair)
        throw std::runtime_error(
            object->GetName().Utf8() + " has no hair to save at frame " + std::to_string(frame) +
            (object->GetDown() ? ": its stack makes none (guides alone are not saved)" : ": it holds no modifiers"));
    if (hair->GetHair().GetStrandCount() == 0)
        throw std::runtime_error(object->GetName().Utf8() + " has no strands to save at frame " +
                                 std::to_string(frame));
    AlembicExporter::AlembicNodeState state;
    // Hands over an address, not a copy, so the object's hair must stay in place while the
    // exporter uses the state.
    state.hair = &hair->GetHair();
    state.transform = GetCommonValue(object->GetMg());
    // Mirrored on the right, so that the translation stays; archives written so rely on it.
    if (AlembicSaver::flipZAxis_)
        state.transform =
            state.transform * Geometry::Xform3f::FromColumns(Geometry::Vector3f(1, 0, 0), Geometry::Vector3f(0, 1, 0),
                                                             Geometry::Vector3f(0, 0, -1), Geometry::Vector3f(0, 0, 0));
    dialog->SetProgress(progress);
    return state;
}

bool RegisterAlembicSaver() {
    // The host receives a factory, and each saver it makes is wrapped in `GuardedSceneSaver`.
    return RegisterSceneSaverPlugin(
        PluginId::AlembicSaver, GeLoadString(StringId::AlembicSaver), 0,
        [] { return std::make_unique<GuardedSceneSaver<AlembicSaver>>(); }, "FAlembicSaver", "abc");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
