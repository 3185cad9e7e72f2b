/*
 * Drives a hair cache from the host's evaluation: the base class's Compute leads to Apply, which
 * either stores the strands of the awaited frame or plays the cache back onto them. While
 * recording, Compute then lets RecordNextFrame choose between asking for another frame and letting
 * FinishRecording save. The buttons only set state that a later compute picks up, so recording_,
 * nextFrame_ and cancelRequested_ link the user interface to the evaluation. UpdateCacheParameters
 * must run before the cache is used, because it brings in a changed file name and drops what
 * belonged to the old one.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationModifier.h"

#include <cmath>

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::HairAnimationCache;

namespace {

/// The ids of the modifier's own description. A recording disables them; it leaves the others, such as the bake
/// button, to their owners.
constexpr int FirstOwnParameter = 2000, LastOwnParameter = 3005;

// The result depends on the document's rate: 2 seconds is frame 60 at 30 frames per second, but
// frame 48 at 24.
int FrameOf(const BaseTime& time, const BaseDocument& doc) {
    return time.GetFrame(doc.GetFps());
}

// A time with a zero denominator has no quotient, so it counts as 0 seconds.
float SecondsOf(const BaseTime& time) {
    return time.GetDenominator() == 0 ? 0.0f : static_cast<float>(time.Get());
}

/// In any case of letters, as the cache's reader takes it.
bool HasAlembicSuffix(const Filename& file) {
    return HairAnimationCache::CanLoad(ToWString(file.GetString()));
}

}  // namespace

// The table is built on the first call and shared by all instances. Rows with a HairAnimationCache
// id pair a node parameter with one of the cache's; the last three belong to the node alone and
// hold what SaveSampleTime writes.
const ModifierTable& AnimationModifier::Table() {
    static const ModifierTable table({
        .name = "AnimationModifier",
        .definition = &HairAnimationCache::GetOperatorDefinition(),
        .parameters =
            {
                Row::Value(FilePath, GeData(Filename())).For(HairAnimationCache::FilePath),
                Row::Of(TimeOffset, HairAnimationCache::TimeOffset),
                Row::Of(TimeScale, HairAnimationCache::TimeScale),
                Row::Of(ApplyAmount, HairAnimationCache::ApplyAmount),
                Row::Of(StrandGroupPattern, HairAnimationCache::StrandGroupPattern),
                Row::Of(OverwriteInput, HairAnimationCache::OverwriteInput),
                Row::Value(HasSamples, false),
                Row::Value(FirstSampleTime, BaseTime()).Invalidates(Row::Nothing),
                Row::Value(LastSampleTime, BaseTime()).Invalidates(Row::Nothing),
            },
    });
    return table;
}

AnimationModifier::AnimationModifier() : ShapingModifier(Table()) {}

// Evaluation

bool AnimationModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                                BaseObject* cacheObject) {
    // Apply only ever sets this flag. Left over from an earlier compute, it would advance the
    // recording past a frame that was not stored.
    recordedFrame_ = false;
    const bool computed = ShapingModifier::Compute(mod, doc, op, thread, cacheObject);
    // A compute at another frame, such as one before the document has moved on, neither records nor advances. The
    // recording still ends when it was cancelled meanwhile.
    const bool isCancelled = cancelRequested_ || !AnimationProgressDialogCommand::GetDialogInstance();
    // RecordNextFrame both advances and decides: its false, after the last frame or a cancel, is
    // what leads to the save.
    if (recording_ && (recordedFrame_ || isCancelled) && !RecordNextFrame(mod, doc)) FinishRecording(mod, doc);
    return computed;
}

// Without a document there is no time to look up, so the strands pass unchanged. They also pass
// unchanged while recording, since the cache is then being filled and not played.
bool AnimationModifier::Apply(const Evaluation& evaluation) {
    UpdateCacheParameters();
    if (!evaluation.doc) return true;
    const BaseTime time = evaluation.doc->GetTime();
    const int frame = FrameOf(time, *evaluation.doc);
    if (recording_) {
        // Once a frame is stored, RecordNextFrame moves nextFrame_ on, so a second compute at the
        // same frame does not store it again.
        if (frame == nextFrame_) {
            cache_.RecordSample(SecondsOf(time), evaluation.hair);
            recordedFrame_ = true;
        }
        return true;
    }
    Play(evaluation, time, frame);
    return true;
}

void AnimationModifier::Play(const Evaluation& evaluation, const BaseTime& time, int frame) {
    // A frame that the file does not hold leaves the strands as they came.
    if (!cache_.Load(frame)) return;
    const std::uint64_t topology = evaluation.hair.GetTopologyHash();
    // The context is kept between frames and fits only strands of one topology. After ResetCache
    // the stored hash is empty and equals no value, so the first frame played starts with a fresh
    // context.
    if (topology != lastTopologyHash_) {
        evaluationContext_ = {};
        lastTopologyHash_ = topology;
    }
    cache_.Evaluate(SecondsOf(time), evaluation.hair, evaluationContext_, evaluation.mesh, 1.0f);
}

void AnimationModifier::UpdateCacheParameters() {
    // Writing the file name empties the cache, so it is written only when it has changed.
    const std::set<int> exclude = {HairAnimationCache::FilePath};
    CopyParametersTo(cache_, nullptr, &exclude);
    // The strands keep the widths, texture coordinates and groups that the hair recorded has, so that what reads them
    // after the cache (noise, maps, group patterns, the render) takes them as it took them on that hair, and strands
    // that replace the input do not lose their widths. A file without them plays as before.
    for (const int component : {HairAnimationCache::UseWidths, HairAnimationCache::UseTextureCoordinates,
                                HairAnimationCache::UseStrandGroups})
        cache_.SetParameterValue(component, true);
    const std::wstring path = ToWString(Get()->GetDataInstance()->GetFilename(FilePath).GetString());
    // This early return is what lets loaded or recorded samples survive from one compute to the
    // next.
    if (path == cachePath_) return;
    cache_.SetParameterValue(HairAnimationCache::FilePath, path.c_str());
    cachePath_ = path;
    // The evaluation context and the topology hash were built on the previous file, so they go
    // together with its samples.
    ResetCache();
}

void AnimationModifier::ResetCache() {
    cache_.Reset();
    evaluationContext_ = {};
    lastTopologyHash_.reset();
}

void AnimationModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // A missing document counts as the default time. The time is remembered even when nothing is
    // invalidated, so a recording or a file loaded later is compared with the latest check and not
    // with an old one.
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    if (time != lastCheckedTime_ && (recording_ || cache_.WasLoaded())) InvalidateOutput();
    lastCheckedTime_ = time;
}

// Recording

bool AnimationModifier::StartRecording(GeListNode* node, BaseDocument* doc) {
    if (!node || !doc) return false;
    const String path = node->GetDataInstance()->GetFilename(FilePath).GetString();
    if (path.IsEmpty()) {
        ShowMessageBox("File name must be specified before recording");
        return false;
    }
    UpdateCacheParameters();
    // UpdateCacheParameters resets only for a new path. Recording again into the same file needs
    // this reset, or the old samples would stay.
    ResetCache();

    // Must be read before the message below moves the document, as FinishRecording goes back to
    // this frame.
    returnFrame_ = FrameOf(doc->GetTime(), *doc);
    startFrame_ = FrameOf(doc->GetMinTime(), *doc);
    endFrame_ = FrameOf(doc->GetMaxTime(), *doc);
    recording_ = true;
    cancelRequested_ = false;
    SaveSampleTime(node, doc);

    // The awaited frame and recording_ are set before the document is asked to move, because the
    // compute that follows must find both.
    nextFrame_ = startFrame_;
    PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::SetDocumentFrame, startFrame_);
    CallCommand(PluginId::AnimationProgressDialogCommand);
    // When the document already stands on the first frame, the time does not change and CheckDirty
    // would ask for nothing. This makes sure that the first frame is computed.
    InvalidateOutput();
    return true;
}

// Moves on by one frame for each call. With a range of 0 to 4, the call after frame 0 asks for
// frame 1 and shows 1/4; the call after frame 4 asks for nothing and returns false.
bool AnimationModifier::RecordNextFrame(GeListNode* node, BaseDocument* doc) {
    if (!node || !doc) return false;
    if (cancelRequested_) {
        cancelRequested_ = false;
        return false;
    }
    AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance();
    if (!dialog) return false;
    // At or past the end, so that a range that ends before it starts still ends.
    if (nextFrame_ >= endFrame_) return false;

    SaveSampleTime(node, doc);
    ++nextFrame_;
    PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::SetDocumentFrame, nextFrame_);
    // The divisor is positive: nextFrame_ starts at startFrame_ and was below endFrame_ at the
    // check above.
    dialog->SetProgress(double(nextFrame_ - startFrame_) / double(endFrame_ - startFrame_));
    return true;
}

void AnimationModifier::FinishRecording(GeListNode* node, BaseDocument* doc) {
    if (!node) return;
    // A progress of 1 makes the dialog close at its next timer tick without the cancel message.
    if (AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance()) dialog->SetProgress(1);
    // Cleared before the document goes back, so that the compute at returnFrame_ plays the cache
    // instead of taking part in the recording.
    recording_ = false;
    cancelRequested_ = false;
    cache_.EndRecording();
    SaveSampleTime(node, doc);

    // Set ahead of Save, so that the cache has the document's rate when it writes. Without a
    // document it keeps the rate it had.
    if (doc) cache_.framesPerSecond_ = doc->GetFps();
    Hair scratch;
    cache_.Save(scratch);
    PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::SetDocumentFrame, returnFrame_);
}

void AnimationModifier::ClearRecordedData(GeListNode* node, BaseDocument* doc) {
    ResetCache();
    // Runs after the reset, so that the node shows the emptied cache.
    SaveSampleTime(node, doc);
}

// Without samples or a document both times are written as default values, which replaces those of
// an earlier recording.
void AnimationModifier::SaveSampleTime(GeListNode* node, BaseDocument* doc) const {
    if (!node) return;
    BaseTime first, last;
    if (cache_.HasSamples() && doc) {
        const auto times = cache_.GetAllSampleTimes();
        const double fps = doc->GetFps();
        // Samples are taken at frames, so the nearest frame is the sample's own.
        if (times.size() > 0) {
            // Apply hands over seconds as float, so the product can miss the whole number
            // slightly: frame 10 at 24 frames per second is about 0.4166667 s, and rounding turns
            // the product back into 10/24.
            first = BaseTime(std::round(times[0] * fps), fps);
            last = BaseTime(std::round(times[times.size() - 1] * fps), fps);
        }
    }
    BaseContainer& values = *node->GetDataInstance();
    values.SetBool(HasSamples, cache_.HasSamples());
    values.SetTime(FirstSampleTime, first);
    values.SetTime(LastSampleTime, last);
}

// The host's callbacks

bool AnimationModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND && data && node) {
        BaseDocument* doc = node->GetDocument();
        switch (GetDescriptionId(static_cast<DescriptionCommand*>(data)->id)) {
            case RecordButton:
                StartRecording(node, doc);
                // Which buttons are enabled follows from recording_ and the samples, so the
                // display must be refreshed after either changes.
                RefreshAttributeManager();
                break;
            case CancelButton:
                cancelRequested_ = true;
                // The next compute ends the recording, even one that waits for a frame that never comes.
                InvalidateOutput();
                RefreshAttributeManager();
                break;
            case ClearButton:
                ClearRecordedData(node, doc);
                RefreshAttributeManager();
                break;
            case LoadButton: ChooseFile(node, false); break;
            case SaveButton: ChooseFile(node, true); break;
            default: break;
        }
    }
    return ShapingModifier::Message(node, type, data);
}

void AnimationModifier::ChooseFile(GeListNode* node, bool forSaving) {
    // Set before SetParameter, whose call reaches SetDParameter, where the flag is read.
    saveDialogUsed_ = forSaving;
    Filename file = node->GetDataInstance()->GetFilename(FilePath);
    if (FileSelect(file, forSaving ? FILESELECT::SAVE : FILESELECT::LOAD, forSaving ? "Save" : "Load")) {
        node->SetParameter(DescID(FilePath), GeData(file), DESCFLAGS_SET::USERINTERACTION);
        // The samples in memory came from before this name was chosen. A cancelled dialog leaves
        // both name and samples alone.
        if (forSaving) ClearRecordedData(node, node->GetDocument());
    }
    // Only the name chosen in this dialog may have its suffix mended.
    saveDialogUsed_ = false;
}

// Sees to it that a stored file name is empty or has the Alembic suffix. "hair.txt" becomes
// "hair.abc" when it comes from the save dialog; from elsewhere it brings a message and an empty
// name.
bool AnimationModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    // An emptied name chooses no file, so it needs no mending and no message.
    if (!node || id[0].id != FilePath || value.GetType() != DA_FILENAME || value.GetFilename().IsEmpty() ||
        HasAlembicSuffix(value.GetFilename()))
        return ShapingModifier::SetDParameter(node, id, value, flags);

    Filename file = value.GetFilename();
    if (saveDialogUsed_) {
        file.SetSuffix("abc");
        saveDialogUsed_ = false;
    } else {
        ShowMessageBox("Select an Alembic file (.abc)");
        file = Filename();
    }
    node->GetDataInstance()->SetFilename(FilePath, file);
    // Tells the host that the value has been stored. The base class is not called here, since it
    // would be given the unmended name.
    flags |= DESCFLAGS_SET::PARAM_SET;
    return true;
}

bool AnimationModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    // The parameter can be looked up only in a loaded description, and the flag keeps it from
    // being loaded twice.
    if (!HasAny(flags, DESCFLAGS_DESC::LOADED) && !description->LoadDescription(node->GetType())) return false;
    flags |= DESCFLAGS_DESC::LOADED;
    if (BaseContainer* settings = description->GetParameterI(DescID(FilePath)))
        settings->SetBool(AlembicFileFilter, true);
    return ShapingModifier::GetDDescription(node, description, flags);
}

bool AnimationModifier::IsParameterEnabled(int id) const {
    if (id < FirstOwnParameter || id > LastOwnParameter) return true;
    switch (id) {
        case FirstSampleTime:
        case LastSampleTime: return false;
        // Recording and clearing exclude each other: existing samples must be cleared before a new
        // recording can start.
        case RecordButton: return !recording_ && !HasRecordedData();
        case CancelButton: return recording_;
        case ClearButton: return !recording_ && HasRecordedData();
        // This includes the file: a new path during a recording would make UpdateCacheParameters
        // drop the frames taken so far.
        default: return !recording_;
    }
}

bool AnimationModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                               COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    if (flags == COPYFLAGS::NONE) return true;
    // The cast relies on the host copying only between nodes of the same type.
    auto& copy = *static_cast<AnimationModifier*>(destination);
    copy.cache_ = cache_;
    // Goes with the cache. Without it the copy's next UpdateCacheParameters would take the path
    // for a new one and empty the copied samples.
    copy.cachePath_ = cachePath_;
    copy.lastTopologyHash_ = lastTopologyHash_;
    copy.recording_ = recording_;
    copy.startFrame_ = startFrame_;
    copy.endFrame_ = endFrame_;
    copy.nextFrame_ = nextFrame_;
    copy.returnFrame_ = returnFrame_;
    return true;
}

bool RegisterAnimationModifier() {
    return RegisterModifier<AnimationModifier>(
        {PluginId::AnimationModifier, StringId::AnimationModifier, "OAnimationModifier", "PlumaraAnimationCache"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
