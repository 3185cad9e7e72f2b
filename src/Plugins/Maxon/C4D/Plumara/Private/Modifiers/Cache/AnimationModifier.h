#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Host/Values/BaseTime.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Records the strands that reach it, frame by frame over the document's time range, into an Alembic file, and plays
/// such a file back onto the strands afterwards.
///
/// A recording has no thread of its own: each compute records the frame that it waits for and asks the main thread,
/// through the core message, to move the document on to the next, while the progress dialog lets the user cancel.
class AnimationModifier : public ShapingModifier {
public:
    enum Parameter {
        ApplyAmount = 2001,
        StrandGroupPattern = 2002,
        FilePath = 2003,
        TimeOffset = 2004,
        TimeScale = 2005,
        OverwriteInput = 2006,
        HasSamples = 2900,
        FirstSampleTime = 2901,
        LastSampleTime = 2902,
        RecordButton = 3000,
        CancelButton = 3001,
        ClearButton = 3002,
        LoadButton = 3003,
        SaveButton = 3004,
    };

    /// Set in the description of the file parameter: its file dialogs offer Alembic files.
    static constexpr int AlembicFileFilter = 10004;

    AnimationModifier();

    /// Starts a recording into the file of the file parameter; false, with a message when it has no name.
    bool StartRecording(GeListNode* node, BaseDocument* doc);
    /// Asks for the frame after the one just recorded; false when the recording is to end.
    bool RecordNextFrame(GeListNode* node, BaseDocument* doc);
    /// Writes what was recorded, however the recording ended, and returns the document to its starting frame.
    void FinishRecording(GeListNode* node, BaseDocument* doc);
    void CancelRecording() { cancelRequested_ = true; }
    void ClearRecordedData(GeListNode* node, BaseDocument* doc);
    /// Shows on the node whether there are samples, and the times of the first and the last.
    void SaveSampleTime(GeListNode* node, BaseDocument* doc) const;
    bool HasRecordedData() const { return cache_.HasSamples(); }
    bool IsRecording() const { return recording_; }

    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;
    /// A new time computes again while recording or playing a file.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;

    bool Message(GeListNode* node, int type, void* data) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;

protected:
    bool Apply(const Evaluation& evaluation) override;
    bool IsParameterEnabled(int id) const override;

private:
    static const ModifierTable& Table();

    /// Forgets the samples and the strand mapping that was built on them.
    void ResetCache();
    /// Gives the cache the node's parameters. A new file name empties it.
    void UpdateCacheParameters();
    void Play(const Evaluation& evaluation, const BaseTime& time, int frame);
    void ChooseFile(GeListNode* node, bool forSaving);

    Quorvel::Plumara::HairAnimationCache cache_;
    Quorvel::Plumara::HairAnimationCache::HairEvaluationContext evaluationContext_;
    /// The file that the cache was last given.
    std::wstring cachePath_;
    bool saveDialogUsed_ = false;
    bool recording_ = false;
    bool cancelRequested_ = false;
    /// Set by a compute that recorded the frame that the recording waited for.
    bool recordedFrame_ = false;
    int startFrame_ = 0, endFrame_ = 0, nextFrame_ = 0, returnFrame_ = 0;
    std::optional<std::uint64_t> lastTopologyHash_;
    BaseTime lastCheckedTime_;
};

bool RegisterAnimationModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
