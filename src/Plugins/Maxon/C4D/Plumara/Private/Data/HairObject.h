#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Plugins/Maxon/C4D/Nodes/PolygonDirtyChecker.h"
#include "Plugins/Maxon/C4D/Plumara/IInterfaceProvider.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/CountedSwitch.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorDependencies.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorStack.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Hair;
class HairData;
class PlOperator;

/// The object that the artist puts on a surface; its children are its stack of operators.
///
/// The hair never lives in the host's geometry. In each evaluation the hair object finds out what has changed,
/// invalidates the operators that it concerns, and gives the host a placeholder. The host then has the operators modify
/// that one after the other, and they hand their strands on through a `HairCacheTag` on it.
class HairObject : public ObjectData, public Plugins::Plumara::IInterfaceProvider {
public:
    enum Parameter {
        OperatorsGroup = 2500,
        /// The type of operator that `AddOperator` adds.
        OperatorChoice = 2501,
        /// The constraint tag that keeps the hair object on `LockTarget`, the distribution object.
        LockTag = 2502,
        LockTarget = 2503,
        /// Where the hair object stood, relative to the target, before it was locked.
        GroundingMatrix = 2504,
        /// An `OperatorStack::Mode`.
        StackMode = 2505,
        /// The last lock target below the hair object that the lock gave up, for another target or for none, with where
        /// the hair object stood then and its `GroundingMatrix` then, and where the lock left it.
        ReleasedTarget = 2506,
        ReleasedPlace = 2507,
        ReleasedGrounding = 2508,
        ReleasedLeft = 2509,
        /// Where the hair object stands while its lock holds an object below it, which the constraint does not follow;
        /// kept once that object has come out, with where the constraint then put the hair object, `HeldLeft`, for an
        /// undo that puts the object back. Neither is there for a lock that holds nothing below.
        HeldPlace = 2511,
        HeldLeft = 2512,
        /// The object outside that the hair object followed until no operator took it, and the lock held an object
        /// below instead: once that object decides again, as when the edit is undone, the hair object follows it again.
        HeldInsteadOf = 2513,
        DebugGroup = 2600,
        DebugStack = 2601,
        /// Setting it does what `Relock` does.
        DebugRelock = 2602,
        FirstDebugReport = 2603,
        LastDebugReport = 2605,
        Relock = 3000,
        AddOperator = 3001,
        AddHairMaterial = 3002,
        AddPolyHairMaterial = 3003,
    };

    /// The hair object's own node.
    BaseObject* GetObject() const { return static_cast<BaseObject*>(Get()); }

    // The roles of the operators as of the last evaluation; see `OperatorStack::Roles`. Null when nobody has the role.

    BaseObject* GetSelectedOperator(const BaseDocument* doc) const;
    PlOperator* GetSelectedOperatorData(const BaseDocument* doc) const;
    PlOperator* GetCurrentGuidesOperator(const BaseDocument* doc) const;
    PlOperator* GetCurrentStrandsOperator(const BaseDocument* doc) const;
    PlOperator* GetCurrentGeneratorOperator(const BaseDocument* doc) const;
    PlOperator* GetCurrentEditingGuidesOperator(const BaseDocument* doc) const;
    PlOperator* GetCurrentEditingHairOperator(const BaseDocument* doc) const;

    // Who draws. The last operator of a stage does, but one that is being edited leaves it to the scene hook: its
    // turn arms the `Editing` question of that stage, which then answers true once.

    bool ShouldDrawViewportGuides(const PlOperator* op, const BaseDocument* doc);
    bool ShouldDrawViewportHair(const PlOperator* op, const BaseDocument* doc);
    bool ShouldDrawViewportEditingGuides(const PlOperator* op, const BaseDocument* doc);
    bool ShouldDrawViewportEditingHair(const PlOperator* op, const BaseDocument* doc);

    // Evaluation

    /// Has the next evaluation compute every operator; with `setDirty`, also tells the host that the object changed.
    void InvalidateStack(bool setDirty);
    /// For a converter that has just rebuilt its output: the change that this makes to the hair object is no news.
    void SetConverterRefreshed() { converterRefreshed_ = true; }

    bool IsRendering() const { return isRendering_; }
    bool IsUsingRenderCount() const { return isRendering_ || useRenderCount_; }
    /// The last operator of the hair stage that needs every strand that a render grows; null when none does.
    const BaseObject* GetLastNeedingEveryStrand() const;
    /// Whether an operator of the stack comes before `GetLastNeedingEveryStrand`, or is it: while the viewport shows
    /// a share of the strands, it grows every strand for it.
    bool GrowsEveryStrandFor(const BaseObject* op) const;
    /// Has the operators make as many strands as for a render, outside of one.
    void SetUsingRenderCount(bool on);
    /// The same for the hair objects in a list.
    static void SetUsingRenderCount(const AtomArray& objects, bool on);

    // The hair of a render, for an operator of another hair object that takes it (Scatter's references)

    /// Has the stack grow every strand of a render up to its output and keep that hair beside the share that the
    /// viewport shows, as long as it is asked again before each evaluation of the stack. The first time, it has the
    /// stack grow again: in the same evaluation when it is asked before the stack's turn (`PlModifier::AskForInputs`),
    /// else in an evaluation of its own. With `withMesh`, a converter of the stack also makes the mesh of that hair
    /// (`GetRenderMesh`); a converter that only lays out texture islands over them, and a scatter, ask for none.
    void WantRenderHair(bool withMesh);
    /// The hair that a render of the stack gives: the output while the object renders or uses the render count, or
    /// while the stack is not evaluated; else what the output operator kept of it at its last compute. Null where the
    /// stack has no output, and while the stack has not grown it since `WantRenderHair`, which `isPending` then tells.
    std::shared_ptr<const Hair> GetRenderHair(bool* isPending = nullptr) const;
    /// Whether the output operator is to keep the render hair (`KeepRenderHair`) when it takes the viewport's share.
    bool IsRenderHairWanted() const { return renderHairWanted_; }
    /// Whether the converter is to make the mesh of the render hair too.
    bool IsRenderMeshWanted() const { return renderHairWanted_ && renderMeshWanted_; }
    /// Whether the stack ends in a mesh, which other hair objects may grow on or meet, as the last evaluation found.
    bool MakesMesh() const { return makesMesh_.IsOn(); }
    /// Whether any hair object's does: else no operator has a mesh of one to ask for.
    static bool IsAnyMakingMesh() { return MeshMaking::IsAnyOn(); }
    /// For the output operator: the whole of what it has grown for a render, and the stamp of the share that it
    /// hands on in its place.
    void KeepRenderHair(std::shared_ptr<const Hair> whole, std::uint32_t shareStamp);
    /// For the mesh converter: what it has made of the render hair beside the mesh of the viewport's share that the
    /// host shows; null when it made none, as where the share holds every strand.
    void KeepRenderMesh(const PolygonObject* mesh);
    /// The mesh that a render of the stack ends in, while the host shows a mesh of the viewport's share and the render
    /// hair is wanted: what the converter made of that hair, for the hair objects that grow on, meet or copy the mesh.
    /// Null otherwise: the mesh that the host shows is then the render's, or the render hair has not grown yet.
    const PolygonObject* GetRenderMesh() const;

    /// Whether the settings of the renderer that takes the placeholder's curves differ from those of the last call.
    bool IsRedshiftDirty(const BaseObject* op, const BaseDocument* doc);

    static bool IsDebugStackEnabled() { return false; }
    static bool IsDebugTagsEnabled() { return false; }

    // The lock to the distribution object

    /// Where the hair object would be without the lock.
    Matrix GetUngroundedMatrix() const;
    /// Where the hair object stands once the pass is over, for what its operators place in the world: the matrix of
    /// the object that it follows, which its lock gives it only later in the pass when that object takes another to
    /// follow or moves while it computes; its own matrix while it follows none. The strands stand in this space.
    Matrix GetSettledMatrix() const;
    /// Where the hair object would be without the lock, in the space of the hair object: the identity while free.
    Matrix GetGroundingMatrix() const;
    /// Makes the hair object follow an object; null sets it free again.
    void LockTransform(BaseObject* target);
    /// Takes back any move that would set the hair object off from its target.
    void ResetTransform(BaseObject* op) const;
    /// Puts the hair object where its target stands now, once every lock of the pass has followed its own: a lock
    /// follows in the order of the document, so one that follows another hair object may have taken that object's
    /// matrix before its own lock moved it. A chain of hair objects catches up from its end.
    void CatchUpWithLockTarget(BaseObject& op, int depth = 0) const;

    /// Puts copies of the tags, but for the lock's and those of the given types, before those of `target`.
    void CopyTagsTo(BaseObject* target, std::initializer_list<int> excludedTypes) const;
    /// The same, but for the lock's and those that `isExcluded` names.
    void CopyTagsTo(BaseObject* target, const std::function<bool(const BaseTag&)>& isExcluded) const;

    // The published hair

    /// A copy of what the last operator that gives hair has computed; it lives in `holder`.
    HairData* GetOutputHairData(GeData& holder) const;
    /// The same, kept until an operator computes or the stack changes. Null while `GetComputeFailure` has a reason:
    /// what the stack left over then is not the hair.
    HairData* GetInterfaceHairData();
    /// Why the hair object's own part of the last evaluation failed; else "Operator failed: reason" for the first
    /// enabled operator whose last compute failed; empty when none did.
    std::string GetComputeFailure() const;
    void InvalidateInterfaceHairData() { interfaceHairDataValid_ = false; }

    using IInterfaceProvider::GetInterface;
    OwnedPointer<void> GetInterface(const char* name, unsigned version) override;

    // The host's callbacks

    bool Init(GeListNode* node) override;
    void Free(GeListNode* node) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    void GetDimension(BaseObject* op, Vector* center, Vector* radius) override;
    bool AddToExecution(BaseObject* op, PriorityList* list) override;
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override;
    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override;
    std::unique_ptr<SplineObject> GetContour(BaseObject* op, BaseDocument* doc, double lod,
                                             BaseThread* thread) override;

    /// Takes the exception that is being handled, which one of the host's callbacks of an evaluation threw, as the
    /// failure of the hair object until that callback runs again and succeeds; the next evaluation starts afresh.
    void FailEvaluation(const BaseObject* op, const char* callback);

    /// The object that the hair object follows; null for none.
    BaseObject* GetLockTarget() const;
    /// The lock's target while the hair object can follow it; null while it follows none, or while that object lies
    /// at or below the hair object, which then stands where it is and holds its strands in its own space.
    BaseObject* GetFollowedObject() const;
    /// Whether the lock's target lies at or below the hair object while one of `inputs`, the operators' objects, is
    /// still that object: the lock then stays as it is, and the hair object where it stands, until that object comes
    /// out again. A relock that forgot the target gets it back, and so does a lock that gave up the object below it
    /// that an operator takes again, as when the edit that gave it up is undone. Where the last operator with an input
    /// takes an object below that the lock does not hold, the hair object stays where it stands.
    bool HoldsLockBelow(const std::vector<const BaseObject*>& inputs);

private:
    /// The lock's target, or, while a relock has it forgotten, the target of its constraint.
    BaseObject* GetHeldTarget() const;
    /// Where the hair object's keys put it now, from `place`, where it stood when `timeChanges_` was `timeChanges`: a
    /// part of `place`, its position, its rotation or its scale, that the keys set at the last change of time is
    /// replaced with what they set, once the time has changed since, as the keys then move the hair object; until then
    /// a move by hand holds, and so does `place`. A negative count, as after a reopen, tells that the time has changed.
    /// Once it has, the hair object also keeps its place relative to its parent, which stood at `up` then, as the
    /// parent's keys may have moved it; without `up`, relative to where the parent stands now. Without keys and with
    /// the parent where it stood, `place`.
    Matrix GetKeyedPlace(const Matrix& place, int timeChanges, const std::optional<Matrix>& up) const;
    /// Sees, at a change of time, which parts of the hair object's place the animation pass has set, and to what.
    void SeeKeyedParts(bool isTimeChanged);
    /// Keeps where an evaluation leaves the hair object, for `SeeKeyedParts`.
    void KeepEvaluatedParts();
    /// Whether the target that the lock held below the hair object has been deleted since, which an undo may bring
    /// back.
    bool IsHeldTargetDeletedBelow() const;
    /// Keeps `previous`, a target below the hair object that the lock gives up, with where the hair object stands and
    /// its grounding.
    void RememberReleasedTarget(const BaseObject& previous);
    /// Does so for the target that the lock held below the hair object, deleted since: the link finds it again once an
    /// undo brings it back.
    void RememberDeletedTarget();
    /// Locks the hair object again on the target that it gave up, `released`, where it stood then and with its
    /// grounding then.
    void TakeUpReleasedTarget(BaseObject& released);
    /// Locks the hair object on `target`, an object below it, where it stands and with its grounding; `insteadOf` is
    /// the object outside that it gives up for it, which no operator takes any longer.
    void LockWhereItStands(const BaseObject& target, const BaseObject* insteadOf = nullptr);
    /// The object that the lock gave up for the one below that it holds, while it is again the last object outside
    /// that an operator of `inputs` takes; null otherwise.
    BaseObject* GetObjectToFollowAgain(const std::vector<const BaseObject*>& inputs) const;
    /// Has the hair object follow `object` again, outside it, as before the lock held the one below instead.
    void FollowAgain(BaseObject& object);
    /// Keeps the hair object where it stands, with its grounding, while an operator takes `below`, an object below it,
    /// and the last of `inputs`, the operators' objects, takes one below; `previous` is what the lock held until then.
    void StayWhereItStands(const BaseObject& below, const std::vector<const BaseObject*>& inputs,
                           const BaseObject* previous = nullptr);
    /// Where the lock's target has come out of the hair object since the last evaluation, keeps where the hair object
    /// would stand without the lock as it was while the object lay below; where that object has been put back as it
    /// lay, as by an undo, puts the hair object back where it stood. Call it before the lock follows the operators.
    void SettleHeldTarget();
    /// Locks the hair object on `target`, which has come out of it, from where it stood while it held it below.
    void TakeUpHeldTarget(const BaseObject& target);
    /// Puts the hair object back where it stood while it held `target`, which is below it again.
    void PutBackHeldTarget(const BaseObject& target);
    /// Keeps `HeldPlace` while the lock holds an object below the hair object; forgets it once it holds none.
    void KeepHeldPlace();
    void PressButton(int id);
    /// Adds the operator chosen in the Add Operator list to this stack, after its selected operator or at the end.
    void AddChosenOperator();
    void ForgetLockTarget();
    bool AnswerRequest(const RetrievePrivateData* request);

    void CheckIfOperatorsChanged(BaseObject& op);
    /// Sets `lastNeedingEveryStrand_` from the roles of the stack; true when it changed.
    bool UpdateLastNeedingEveryStrand();
    void InvalidateOperators(BaseObject& op, const BaseObject* distributionMesh);
    OperatorDependencies::Purpose GetPurpose() const;

    BaseTag* GetLockTag() const;
    /// Lets each enabled operator ask the hair objects whose hair it takes for it (`PlModifier::AskForInputs`).
    void AskForInputs(BaseObject& op);

    OperatorStack stack_;
    using MeshMaking = CountedSwitch<struct MeshMakingTag>;
    MeshMaking makesMesh_;
    /// `GetLastNeedingEveryStrand` as the last evaluation found it: the stack's own last operator that needs every
    /// strand, or its output while the render hair is wanted.
    BaseLink lastNeedingEveryStrand_;
    /// Whether another hair object asked for the render hair since the last `Execute`, and whether that one found it
    /// asked for: the stack then grows it.
    bool renderHairAsked_ = false;
    bool renderHairWanted_ = false;
    /// The same for the mesh of that hair.
    bool renderMeshAsked_ = false;
    bool renderMeshWanted_ = false;
    /// What the output operator kept while the render hair was wanted, and the stamp of the share that it handed on;
    /// it is the render hair for as long as the output has that stamp.
    std::shared_ptr<const Hair> renderHair_;
    std::uint32_t renderHairShareStamp_ = 0;
    /// What the converter made of `renderHair_`; it lives in the converter, and goes with it.
    BaseLink renderMesh_;
    OperatorDependencies dependencies_;
    PolygonDirtyChecker distributionMeshChecker_;
    /// The operators' input objects, as the last evaluation listed them; kept only to reuse its memory.
    std::vector<const BaseObject*> inputs_;
    /// Where those but the followed one stood relative to it at the last evaluation.
    std::vector<Matrix> inputPlacements_;

    /// Whether the lock watches the undo steps recorded for its target since it came out of the hair object: an
    /// artist's edit of the target records one, an undo records none, so only a target that comes back below with none
    /// recorded since the last evaluation puts the hair object back where it stood. Not watched after a reopen, which
    /// clears the undo.
    bool isHeldLeftWatched_ = false;
    /// Whether an undo step was recorded for the lock's target since the last evaluation.
    bool isHeldTargetEdited_ = false;
    /// How often the document's time has changed, as the hair object's evaluations have seen it, and the time that the
    /// last one saw; with the count when the lock's target came out of the hair object, and when the lock gave up its
    /// target below it, for `GetKeyedPlace`.
    int timeChanges_ = 0;
    std::optional<BaseTime> seenTime_;
    int heldLeftTimeChanges_ = -1, releasedTimeChanges_ = -1;
    /// Where the hair object's parent stood at those two counts.
    std::optional<Matrix> heldLeftUp_, releasedUp_;
    /// The hair object's position, rotation and scale as the last evaluation left them; and those of them that the
    /// animation pass set at the last change of time, with what it set.
    struct EvaluatedParts {
        Vector position, rotation, scale;
    };
    std::optional<EvaluatedParts> evaluatedParts_;
    struct KeyedParts {
        std::optional<Vector> position, rotation, scale;
    };
    KeyedParts keyedParts_;
    /// What the lock kept for an undo of a move of its target out of the hair object, `HeldPlace`, `HeldLeft` and
    /// whether it watched, when the artist put the target back by hand: an undo of that put-back takes the target out
    /// again without an undo step of its own, and the lock then keeps them again for an undo of the move.
    struct HeldBeforePutBack {
        Matrix place, left;
        bool isWatched = false;
        int timeChanges = -1;
        std::optional<Matrix> up;
    };
    std::vector<HeldBeforePutBack> heldBeforePutBacks_;

    bool isRendering_ = false;
    bool isInternalRender_ = false;
    bool useRenderCount_ = false;
    /// Cleared to have the next evaluation start afresh.
    bool isEvaluated_ = false;
    bool converterRefreshed_ = false;
    bool redshiftActive_ = false;
    bool redshiftCurveMode_ = false;

    bool drawEditingGuidesArmed_ = false;
    bool drawEditingHairArmed_ = false;

    GeData interfaceHairData_;
    bool interfaceHairDataValid_ = false;

    /// Why the last `Execute`, and the last building of the cache (`GetVirtualObjects` and `GetContour`), failed;
    /// empty when they did not.
    std::string executeFailure_, cacheFailure_;
    /// What the status bar was given for each of those failures, to be cleared once that callback succeeds again.
    std::string shownExecuteFailure_, shownCacheFailure_;
};

bool RegisterHairObject();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
