#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/Delta/DeltaRecords.h"
#include "Plumara/Private/Editing/Delta/FeatureDependencies.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel {
class IChunkInputStream;
class IChunkOutputStream;
class IInputChunk;
}  // namespace Quorvel

namespace Quorvel::Plumara {

class IValueReader;
class IValueWriter;

/// The hand edits of a set of guides, kept as what changed so that they replay on input that has changed since.
///
/// Records name their strand by id, or by index when the guides have no ids. In multi-resolution form shape changes
/// and deletions belong to places on the distribution mesh instead, and reach whichever guides grow there.
///
/// Channels are numbered in two ways. Deletions count the input channels, followed by the created ones. Values and new
/// names count the output channels: the input channels that are left, followed by the created ones.
///
/// A delta serves one thread at a time, as even `Apply` fills caches.
class GuidesDelta {
public:
    using CreatedRoot = Delta::CreatedRoot;
    using RootModification = Delta::RootModification;
    using GuideShapeChangeData = Delta::GuideShapeChangeData;
    template <class T>
    using TriangleSurfaceFeature = Delta::TriangleSurfaceFeature<T>;
    using VertexDataChange = Delta::VertexDataChange;
    using StrandDataChange = Delta::StrandDataChange;
    using CreatedChannel = Delta::CreatedChannel;
    using NewChannelName = Delta::NewChannelName;
    using StrandIdSet = std::unordered_set<StrandId>;

    /// A mask of kinds of change.
    enum Changes : std::uint32_t {
        NoChanges = 0,
        CreatedGuides = 0x2,
        DeletedStrands = 0x4,
        ShapeChanges = 0x8,
        VertexData = 0x10,
        StrandData = 0x20,
        CreatedVertices = 0x40,
        CreatedVertexChannels = 0x100,
        CreatedRootChannels = 0x200,
        DeletedVertexChannels = 0x400,
        DeletedRootChannels = 0x800,
        RenamedRootChannels = 0x1000,
        RootModifications = 0x2000,
        StrandRotations = 0x4000,
        StrandGroups = 0x8000,
        RenamedVertexChannels = 0x10000,
        All = 0xFFFFFFFF,
    };
    friend constexpr Changes operator|(Changes a, Changes b) { return Changes(std::uint32_t{a} | std::uint32_t{b}); }

    /// The bits of `PartsChanged`.
    enum Parts : std::uint32_t { AlwaysPart = 0x1, TopologyPart = 0x2, PositionsPart = 0x4, ChannelDataPart = 0x8 };

    /// What `GetAmount` works out on its first call and keeps for the other strands of a pass.
    struct GetAmountContext {
        bool isMapUsed = false;
        bool isInitialized = false;
        bool isPerStrandChannel = false;
        bool isPerVertexChannel = false;
        /// For the strand last asked about; empty unless the amount channel is per vertex.
        std::vector<float> perPointAmounts;
    };

    /// Readers for the layouts of older chunks that only a host knows.
    template <class T>
    using LegacyReader = std::function<void(IInputChunk&, std::vector<T>&)>;

    static constexpr int CurrentVersion = 10;

    /// The keys of the value list, followed by a null pointer, and their names for people.
    static constexpr int FlagCount = 25;
    static const wchar_t* const FlagNames[FlagCount + 1];
    static const wchar_t* const FlagNamesFull[FlagCount];

    // Construction and copies

    GuidesDelta() = default;
    explicit GuidesDelta(const IHair& guides) { Initialize(guides); }

    /// The edit that turns `before` into `after`, as far as the components go. Comparing shapes switches both to strand
    /// space. Their roots tell all that is needed of the mesh.
    GuidesDelta(const IHair& before, const IHair& after, const ChangedHairComponents& components, bool multiResolution,
                const IPolygonMeshSA* mesh = nullptr);

    /// Copies hold the edits, but not the amount settings or the version that the edits were loaded from.
    GuidesDelta(const GuidesDelta& other) { CopyChanges(other, All); }
    GuidesDelta& operator=(const GuidesDelta& other);

    /// The counts, the form, the captured positions and the selected, hidden and frozen sets come along with any mask.
    void CopyChanges(const GuidesDelta& other, Changes changes);

    /// Starts over from the guides: takes their sets and counts, and drops shapes, vertex data and created vertices.
    void Initialize(const IHair& guides);
    /// Takes only the counts of the guides.
    void InitToGuides(const IHair& guides);

    void SetInputGuideCount(int count) { inputGuideCount_ = count; }
    void SetInputVertexCount(int count) { inputVertexCount_ = count; }
    void SetInputPerRootChannelCount(int count) { SetInputChannelCount(IHair::PerStrand, count); }
    void SetInputPerVertexChannelCount(int count) { SetInputChannelCount(IHair::PerVertex, count); }

    /// Rebuilds the tables that find a strand's records; of two records with one id the later is found.
    void UpdateLUTs();
    void ClearLUTs();
    /// Drops created guides, deletions by id, shape changes and channel values.
    void ClearAllOps();
    /// Drops the shape changes.
    void FreeGMove();
    /// Drops the per-vertex channel values.
    void FreeVData();
    /// Makes the next capture take effect.
    void OnDeltaModified() { deltaModified_ = true; }

    // Contents

    int GetInputGuideCount() const { return inputGuideCount_; }
    int GetInputVertexCount() const { return inputVertexCount_; }
    int GetInputRootChannelCount() const { return inputRootChannelCount_; }
    int GetInputVertexChannelCount() const { return inputVertexChannelCount_; }
    int GetCreatedGuidesCount() const { return static_cast<int>(createdRoots_.size()); }
    /// Multi-resolution deletions are not counted.
    int GetOutputGuideCount() const;
    /// The vertices of deleted guides are not taken off.
    int GetOutputVertexCount() const;
    int GetVersion() const { return version_; }
    bool IsMultiResolution() const { return isMultiResolution_; }

    Span<const Delta::ShapeChange> GetGuideShapeChanges() const { return guideShapeChanges_; }
    Span<const RootModification> GetRootModifications() const { return rootModifications_; }
    const StrandIdSet& GetStrandSelection() const { return selectedStrands_; }
    const StrandIdSet& GetDeletedStrands() const { return deletedStrands_; }
    bool DoesCreatePerRootChannel(std::wstring_view name) const;

    /// Appends to `emptyFlags`, unless that is null, whether each change is without offsets.
    std::vector<MeshSurfacePosition> GetGuideShapeChangesSurfacePositions(
        std::vector<bool>* emptyFlags = nullptr) const;
    /// Appends the index of every shape change that has offsets, and returns the points of those that are on the mesh.
    std::vector<Vector3f> GetNonEmptyGuideChangeObjectSpaceRootPositions(const IPolygonMeshSA* mesh,
                                                                         std::vector<int>& indices) const;

    /// The kinds of change held. Groups, the three sets and multi-resolution deletions are not reported.
    Changes GetChanges() const;
    /// Whether it sets the selected, hidden or frozen strands, which `GetChanges` leaves out.
    bool ChangesSelectionSets() const { return selectionChanged_ || hiddenChanged_ || frozenChanged_; }
    /// Whether it records any edit at all.
    bool HoldsEdits() const { return GetChanges() != NoChanges || ChangesSelectionSets(); }
    /// A mask of `Parts`.
    std::uint32_t PartsChanged() const;
    bool ChangesTopology() const;
    /// An estimate in bytes, without the per-point lists.
    std::size_t GetMemoryUsage() const;

    // Recording

    /// Replaces the strand's shape change. Without a position it takes that of the strand's root edit, if any.
    void Move(StrandId strandId, Span<const Vector3f> offsets, std::optional<MeshSurfacePosition> position = {});
    /// Replaces the angle by which the strand's frame turns under its points.
    void SetPerStrandRotationAngleDelta(StrandId strandId, float angle);
    /// Takes points in strand space, and returns the index of the first for `CreateRoot`.
    std::uint32_t CreateVertices(Span<const Vector3f> points);
    /// Returns the id that the guide will have.
    StrandId CreateRoot(int faceIndex, const Vector3f& barycentric, std::uint32_t firstVertexIndex,
                        std::uint32_t pointCount);
    /// The place replaces that of an earlier edit of the root, even where it is absent; the angles add up.
    void ModifyRoot(StrandId strandId, std::optional<int> faceIndex, std::optional<Vector3f> barycentric,
                    float rotationAngleDelta);

    /// In multi-resolution form a second deletion throws `std::logic_error`: compose it instead.
    void DeleteStrands(const IHair& guides, Span<const StrandId> strandIds);
    /// Takes a flag for each strand, and records ids in either form.
    void DeleteStrands(const IHair& guides, const std::vector<bool>& selection);

    /// Refuses a name of more than 15 characters.
    void CreateStrandChannel(std::wstring_view name, IHair::StrandDataType type);
    /// Also drops the values and new names of these channels.
    void DeleteStrandChannels(const std::vector<bool>& channels, bool rootChannels);
    /// Marks per-vertex channels of the guides as deleted, and nothing more.
    void DeleteVDataSet(const IHair& guides, const std::vector<bool>& channels);
    /// A longer name is cut to 15 characters; null is the empty name.
    void SetChannelName(unsigned channelIndex, const wchar_t* name, bool rootChannel);
    /// The value replaces that of the per-strand channel.
    void ChangePerStandData(StrandId strandId, int channel, float value);
    /// The deltas are added to the values of the per-vertex channel.
    void ChangePerVertexData(StrandId strandId, int channel, Span<const float> deltas);

    /// Takes the guides' selected, hidden and frozen sets without marking them as changed.
    void CopySelectionData(const IHair& guides);
    void SetStrandSelection(Span<const StrandId> strandIds);
    void HideStrands(Span<const StrandId> strandIds);
    void UnhideAllStrands();
    void FreezeStrands(Span<const StrandId> strandIds);
    void UnfreezeAllStrands();

    /// Gives these strands, and no others, the value 1 in the first per-strand channel.
    void UpdateRootSelectionChannel(Span<const StrandId> strandIds);
    /// Adds to the first per-vertex channel a cosine bump around a position along each strand, named by its index.
    void UpdateVertexSelectionChannel(float center, float radius, Span<const StrandTopology> topologies);

    // Replay. The amount, with its curve, map and channel, scales shape changes and strand rotations only.

    void SetDeltaAmount(float amount) { deltaAmount_ = amount; }
    /// Not owned; may be null.
    void SetDeltaAmountFunction(const RampFunction* function) { deltaAmountFunction_ = function; }
    void SetDeltaAmountMap(const TextureMapParameter& map) { deltaAmountMap_ = map; }
    void SetDeltaAmountChannel(const StrandChannel& channel) { deltaAmountChannel_ = channel; }

    /// Edits the guides, passing over records whose strand is gone or that do not fit. Without a mesh no frames are
    /// rebuilt, and the shape changes and deletions of the multi-resolution form are left out.
    void Apply(IHair& guides, const IPolygonMeshSA* mesh) const;

    /// The amount of one strand. A point count of -1 is read from the guides.
    float GetAmount(const IHair& guides, const IPolygonMeshSA* mesh, int strandIndex, int pointCount,
                    GetAmountContext& context) const;

    /// The caches of the multi-resolution form, which `Apply` fills when it needs them.
    void ValidateHairGuideShapeChangeDependencies(const IHair& guides, const IPolygonMeshSA* mesh) const;
    bool ValidateGuideShapeChangesMesh(const IPolygonMeshSA* mesh) const;
    void InvalidateHairGuideShapeChangeDependencies() const { guideShapeChangeDependencies_.InvalidateStrands(); }
    void InvalidateDeletionDependencies() const { deletionDependencies_.InvalidateStrands(); }

    // Composition and forms

    /// Folds in a delta of the same form that was recorded on this one's output. Only the multi-resolution form needs
    /// the mesh.
    void Compose(const GuidesDelta& later, const IPolygonMeshSA* mesh);

    /// Turns and scales the source's offsets, and then adds them to the target's.
    static void Combine(GuideShapeChangeData& target, GuideShapeChangeData& source, const Geometry::Matrix3f& rotation,
                        float weight);

    /// Scales the shape offsets and the created vertices.
    void ScaleChanges(float factor);

    /// Both take the guides that the delta applies to, and neither carries deletions over into the other form.
    void ChangeToMultiResolution(const IHair& guides);
    /// Each shape change goes to the guide nearest to it. Does nothing if that takes a mesh and there is none.
    void ChangeToSingleResolution(const IHair& guides, const IPolygonMeshSA* mesh);

    // Retargeting

    /// Remembers the edited guides in object space, unless nothing was recorded since the last time.
    void CaptureStrandObjectPositions(const IHair& guides);
    /// Replaces the shape and group changes by those that make each guide like the captured one nearest to it.
    void UpdateShapeChangesFromStrandObjectPositions(const IHair& guides);
    bool IsRetargetChangesNeeded(const IHair& guides) const;

    // Persistence. Load into a new delta; all older versions are read.

    /// The form that scenes store: keys, each followed by its values.
    void Save(IValueWriter& writer, Changes changes = All) const;
    /// Takes what it can of a damaged list, and then returns false.
    bool Load(IValueReader& reader);

    /// A series of chunks, which holds no new channel names. False when the stream fails.
    bool Save(IChunkOutputStream& stream) const;
    /// The readers are for the bit lists of versions up to 3, the point lists of versions up to 8, and old roots.
    bool Load(IChunkInputStream& stream, const LegacyReader<bool>* legacyBits = nullptr,
              const LegacyReader<Vector3f>* legacyPoints = nullptr,
              const LegacyReader<CreatedRoot>* legacyRoots = nullptr);

    // Between a flag for each strand and a set of ids

    /// False when a flagged strand was left out.
    static bool GetSelectionAsSet(const std::vector<bool>& selection, const IHair& hair, StrandIdSet& result,
                                  bool skipHidden, bool skipFrozen);
    /// The indices stand for the ids.
    static void GetSelectionAsSet(const std::vector<bool>& selection, StrandIdSet& result);
    static void GetSelectionAsElementSelection(const StrandIdSet& strandIds, const IHair& hair,
                                               std::vector<bool>& result);

private:
    class Differ;
    class KeyedWriter;
    class KeyedLoader;
    class ChunkLoader;

    using RecordIndices = std::unordered_map<StrandId, int>;
    using StrandIdMapping = std::unordered_map<StrandId, StrandId>;

    /// Stored channel counts and indices beyond this are damage.
    static constexpr int MaximumChannelCount = 1 << 16;
    /// Versions up to this name strands by index and keep their groups in a channel.
    static constexpr int LastVersionWithIndices = 3;
    static constexpr int FirstVersionWithRootRotations = 8;

    /// The members that concern the channels of one type.
    struct ChannelTables {
        int& inputCount;
        std::vector<bool>& deleted;
        std::vector<CreatedChannel>& created;
        std::vector<NewChannelName>& newNames;

        int GetOutputCount() const;
    };
    ChannelTables GetChannelTables(IHair::StrandDataType type);
    void SetInputChannelCount(IHair::StrandDataType type, int count);
    void DropOutputChannel(IHair::StrandDataType type, int outputIndex);

    void IndexShapesAndRoots() const;
    void OnShapeChangesModified();
    void AppendShapeChange(Delta::ShapeChange change);
    void DeleteStrand(StrandId strandId);
    const RootModification* FindRootModification(StrandId strandId) const;
    VertexDataChange& FindOrAddVertexDataChange(StrandId strandId);
    void RecordGuideShapeChangeSurfacePosition(Delta::ShapeChange& change) const;
    std::vector<StrandId> GetCreatedStrandIds() const;

    void ApplyCreatedGuides(IHair& guides, const IPolygonMeshSA* mesh) const;
    void ApplyGuideShapeChanges(IHair& guides, const IPolygonMeshSA* mesh) const;
    void ApplyShapeChangesById(IHair& guides, const IPolygonMeshSA* mesh) const;
    void ApplyShapeChangesByPosition(IHair& guides, const IPolygonMeshSA& mesh) const;
    bool IsAmountThreadSafe() const;
    void ApplyRootModifications(IHair& guides, const IPolygonMeshSA* mesh) const;
    void ApplyPerStrandRotationAngleChanges(IHair& guides, const IPolygonMeshSA* mesh) const;
    void ApplyDeletions(IHair& guides, const IPolygonMeshSA* mesh) const;
    bool ApplyStrandChannelCreationAndDeletion(IHair& guides, IHair::StrandDataType type) const;
    bool ApplyPerStrandDataModifications(IHair& guides) const;
    bool ApplyStrandGroupModifications(IHair& guides) const;

    void ComposeRecords(const GuidesDelta& later, const IPolygonMeshSA* mesh);
    void ComposeChannelDeletions(IHair::StrandDataType type, const std::vector<bool>& outputChannels);
    void ComposeChannels(const GuidesDelta& later);
    void ComposeShapeChangesById(const GuidesDelta& later);
    void RemapCreatedStrandIds(const StrandIdMapping& mapping, const StrandIdSet& deletedEarlier);

    void RestoreDeletedChannels(IHair::StrandDataType type, const std::vector<bool>& flags);
    /// False when values that are not finite were left out.
    bool FinishLoading();
    /// Leaves out the records and values that are not finite; true when there were any.
    bool DropValuesThatAreNotFinite();
    void ConvertNewGuideShapeChangeIds();
    void ConvertStrandIndicesToIdsForDeletedStrandsForLegacySupport(const IHair& guides) const;
    void AdoptLoadedLegacyRootDataValues(const IHair& guides) const;

    // Records of old versions can only be brought up to date against the guides, in `Apply`: those are mutable.

    int version_ = CurrentVersion;
    bool isMultiResolution_ = false;
    int inputGuideCount_ = 0;
    int inputVertexCount_ = 0;
    /// The kind of surface frame that the guides, and so the offsets, are in.
    bool usesTopologyOrientation_ = true;

    bool selectionChanged_ = false;
    bool hiddenChanged_ = false;
    bool frozenChanged_ = false;
    StrandIdSet selectedStrands_;
    StrandIdSet hiddenStrands_;
    StrandIdSet frozenStrands_;

    std::vector<Vector3f> createdVertices_;
    std::vector<CreatedRoot> createdRoots_;
    /// The id counts of the first `countedRootCount_` created roots.
    CreatedRoot::IdCounts createdIdCounts_;
    std::size_t countedRootCount_ = 0;

    mutable StrandIdSet deletedStrands_;
    std::vector<Delta::Deletion> deletions_;
    mutable Delta::FeatureDependencies deletionDependencies_{SpatialPointInterpolator::Method::NearestPoint};

    mutable std::vector<Delta::ShapeChange> guideShapeChanges_;
    mutable RecordIndices guideShapeChangeIndices_;
    mutable Delta::FeatureDependencies guideShapeChangeDependencies_{SpatialPointInterpolator::Method::Barycentric};

    mutable std::vector<RootModification> rootModifications_;
    mutable RecordIndices rootModificationIndices_;
    std::map<StrandId, float> strandRotationAngleDeltas_;
    std::map<StrandId, int> strandGroupChanges_;

    int inputRootChannelCount_ = 0;
    std::vector<bool> deletedRootChannels_;
    std::vector<CreatedChannel> createdRootChannels_;
    std::vector<NewChannelName> newRootChannelNames_;
    mutable std::map<StrandId, StrandDataChange> strandDataChanges_;

    int inputVertexChannelCount_ = 0;
    std::vector<bool> deletedVertexChannels_;
    std::vector<CreatedChannel> createdVertexChannels_;
    std::vector<NewChannelName> newVertexChannelNames_;
    std::vector<VertexDataChange> vertexDataChanges_;
    RecordIndices vertexDataChangeIndices_;

    float deltaAmount_ = 1;
    const RampFunction* deltaAmountFunction_ = nullptr;
    mutable TextureMapParameter deltaAmountMap_;
    StrandChannel deltaAmountChannel_;

    /// Shape changes were recorded since the last capture.
    bool deltaModified_ = false;
    std::vector<Vector3f> capturedRootPositions_;
    std::vector<int> capturedStrandGroups_;
    /// By strand index, for the strands that had a shape change.
    std::unordered_map<int, std::vector<Vector3f>> capturedShapeChangePoints_;

    /// Per-strand channel values of old data, strand by strand.
    std::vector<float> legacyRootDataValues_;
    mutable bool legacyIndicesConverted_ = false;
};

}  // namespace Quorvel::Plumara
