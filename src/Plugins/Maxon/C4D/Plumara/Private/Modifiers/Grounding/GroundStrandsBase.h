#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Host/Values/BaseLink.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshCacher.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"
#include "Plumara/Private/Operators/Grounding/HairGrounder.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The base of the modifiers that tie strands to a surface, so that they follow it when it deforms.
///
/// The grounding (for each strand, its face, its place on the face, its first segment and its id) is worked out once
/// from the strands as they are, stored in the node so that it travels with the scene, and applied again to the
/// output whenever the surface moves. A change of the surface's topology grounds anew; a deformation only applies.
/// A loaded or copied node takes the stored grounding back when it still fits its mesh and its strands. Where strands
/// change on a surface that does not, those that the grounding names keep it and only the new ones are grounded.
class GroundStrandsBase : public TableModifier, public DistributionMeshCacher {
public:
    enum Parameter {
        /// Reads and writes the mesh plug.
        GroundMesh = 2501,
        SetPositions = 2502,
        SetRotations = 2503,
        SetTextureCoordinates = 2504,
        BlendRamp = 2505,
        /// While it is on, no grounding is kept.
        Ungrounded = 2506,
        // The stored grounding.
        StoredFaceIndices = 2601,
        StoredStrandIds = 2602,
        StoredBarycentricCoordinates = 2603,
        StoredFirstSegmentDirections = 2604,
        StoredRootOffsets = 2605,
        StoredFlips = 2606,
        /// What took the hair into the mesh's space when the stored grounding was recorded, kept only where the hair
        /// was carried there, the identity included: while the hair object follows another object, the strands stand
        /// in the mesh's space as they stood then, wherever the mesh's matrix has taken it since.
        StoredHairToSurface = 2607,
        /// The hair object's lock when `StoredHairToSurface` was recorded, kept with it: strands that stand where the
        /// hair object would without its lock keep their place through a change of the lock. Scenes that lack it, or
        /// hold no invertible matrix there, take the lock of the moment, and the mesh's space while the hair object
        /// follows the mesh.
        StoredUnlockedToHair = 2608,
        /// The digests of the recorded strands that did not come in, as each was when last seen, so that one bent out
        /// of sight before a save is grounded anew when it comes back after a reopen. Bytes, kept only while there are
        /// such strands: a digest of the record and of what follows, one bit for each recorded strand that is out of
        /// sight, and the digest of each of those in the record's order. An entry that does not fit its record is
        /// ignored, as scenes without it are: their strands out of sight are not known as they were last seen.
        StoredStrandsOutOfSight = 2609,
        // The captions of the switch.
        UngroundedText = 2701,
        GroundedText = 2702,
    };

    /// The description that both modifiers include.
    static constexpr const char* BaseDescription = "OGroundStrandsBase";

    /// A change of the surface's topology grounds anew; anything else only applies the grounding again.
    void InvalidateOperator(int flags) override;
    /// Grounds anew, where the strands stand, at the next evaluation.
    void InvalidateGrounding();
    /// For a change of what the grounding writes: grounds anew at the next evaluation, but for hair that is carried
    /// into the mesh's space, which keeps its record and has it applied again.
    void InvalidateWriting();
    /// For strands that may have changed on a surface that has not: the next evaluation keeps the grounding of the
    /// strands that it holds and grounds only the new ones.
    void InvalidateStrands();

    /// The transform from the hair's object space to the world's, in which the strands are grounded.
    virtual Matrix GetObjectToWorldTransform(BaseObject* op) const;
    /// The world matrix of the cached mesh; the identity without one.
    Matrix GetGroundSurfaceToWorldTransform(BaseObject* op) const;
    /// What takes the hair into the space of the cached mesh, in which strands are recorded and laid on it, while the
    /// hair object follows another object than the mesh or stands elsewhere: the identity where that object stands
    /// just where the mesh does. None while the hair object follows the mesh, and for strands grounded otherwise.
    virtual std::optional<Matrix> GetHairToSurfaceToCarry(BaseObject* op) const;

    /// The grounding as it is now, for tests and tools.
    const Quorvel::Plumara::HairGrounder& GetGrounder() const { return grounder_; }

    // The host's callbacks

    bool Init(GeListNode* node) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    /// None while the strands are ungrounded.
    BaseObject* GetInputObject() const override;

protected:
    // The levels of invalidation of the grounding's rows, and of what changes the strands to ground.
    static constexpr int Grounding = 2;
    static constexpr int Strands = 4;
    static constexpr int Writing = 5;

    /// The grounding's rows, which each class puts into its table.
    static std::vector<ModifierParameter> GetGroundingRows();

    /// With `keepsGroundingOfKnownStrands`, a loaded or copied node whose stored grounding names only some of its
    /// strands takes that back and grounds the others; without it, it grounds them all anew.
    GroundStrandsBase(const ModifierTable& table, bool keepsGroundingOfKnownStrands)
        : TableModifier(table), keepsGroundingOfKnownStrands_(keepsGroundingOfKnownStrands) {}

    /// Brings the grounding up to date with `hair`: takes the stored one back once, or grounds anew.
    bool ComputeGrounding(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Puts the strands of `hair` back on the surface; true when there is nothing to apply.
    bool ApplyGrounding(BaseObject* op, Quorvel::Plumara::IHair& hair);
    /// Whether the output's mesh comes from the link, and the grounding is applied.
    bool IsGrounded() const { return !GetBool(Ungrounded); }
    /// Whether the grounding is up to date and applied.
    bool IsGroundingCurrent() const { return groundingComputed_ && groundingApplied_; }
    void SetGroundingComputed() { groundingComputed_ = true; }

    void Invalidate(int level) override;
    bool IsParameterEnabled(int id) const override;

    /// Where the hair object of `op` would stand without its lock, in its own space: the identity while it is free.
    static Matrix GetUnlockedToHairObject(BaseObject* op);

    /// Changes the node without reacting to the change: for what an evaluation writes about itself.
    template <class Write>
    void WriteQuietly(const Write& write) {
        const bool wasWriting = std::exchange(isWritingOwnValues_, true);
        write();
        isWritingOwnValues_ = wasWriting;
    }

private:
    /// How much of the stored grounding a loaded or copied node can take back.
    enum class StoredGroundingFit { None, SomeStrands, AllStrands };

    /// Records `hair`, taken into the cached mesh's space by `hairToSurface`, on the mesh, and stores the record;
    /// without a transform, where the hair stands.
    void Ground(BaseObject* op, const Quorvel::Plumara::IHair& hair, const std::optional<Matrix>& hairToSurface);
    /// Keeps the record for the strands of `hair`: those that changed while out of sight are taken out of it, the
    /// strands that it lacks are recorded as the others were, and the recorded ones that do not come in are noted as
    /// they were last seen.
    void KeepRecordOfStrandsAsSeen(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Records the strands of `hair` that the grounding lacks, as the others were, and stores the record when it
    /// changed.
    void GroundNewStrands(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// What takes the hair, under the present lock, into the mesh's space as it stood there when the grounding was
    /// recorded; where nothing usable was stored, what takes it there now.
    std::optional<Matrix> GetRecordedHairToSurface(BaseObject* op) const;
    /// Whether the hair object follows another object than the mesh, now or when the grounding was recorded.
    bool IsCarriedToSurface(BaseObject* op) const;
    /// Whether the hair object follows another object than the mesh, wherever that stands.
    bool IsFollowingAnotherObject(BaseObject* op) const;
    /// False, with nothing changed, when the node holds no flags.
    bool CopyNodeAttributesToGrounderData(BaseObject* op);
    void CopyGrounderDataToNodeAttributes(BaseObject* op);
    /// Whether the stored grounding is whole and lies on the cached mesh, and which strands of `hair` it names.
    StoredGroundingFit FitStoredGrounding(BaseObject* op, const Quorvel::Plumara::IHair& hair) const;
    /// A digest of the cached mesh's points count and triangles; none without a mesh.
    std::optional<std::uint64_t> GetMeshTopology() const;
    /// Keeps which object the link of `op` names, as the one that the present record is made on.
    void RememberRecordedMesh(BaseObject* op);
    /// Whether the link of `op` names another object than the one that the present record was made on.
    bool IsRecordOfAnotherMesh(BaseObject* op) const;
    /// Whether the cached mesh has the triangles of the one that the present record was made on, so that the
    /// record's faces are still its faces.
    bool IsRecordOnTheMesh() const;
    /// Whether `hair` brings strands that the strands of the last evaluation had, each of them as it was then, and
    /// stands where it stood then against the mesh, carried or not as it was.
    bool AreKnownStrandsUnchanged(BaseObject* op, const Quorvel::Plumara::IHair& hair) const;
    /// Whether `hair`, which has ids, brings the strands of the last evaluation, by their ids in their order, and no
    /// others.
    bool AreLastStrandsComingIn(const Quorvel::Plumara::IHair& hair) const;
    /// Keeps the ids and the digests of the strands of `hair`, and where it stands against the mesh, for the next
    /// grounding asked for by a change above.
    void RememberStrands(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// The digest of each strand of the last evaluation, by its id.
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> GetLastSeenDigests() const;
    /// Where the hair stands against the cached mesh, and what carries it there.
    std::pair<Matrix, std::optional<Matrix>> GetPlacementOnMesh(BaseObject* op) const;
    /// Keeps, for the recorded strands that `hair` does not bring, what they were when last seen, so that one that
    /// comes back changed is grounded anew.
    void NoteStrandsOutOfSight(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Stores the strands out of sight with the record, or takes the entry away where there are none.
    void StoreStrandsOutOfSight(BaseObject* op);
    /// The strands out of sight that the node stores for the record as it is now; none where the entry is missing,
    /// cut short, damaged or made for another record.
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> LoadStrandsOutOfSight(BaseObject* op) const;
    /// Forgets, of the strands out of sight, those that `hair` brings in, and stores what remains.
    void ForgetStrandsComingIn(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Takes out of the record the strands of `hair` that changed while out of sight, for them to be grounded anew;
    /// whether there were any.
    bool ForgetStrandsChangedOutOfSight(const Quorvel::Plumara::IHair& hair);
    /// Brings the grounding up to date with `hair`, as `ComputeGrounding` says.
    void UpdateGrounding(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Leaves the grounding to compute anew where another mesh is linked, or the mesh has other triangles than the
    /// record was made on.
    void ForgetGroundingOffTheMesh(BaseObject* op);
    /// Keeps a computed grounding for the strands that come in, grounding those that it lacks or that changed out of
    /// sight.
    void KeepComputedGrounding(BaseObject* op, const Quorvel::Plumara::IHair& hair);
    /// Clears the record and what it was made on, for a grounding switched off.
    void ForgetGrounding(BaseObject* op);
    /// Whether the grounding still lies on the mesh of the link, which it validates: the mesh has the triangles that
    /// the record was made on, or, for a record whose mesh is not known, every face that it names. True without a mesh.
    bool DoesRecordFitTheMesh(BaseObject* op);
    void OnGroundMeshChanged();

    Quorvel::Plumara::HairGrounder grounder_;
    /// Holds only the grounded roots, in the form that the grounder applies.
    HairData dependencyHair_;
    bool groundingComputed_ = false;
    bool groundingApplied_ = false;
    bool surfaceDependenciesGenerated_ = false;
    bool grounderDataLoaded_ = false;
    const bool keepsGroundingOfKnownStrands_;
    /// The topology of the mesh that the present record was made on (`GetMeshTopology`), which a copy carries with it.
    std::optional<std::uint64_t> recordedMeshTopology_;
    /// The object that the link named when the present record was made or taken back; none before, and for a copy
    /// until it takes the record back.
    std::optional<BaseLink> recordedMesh_;
    /// The ids of the strands of the last evaluation, and a digest of each one's points.
    std::vector<Quorvel::Plumara::StrandId> lastStrandIds_;
    std::vector<std::uint64_t> lastStrandDigests_;
    /// The recorded strands that a grounding kept while they did not come in, and the digest of each one's points when
    /// it last came in (`UnknownDigest` for one not seen since the record was taken back); a copy carries them.
    static constexpr std::uint64_t UnknownDigest = 0;
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> strandsOutOfSight_;
    /// The stamp of the hair whose strands those are; 0 for none.
    std::uint32_t lastStrandsStamp_ = 0;
    /// `GetPlacementOnMesh` at the last evaluation.
    std::pair<Matrix, std::optional<Matrix>> lastPlacementOnMesh_;
    /// Until the first grounding, the node's stored one may be taken back.
    bool mayRestoreStoredGrounding_ = true;
    /// The next grounding keeps the record of the strands that it holds.
    bool groundsNewStrandsOnly_ = false;
    /// The next grounding anew, asked for by a change of the grounding itself (switched on, another mesh, a record
    /// written from outside), lays the strands where they stand, not as they stood in the mesh's space when the
    /// present record was made.
    bool groundsWhereTheStrandsStand_ = false;
    /// The next grounding anew is asked for by nothing but a change of what the grounding writes.
    bool groundsForWhatItWritesOnly_ = false;
    /// The next grounding anew is asked for by a change above the grounder or of its mesh: it keeps the record while
    /// the mesh keeps its triangles and the strands that came in before come in unchanged, as when only the share of
    /// strands that the viewport shows has changed, and grounds only the strands that the record lacks.
    bool mayKeepRecordOfUnchangedStrands_ = false;
    /// Set while the node writes its own record or state, which is no change to react to.
    bool isWritingOwnValues_ = false;
};

bool RegisterGroundStrandsBase();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
