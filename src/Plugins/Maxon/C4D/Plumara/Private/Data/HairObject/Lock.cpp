// Strands are computed in the space of their distribution object, so the hair object is kept in that object's place.

#include <algorithm>
#include <utility>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Tags/ConstraintTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Has a constraint tag follow a target in the world, out of the artist's sight.
void Follow(BaseTag& constraint, const BaseObject& target) {
    for (const int id : {ID_CA_CONSTRAINT_TAG_PSR, ID_CA_CONSTRAINT_TAG_FOLLOW_P, ID_CA_CONSTRAINT_TAG_FOLLOW_S,
                         ID_CA_CONSTRAINT_TAG_FOLLOW_R})
        SetNodeBool(&constraint, id, true);
    for (const int id : {ID_CA_CONSTRAINT_TAG_LOCAL_P, ID_CA_CONSTRAINT_TAG_LOCAL_S, ID_CA_CONSTRAINT_TAG_LOCAL_R})
        SetNodeBool(&constraint, id, false);
    SetNodeLink(&constraint, ID_CA_CONSTRAINT_TAG_TARGET, &target);
    constraint.ChangeNBit(NBIT::OHIDE, NBITCONTROL::SET);
    constraint.ChangeNBit(NBIT::NO_DELETE, NBITCONTROL::SET);
}

/// Whether two matrices agree but for rounding, relative to their size.
bool IsNear(const Matrix& a, const Matrix& b) {
    const double size = 1 + std::max({a.off.GetLength(), a.v1.GetLength(), a.v2.GetLength(), a.v3.GetLength()});
    const double gap = std::max(
        {(a.off - b.off).GetLength(), (a.v1 - b.v1).GetLength(), (a.v2 - b.v2).GetLength(), (a.v3 - b.v3).GetLength()});
    return gap <= 1e-9 * size;
}

/// Whether `object` is `ancestor` or lies below it, which a lock does not follow: it would never come to rest.
bool IsAtOrBelow(const BaseObject* object, const BaseObject& ancestor) {
    while (object && object != &ancestor) object = object->GetUp();
    return object != nullptr;
}

}  // namespace

BaseTag* HairObject::GetLockTag() const {
    BaseTag* tag = GetBaseLinkLink<BaseTag>(Get()->GetDocument(), Get()->GetDataInstance()->GetBaseLink(LockTag));
    return tag && tag->GetObject() == Get() ? tag : nullptr;
}

BaseObject* HairObject::GetLockTarget() const {
    return GetBaseLinkLink<BaseObject>(Get()->GetDocument(), Get()->GetDataInstance()->GetBaseLink(LockTarget));
}

void HairObject::ForgetLockTarget() {
    SetNodeLink(Get(), LockTarget, nullptr);
    InvalidateStack(false);
}

Matrix HairObject::GetUngroundedMatrix() const {
    return GetObject()->GetMg() * GetGroundingMatrix();
}

BaseObject* HairObject::GetFollowedObject() const {
    BaseObject* target = GetLockTarget();
    return target && !IsAtOrBelow(target, *GetObject()) ? target : nullptr;
}

BaseObject* HairObject::GetHeldTarget() const {
    if (BaseObject* target = GetLockTarget()) return target;
    // A relock forgets the target until the next evaluation; the constraint still knows it.
    const BaseTag* tag = GetLockTag();
    return tag ? GetBaseLinkLink<BaseObject>(Get()->GetDocument(),
                                             tag->GetDataInstance()->GetBaseLink(ID_CA_CONSTRAINT_TAG_TARGET))
               : nullptr;
}

Matrix HairObject::GetKeyedPlace(const Matrix& place, int timeChanges, const std::optional<Matrix>& up) const {
    const BaseObject* op = GetObject();
    if (!op->GetDocument() || timeChanges == timeChanges_) return place;
    const KeyedParts& keyed = keyedParts_;
    const Matrix upNow = op->GetUpMg();
    const Matrix upThen = up.value_or(upNow);
    if (!keyed.position && !keyed.rotation && !keyed.scale && upThen == upNow) return place;
    Matrix ml = upThen.GetInverse() * place;
    if (keyed.rotation || keyed.scale) {
        // A mirrored matrix is taken to be mirrored along X, as the object's own parameters take it.
        const bool isMirrored = ml.GetDeterminant() < 0;
        Vector factors(ml.v1.GetLength(), ml.v2.GetLength(), ml.v3.GetLength());
        if (isMirrored) factors.x = -factors.x;
        Vector hpb = MatrixToHPB(isMirrored ? ml * MatrixScale(Vector(-1, 1, 1)) : ml);
        if (keyed.rotation) hpb = *keyed.rotation;
        if (keyed.scale) factors = *keyed.scale;
        ml = MatrixMove(ml.off) * HPBToMatrix(hpb) * MatrixScale(factors);
    }
    if (keyed.position) ml.off = *keyed.position;
    return upNow * ml;
}

void HairObject::SeeKeyedParts(bool isTimeChanged) {
    const BaseObject* op = GetObject();
    if (!isTimeChanged || !evaluatedParts_) return;
    // The animation pass has just set what is keyed, and nothing else has moved the hair object since the last
    // evaluation: what differs from where that evaluation left it is where the keys put it at this time.
    const auto seen = [](const Vector& now, const Vector& then) -> std::optional<Vector> {
        const double size = 1 + std::max(now.GetLength(), then.GetLength());
        if ((now - then).GetLength() <= 1e-9 * size) return std::nullopt;
        return now;
    };
    keyedParts_ = {seen(op->GetRelPos(), evaluatedParts_->position), seen(op->GetRelRot(), evaluatedParts_->rotation),
                   seen(op->GetRelScale(), evaluatedParts_->scale)};
}

void HairObject::KeepEvaluatedParts() {
    const BaseObject* op = GetObject();
    evaluatedParts_ = EvaluatedParts{op->GetRelPos(), op->GetRelRot(), op->GetRelScale()};
}

bool HairObject::IsHeldTargetDeletedBelow() const {
    const BaseContainer& data = *Get()->GetDataInstance();
    if (!data.Contains(HeldPlace) || data.Contains(HeldLeft) || !GetLockTag()) return false;
    const BaseLink* link = data.GetBaseLink(LockTarget);
    return link && link->GetIdentity() && !link->GetLink(Get()->GetDocument());
}

bool HairObject::HoldsLockBelow(const std::vector<const BaseObject*>& inputs) {
    const auto isBelow = [&](const BaseObject* object) { return object && IsAtOrBelow(object, *GetObject()); };
    const auto isTakenBelow = [&](const BaseObject* target) {
        return isBelow(target) && std::ranges::count(inputs, target) > 0;
    };
    BaseObject* held = GetHeldTarget();
    if (isTakenBelow(held)) {
        if (!GetLockTarget()) SetNodeLink(Get(), LockTarget, held);
        if (BaseObject* object = GetObjectToFollowAgain(inputs)) FollowAgain(*object);
        return true;
    }
    // Most hair objects take nothing below them: they need not look for what a lock gave up at every evaluation.
    if (std::ranges::none_of(inputs, isBelow)) return false;
    // The last operator with an input decides what the hair object follows.
    const BaseObject* last = inputs.empty() ? nullptr : inputs.back();
    BaseObject* released =
        GetBaseLinkLink<BaseObject>(Get()->GetDocument(), Get()->GetDataInstance()->GetBaseLink(ReleasedTarget));
    if (isTakenBelow(released)) {
        // The constraint holds the hair object where it left it; a hair object left free stands where its keys put
        // it at each frame.
        const Matrix left = GetNodeMatrix(Get(), ReleasedLeft);
        if (IsNear(GetObject()->GetMg(),
                   GetFollowedObject() ? left : GetKeyedPlace(left, releasedTimeChanges_, releasedUp_))) {
            TakeUpReleasedTarget(*released);
            return true;
        }
        // The artist has moved the hair object since, by hand or with the object that it followed meanwhile: taking
        // the target up as it was would undo that move. Where the last operator takes it, or another object below, the
        // hair object stays where it stands; otherwise it follows what that operator takes.
        SetNodeLink(Get(), ReleasedTarget, nullptr);
        if (isBelow(last)) {
            StayWhereItStands(*released, inputs);
            return true;
        }
        return false;
    }
    // An operator that had the hair object follow an object outside it now takes one below it instead, or the object
    // that it followed is deleted, which leaves the lock's constraint without a target: going back to where the hair
    // object would stand without the lock would carry that object off, and so would following an object outside that
    // an earlier operator takes. Where one does, the lock is kept as it is, still linked to the deleted object: it
    // holds the hair object where it stands, and an undo of the deletion has it follow that object again.
    const bool isHeldGone = !held && GetLockTag();
    if (isBelow(last) && isHeldGone && !std::ranges::all_of(inputs, isBelow)) return true;
    if (isBelow(last) && (isHeldGone || (held && !isBelow(held) && std::ranges::count(inputs, held) == 0))) {
        StayWhereItStands(*last, inputs, held);
        return true;
    }
    return false;
}

BaseObject* HairObject::GetObjectToFollowAgain(const std::vector<const BaseObject*>& inputs) const {
    const BaseContainer& data = *Get()->GetDataInstance();
    if (!data.Contains(HeldInsteadOf)) return nullptr;
    BaseObject* object = GetBaseLinkLink<BaseObject>(Get()->GetDocument(), data.GetBaseLink(HeldInsteadOf));
    if (!object || IsAtOrBelow(object, *GetObject())) return nullptr;
    // The last object outside that an operator takes decides what the hair object follows.
    const auto outside = std::ranges::find_if(inputs.rbegin(), inputs.rend(), [&](const BaseObject* input) {
        return input && !IsAtOrBelow(input, *GetObject());
    });
    return outside != inputs.rend() && *outside == object ? object : nullptr;
}

void HairObject::FollowAgain(BaseObject& object) {
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    // The object below is given up for the one that it stood in for, not by an edit of its own: what the lock keeps
    // for an undo of such an edit stays as it was.
    std::vector<std::pair<int, GeData>> released;
    for (const int id : {ReleasedTarget, ReleasedPlace, ReleasedGrounding, ReleasedLeft})
        if (data.Contains(id)) released.emplace_back(id, data.GetData(id));
    data.RemoveData(HeldInsteadOf);
    LockTransform(&object);
    SetNodeLink(op, LockTarget, &object);
    for (const int id : {ReleasedTarget, ReleasedPlace, ReleasedGrounding, ReleasedLeft}) data.RemoveData(id);
    for (auto& [id, value] : released) data.SetData(id, std::move(value));
}

void HairObject::StayWhereItStands(const BaseObject& below, const std::vector<const BaseObject*>& inputs,
                                   const BaseObject* previous) {
    // Only an object outside that an earlier operator takes would move the hair object: the lock holds the one below
    // against it, and keeps the object outside that it followed until then, should that object decide again.
    // Otherwise the lock is given up where the hair object stands, and a mesh taken out of it later is followed from
    // there as any other.
    if (std::ranges::any_of(inputs, [&](const BaseObject* input) { return !IsAtOrBelow(input, *GetObject()); })) {
        LockWhereItStands(below, previous && !IsAtOrBelow(previous, *GetObject()) ? previous : nullptr);
        return;
    }
    BaseObject* op = GetObject();
    if (BaseTag* tag = GetLockTag()) tag->Delete();
    SetNodeLink(op, LockTag, nullptr);
    SetNodeLink(op, LockTarget, nullptr);
    op->GetDataInstance()->RemoveData(HeldInsteadOf);
}

// The lock changes as the scene is evaluated, outside the artist's undo: when an operator that takes a target below
// the hair object is removed, switched off or linked to another object, the lock gives that target up, and an undo of
// the edit brings back only the operator. So the lock keeps what it gave up, and takes it up again as it was, the hair
// object where it stood and where it would stand without the lock, once an operator takes that target again.
void HairObject::RememberReleasedTarget(const BaseObject& previous) {
    BaseObject* op = GetObject();
    SetNodeLink(op, ReleasedTarget, &previous);
    SetNodeMatrix(op, ReleasedPlace, op->GetMg());
    SetNodeMatrix(op, ReleasedGrounding, GetGroundingMatrix());
    releasedTimeChanges_ = timeChanges_;
    releasedUp_ = op->GetUpMg();
}

void HairObject::RememberDeletedTarget() {
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    data.SetData(ReleasedTarget, GeData(*data.GetBaseLink(LockTarget)));
    SetNodeMatrix(op, ReleasedPlace, op->GetMg());
    SetNodeMatrix(op, ReleasedGrounding, GetGroundingMatrix());
    releasedTimeChanges_ = timeChanges_;
    releasedUp_ = op->GetUpMg();
}

void HairObject::TakeUpReleasedTarget(BaseObject& released) {
    BaseObject* op = GetObject();
    // Away from where it stood only while it followed an object outside it since; it carries the objects below it back.
    // A keyed hair object goes where its keys put it at this frame, which may not be that of the edit.
    if (GetFollowedObject())
        op->SetMg(GetKeyedPlace(GetNodeMatrix(op, ReleasedPlace), releasedTimeChanges_, releasedUp_));
    SetNodeMatrix(op, GroundingMatrix, GetNodeMatrix(op, ReleasedGrounding));
    SetNodeLink(op, ReleasedTarget, nullptr);
    LockWhereItStands(released);
}

void HairObject::LockWhereItStands(const BaseObject& target, const BaseObject* insteadOf) {
    BaseObject* op = GetObject();
    BaseTag* tag = GetLockTag();
    if (!tag) tag = op->MakeTag(Tconstraint);
    if (!tag) return;
    SetNodeLink(op, LockTag, tag);
    SetNodeLink(op, LockTarget, &target);
    if (insteadOf)
        SetNodeLink(op, HeldInsteadOf, insteadOf);
    else
        op->GetDataInstance()->RemoveData(HeldInsteadOf);
    Follow(*tag, target);
    EventAdd();
}

// The constraint does not follow a target below the hair object, which then stands where it is. Once the target comes
// out, the constraint puts the hair object on it in the same evaluation, before the hair object sees it: the lock takes
// the target up from where the hair object stood, as it takes up any other, and so keeps where the hair object would
// stand without it. An undo of the move puts the target back below, in its place relative to where the hair object
// stood; the hair object goes back there, with the target, and the lock holds it as before.
void HairObject::SettleHeldTarget() {
    // What the artist has recorded for the target until now is seen by this evaluation.
    struct SeenEdits {
        bool& isEdited;
        ~SeenEdits() { isEdited = false; }
    } seen{isHeldTargetEdited_};
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    if (!data.Contains(HeldPlace)) return;
    // A lock without a target keeps the place until the lock has seen that its target was deleted below.
    const BaseObject* target = GetHeldTarget();
    if (!target || !GetLockTag()) return;
    const bool isBelow = IsAtOrBelow(target, *op);
    const bool hasLeft = data.Contains(HeldLeft);
    if (!isBelow && !hasLeft) TakeUpHeldTarget(*target);
    if (isBelow && hasLeft) PutBackHeldTarget(*target);
}

void HairObject::TakeUpHeldTarget(const BaseObject& target) {
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    const Matrix place = data.GetMatrix(HeldPlace);
    // A target that went below where the hair object stood on it, and came out as it was, leaves all as it was.
    if (!IsNear(target.GetMg(), place)) {
        const Matrix ungrounded = place * GetGroundingMatrix();
        SetNodeMatrix(op, GroundingMatrix, GetMatrixDifference(target.GetMg(), ungrounded));
        op->SetMg(target.GetMg());
    }
    data.SetMatrix(HeldLeft, op->GetMg());
    // Each edit of the target that the artist can undo records an undo step for it, and the host tells the hair object.
    isHeldLeftWatched_ =
        op->GetDocument() && Get()->AddEventNotification(const_cast<BaseObject*>(&target), NOTIFY_EVENT::UNDO);
    heldLeftTimeChanges_ = timeChanges_;
    heldLeftUp_ = op->GetUpMg();
    // The target came out by an undo of the artist putting it back by hand, which records no step of its own: what the
    // lock kept for an undo of the move before is kept again.
    if (isHeldLeftWatched_ && !isHeldTargetEdited_ && !heldBeforePutBacks_.empty()) {
        const HeldBeforePutBack& before = heldBeforePutBacks_.back();
        data.SetMatrix(HeldPlace, before.place);
        data.SetMatrix(HeldLeft, before.left);
        isHeldLeftWatched_ = before.isWatched;
        heldLeftTimeChanges_ = before.timeChanges;
        heldLeftUp_ = before.up;
        heldBeforePutBacks_.pop_back();
    }
}

void HairObject::PutBackHeldTarget(const BaseObject& target) {
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    const Matrix place = data.GetMatrix(HeldPlace);
    const Matrix left = data.GetMatrix(HeldLeft);
    data.RemoveData(HeldLeft);
    // Only an undo of the move goes back: the artist putting the target back by hand makes a new edit, which leaves the
    // hair object where it stands, even where the target lies as the undo would put it. And only a hair object that
    // stands where the lock left it, and a target that lies where it lay relative to where the hair object stood, go
    // back: a target put below it afresh stays where it is put, and so does the hair object.
    const bool isWatched = std::exchange(isHeldLeftWatched_, false);
    const int timeChanges = std::exchange(heldLeftTimeChanges_, -1);
    const std::optional<Matrix> up = std::exchange(heldLeftUp_, std::nullopt);
    if (!isWatched) return;
    if (isHeldTargetEdited_) {
        // Kept for an undo of this put-back, as many as the undo holds steps at most.
        constexpr std::size_t MaximumKept = 100;
        if (heldBeforePutBacks_.size() == MaximumKept) heldBeforePutBacks_.erase(heldBeforePutBacks_.begin());
        heldBeforePutBacks_.push_back({place, left, isWatched, timeChanges, up});
        return;
    }
    const Matrix relative = GetMatrixDifference(op->GetMg(), target.GetMg());
    if (IsNear(op->GetMg(), place) || !IsNear(op->GetMg(), left) || !IsNear(place * relative, left)) return;
    // Where the hair object would stand without the lock is kept relative to where it stood, and a keyed one goes
    // where its keys put it at this frame, which may not be that of the move.
    const Matrix ungrounded = GetUngroundedMatrix();
    op->SetMg(GetKeyedPlace(place, timeChanges, up));
    SetNodeMatrix(op, GroundingMatrix, GetMatrixDifference(place, ungrounded));
}

void HairObject::KeepHeldPlace() {
    BaseObject* op = GetObject();
    BaseContainer& data = *op->GetDataInstance();
    const BaseObject* target = GetLockTag() ? GetHeldTarget() : nullptr;
    if (target && IsAtOrBelow(target, *op)) {
        // Written only when the hair object has moved, straight into its data: an evaluation that changes nothing
        // changes nothing here either.
        if (!data.Contains(HeldPlace) || data.GetMatrix(HeldPlace) != op->GetMg())
            data.SetMatrix(HeldPlace, op->GetMg());
        if (data.Contains(HeldLeft)) data.RemoveData(HeldLeft);
        return;
    }
    // Once out, the place is kept only for an undo that puts the target back.
    if (data.Contains(HeldPlace) && !(target && data.Contains(HeldLeft))) {
        data.RemoveData(HeldPlace);
        data.RemoveData(HeldLeft);
    }
}

Matrix HairObject::GetSettledMatrix() const {
    const BaseObject* followed = GetFollowedObject();
    return followed ? followed->GetMg() : GetObject()->GetMg();
}

Matrix HairObject::GetGroundingMatrix() const {
    return GetNodeMatrix(Get(), GroundingMatrix);
}

void HairObject::LockTransform(BaseObject* target) {
    BaseObject* op = GetObject();
    BaseTag* tag = GetLockTag();
    const Matrix ungrounded = GetUngroundedMatrix();
    const BaseObject* previous = GetHeldTarget();
    op->GetDataInstance()->RemoveData(HeldInsteadOf);
    // A target deleted while it lay below the hair object is given up as one that an operator no longer takes, so
    // that an undo of the deletion takes it up again as it was.
    const bool deleted = !previous && IsHeldTargetDeletedBelow();
    const bool releases = (previous && previous != target && IsAtOrBelow(previous, *op)) || deleted;
    if (deleted)
        RememberDeletedTarget();
    else if (releases)
        RememberReleasedTarget(*previous);

    if (!target) {
        // An object that went below the hair object goes with it: the hair object stays where it stands, and so does
        // that object.
        if (!deleted && (!previous || !IsAtOrBelow(previous, *op))) op->SetMg(ungrounded);
        SetNodeMatrix(op, GroundingMatrix, {});
        if (tag) tag->Delete();
        SetNodeLink(op, LockTag, nullptr);
        if (releases) SetNodeMatrix(op, ReleasedLeft, op->GetMg());
        return;
    }

    if (!tag) tag = op->MakeTag(Tconstraint);
    if (!tag) return;
    SetNodeLink(op, LockTag, tag);
    // Moving the hair object onto an object below it would carry that object off as well: the hair object stands
    // where it is until that object leaves it, and only then takes its place.
    if (!IsAtOrBelow(target, *op)) {
        SetNodeMatrix(op, GroundingMatrix, GetMatrixDifference(target->GetMg(), ungrounded));
        op->SetMg(target->GetMg());
    }
    if (releases) SetNodeMatrix(op, ReleasedLeft, op->GetMg());
    Follow(*tag, *target);
    EventAdd();
}

void HairObject::ResetTransform(BaseObject* op) const {
    op->SetMl({});
    if (BaseTag* tag = GetLockTag()) {
        SetNodeSubVector(tag, ID_CA_CONSTRAINT_TAG_OFFSET, ID_CA_CONSTRAINT_OFFSET_P, {});
        SetNodeSubVector(tag, ID_CA_CONSTRAINT_TAG_OFFSET, ID_CA_CONSTRAINT_OFFSET_S, Vector(1));
        SetNodeSubVector(tag, ID_CA_CONSTRAINT_TAG_OFFSET, ID_CA_CONSTRAINT_OFFSET_R, {});
    }
}

void HairObject::CatchUpWithLockTarget(BaseObject& op, int depth) const {
    BaseObject* target = GetLockTarget();
    // A chain of locks that comes back to itself has no end to start from.
    constexpr int MaximumChain = 64;
    if (!target || !GetLockTag() || depth > MaximumChain || IsAtOrBelow(target, op)) return;
    if (const HairObject* followed = target->GetNodeData<HairObject>(); followed && followed != this)
        followed->CatchUpWithLockTarget(*target, depth + 1);
    // What the lock sets, with the offset that a move of either object resets.
    const Matrix ml = op.GetUpMg().GetInverse() * target->GetMg();
    if (ml != op.GetMl()) op.SetMl(ml);
}

void HairObject::CopyTagsTo(BaseObject* target, std::initializer_list<int> excludedTypes) const {
    CopyTagsTo(target, [&](const BaseTag& tag) { return std::ranges::count(excludedTypes, tag.GetType()) > 0; });
}

void HairObject::CopyTagsTo(BaseObject* target, const std::function<bool(const BaseTag&)>& isExcluded) const {
    if (!target || target == Get()) return;
    const BaseTag* lockTag = GetLockTag();
    for (const BaseTag* tag = GetObject()->GetLastTag(); tag; tag = tag->GetPred())
        if (tag != lockTag && !isExcluded(*tag)) target->InsertTag(tag->GetClone());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
