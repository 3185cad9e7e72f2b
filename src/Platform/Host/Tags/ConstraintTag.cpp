/*
 * Computes a local matrix for the tagged object from its target, choosing the source of position,
 * rotation and scale separately. Each source is either the object's own matrix or the target's
 * with the offset applied; the parts are then joined into one matrix.
 */
#include "Platform/Host/Tags/ConstraintTag.h"

#include "Platform/Host/Objects/BaseObject.h"

namespace Host {
namespace {

/// Negative in z for a mirroring matrix, so that what is left is a rotation.
Vector GetScale(const Matrix& m) {
    return {m.v1.GetLength(), m.v2.GetLength(), std::copysign(m.v3.GetLength(), m.GetDeterminant())};
}

// The z axis is flipped for a mirroring matrix, matching the negative z of `GetScale`; multiplied
// together, the two restore the mirroring.
Matrix GetAxisDirections(const Matrix& m) {
    return {
        {}, m.v1.GetNormalized(), m.v2.GetNormalized(), m.v3.GetNormalized() * std::copysign(1, m.GetDeterminant())};
}

Matrix GetOffset(const BaseContainer& data) {
    const BaseContainer offset = data.GetContainer(ID_CA_CONSTRAINT_TAG_OFFSET);
    // The rightmost factor acts first: scale, then rotation, then move.
    return MatrixMove(offset.GetVector(ID_CA_CONSTRAINT_OFFSET_P)) *
           HPBToMatrix(offset.GetVector(ID_CA_CONSTRAINT_OFFSET_R)) *
           MatrixScale(offset.GetVector(ID_CA_CONSTRAINT_OFFSET_S, Vector(1)));
}

// Counts the object itself as well, so a tag that targets its own object does nothing.
bool IsAtOrBelow(const BaseObject* object, const BaseObject& ancestor) {
    while (object && object != &ancestor) object = object->GetUp();
    return object != nullptr;
}

}  // namespace

bool ConstraintTag::Init(GeListNode* node) {
    BaseContainer& offset = node->GetDataInstance()->GetOrMakeContainer(ID_CA_CONSTRAINT_TAG_OFFSET);
    offset.SetVector(ID_CA_CONSTRAINT_OFFSET_P, {});
    offset.SetVector(ID_CA_CONSTRAINT_OFFSET_S, Vector(1));
    offset.SetVector(ID_CA_CONSTRAINT_OFFSET_R, {});
    return true;
}

EXECUTIONRESULT ConstraintTag::Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread*, int,
                                       EXECUTIONFLAGS) {
    const BaseContainer& data = *tag->GetDataInstance();
    const auto* target = static_cast<const BaseObject*>(data.GetLink(ID_CA_CONSTRAINT_TAG_TARGET, doc, Obase));
    // An object that followed its own descendant would never come to rest.
    if (!data.GetBool(ID_CA_CONSTRAINT_TAG_PSR) || !target || IsAtOrBelow(target, *op)) return EXECUTIONRESULT::OK;

    const Matrix offset = GetOffset(data);
    const auto getSourceMl = [&](int followId, int localId) {
        if (!data.GetBool(followId)) return op->GetMl();
        // The world case expresses the target in the space of the object's parent: with unrotated,
        // unscaled axes, a parent at x = 10 and a target at x = 15 give a local x of 5.
        return (data.GetBool(localId) ? target->GetMl() : op->GetUpMg().GetInverse() * target->GetMg()) * offset;
    };
    const Matrix rotation = getSourceMl(ID_CA_CONSTRAINT_TAG_FOLLOW_R, ID_CA_CONSTRAINT_TAG_LOCAL_R);
    const Matrix scale = getSourceMl(ID_CA_CONSTRAINT_TAG_FOLLOW_S, ID_CA_CONSTRAINT_TAG_LOCAL_S);
    // Equal sources are taken whole, which avoids rounding and keeps any shear that splitting into
    // directions and lengths would lose.
    Matrix ml = rotation == scale ? rotation : GetAxisDirections(rotation) * MatrixScale(GetScale(scale));
    // Set last, as neither branch above yields the position wanted here.
    ml.off = getSourceMl(ID_CA_CONSTRAINT_TAG_FOLLOW_P, ID_CA_CONSTRAINT_TAG_LOCAL_P).off;
    if (ml != op->GetMl()) op->SetMl(ml);
    return EXECUTIONRESULT::OK;
}

}  // namespace Host
