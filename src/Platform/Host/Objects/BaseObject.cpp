/*
 * Implements an object's placement, visibility, tags, evaluated results and storage. The local
 * matrix is kept beside the turn and the scale that belong to it, and the setters change all three
 * through Place, which also passes a move down to the children. World matrices are not stored but
 * multiplied up the chain of space owners. The getters of caches and of the contour call CatchUp
 * before they return what evaluation left.
 */
#include "Platform/Host/Objects/BaseObject.h"

#include <utility>

#include "Platform/Host/Documents/Evaluation.h"
#include "Platform/Host/Nodes/VariableTag.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/ObjectData.h"

namespace {

// The right factor acts first: a point is scaled, then turned, then moved.
Matrix Compose(const Vector& position, const Vector& hpb, const Vector& scale) {
    return MatrixMove(position) * HPBToMatrix(hpb) * MatrixScale(scale);
}

/// A mirrored matrix is taken to be mirrored along X.
Vector GetScaleOf(const Matrix& m) {
    // Lengths alone lose the mirroring, so X carries its sign. The axes (2,0,0), (0,-3,0), (0,0,1)
    // give the scale (-2,3,1), and GetTurnOf puts the rest into the turn.
    return {m.GetDeterminant() < 0 ? -m.v1.GetLength() : m.v1.GetLength(), m.v2.GetLength(), m.v3.GetLength()};
}

Vector GetTurnOf(const Matrix& m) {
    // Three angles cannot express a mirroring, so it is taken out along X first, in step with
    // GetScaleOf.
    return MatrixToHPB(m.GetDeterminant() < 0 ? m * MatrixScale({-1, 1, 1}) : m);
}

/// The object in whose space this one lies: its parent, or the object that it is a cache of.
BaseObject* GetSpaceOwner(const BaseObject& object) {
    BaseList2D* owner = object.GetMain();
    return owner && owner->IsInstanceOf(Obase) ? static_cast<BaseObject*>(owner) : nullptr;
}

}  // namespace

BaseObject::BaseObject() : tags_(*this, Tbase) {}

BaseObject::~BaseObject() {
    // Runs while the members of this class still exist; in the base destructor they would be gone.
    FreeNodeData();
}

void BaseObject::SetMl(const Matrix& matrix) {
    // An equal matrix must not replace the turn and scale that were set with values computed from
    // it.
    if (matrix != ml_) Place(matrix, GetTurnOf(matrix), GetScaleOf(matrix));
}

void BaseObject::Place(const Matrix& matrix, const Vector& hpb, const Vector& scale) {
    // Stored even if the matrix stays the same: at scale 0 every turn gives the same matrix, yet
    // the new turn must read back.
    relRot_ = hpb;
    relScale_ = scale;
    if (matrix == ml_) return;
    ml_ = matrix;
    MarkMoved();
}

void BaseObject::MarkMoved() {
    SetDirty(DIRTYFLAGS::MATRIX);
    for (BaseObject& child : Children()) child.MarkMoved();
}

Matrix BaseObject::GetUpMg() const {
    const BaseObject* owner = GetSpaceOwner(*this);
    return owner ? owner->GetMg() : Matrix();
}

Matrix BaseObject::GetMg() const {
    return GetUpMg() * ml_;
}

void BaseObject::SetMg(const Matrix& matrix) {
    // Solves GetMg for the local matrix: under a parent moved by (10,0,0), the world position
    // (15,0,0) becomes (5,0,0).
    SetMl(GetUpMg().GetInverse() * matrix);
}

void BaseObject::SetRelPos(const Vector& position) {
    Place({position, ml_.v1, ml_.v2, ml_.v3}, relRot_, relScale_);
}

void BaseObject::SetRelScale(const Vector& scale) {
    // Setting the present scale again leaves the matrix alone; composing it anew would drop a
    // shear that SetMl brought in.
    if (scale != relScale_) Place(Compose(ml_.off, relRot_, scale), relRot_, scale);
}

void BaseObject::SetRelRot(const Vector& hpb) {
    if (hpb != relRot_) Place(Compose(ml_.off, hpb, relScale_), hpb, relScale_);
}

void BaseObject::GetDimension(Vector& center, Vector& radius) {
    center = radius = {};
    if (ObjectData* data = GetNodeData<ObjectData>()) data->GetDimension(this, &center, &radius);
}

void BaseObject::SetDeformMode(bool isEnabled) {
    if (std::exchange(isEnabled_, isEnabled) != isEnabled) SetDirty(DIRTYFLAGS::DATA);
}

bool BaseObject::IsVisible(bool inRender) const {
    // One walk up the owners settles two questions. The nearest mode other than MODE_UNDEF wins:
    // undefined, off, on, read upwards, gives off. A hidden or consumed object ends the walk at
    // once if it is this object or one whose cache lies on the path.
    int mode = MODE_UNDEF;
    bool standsForThis = true;
    for (const BaseObject* object = this; object; object = GetSpaceOwner(*object)) {
        const bool isHidden = object->GetBit(BIT_CONTROLOBJECT) || (!inRender && object->GetNBit(NBIT::EHIDE));
        if (standsForThis && isHidden) return false;
        if (mode == MODE_UNDEF) mode = inRender ? object->renderMode_ : object->editorMode_;
        // Hiding passes from an object to its caches, but not to its children.
        standsForThis = !object->GetList();
    }
    // MODE_UNDEF all the way up counts as visible.
    return mode != MODE_OFF;
}

void BaseObject::Touch() {
    SetBit(BIT_CONTROLOBJECT);
    // Caches are not reached here; IsVisible carries the bit over to them.
    for (BaseObject& child : Children()) child.Touch();
}

BaseTag* BaseObject::GetTag(int type, int nr) const {
    for (BaseTag& tag : Tags())
        if (tag.GetType() == type && nr-- == 0) return &tag;
    return nullptr;
}

BaseTag* BaseObject::MakeTag(int type, BaseTag* pred) {
    BaseTag* tag = InsertTag(BaseTag::Alloc(type), pred);
    VariableTag* variableTag = tag ? tag->As<VariableTag>() : nullptr;
    if (!variableTag) return tag;
    // On an object without points, or without polygons for the other domain, the tag keeps the
    // size it was made with.
    if (variableTag->GetDomain() == VariableTag::Domain::Points) {
        if (const auto* points = As<PointObject>()) variableTag->Resize(points->GetPointCount());
    } else if (const auto* mesh = As<PolygonObject>()) {
        variableTag->Resize(mesh->GetPolygonCount());
    }
    return tag;
}

VariableTag* BaseObject::MakeVariableTag(int type, int count, BaseTag* pred) {
    return InsertTag(VariableTag::Alloc(type, count), pred);
}

void BaseObject::KillTag(int type, int nr) {
    if (BaseTag* tag = GetTag(type, nr)) tag->Delete();
}

bool BaseObject::SetPhong(bool on, bool angleLimit, double angle) {
    if (!on) {
        KillTag(Tphong);
        return true;
    }
    BaseTag* tag = GetTag(Tphong);
    if (!tag) tag = MakeTag(Tphong);
    return tag && tag->SetParameter(PHONGTAG_PHONG_ANGLELIMIT, angleLimit) &&
           tag->SetParameter(PHONGTAG_PHONG_ANGLE, angle);
}

void BaseObject::CatchUp() const {
    Host::Evaluation::CatchUp(const_cast<BaseObject&>(*this));
}

BaseObject* BaseObject::GetCache(const HierarchyHelp*) const {
    CatchUp();
    return cache_.get();
}

BaseObject* BaseObject::GetDeformCache() const {
    CatchUp();
    return deformCache_.get();
}

BaseObject* BaseObject::GetCacheParent() const {
    // Climbs to the topmost parent first, since within a cache only its root is held directly by
    // the object it was made for.
    if (const BaseObject* parent = GetUp()) return parent->GetCacheParent();
    return GetSpaceOwner(*this);
}

SplineObject* BaseObject::GetRealSpline() {
    CatchUp();
    // The cast is unchecked, so whatever fills `contour_` must put a spline there.
    return static_cast<SplineObject*>(contour_.get());
}

bool BaseObject::IsDirty(DIRTYFLAGS flags) const {
    // With 7 as the highest count seen, a count of 8 is dirty and 7 is not.
    return GetDirty(flags) > seenDirty_;
}

void BaseObject::NewDependenceList() {
    // Must precede the AddDependence calls of an evaluation, and CompareDependenceList must follow
    // them, or the comparison meets an incomplete list.
    previousDependences_ = std::exchange(dependences_, {});
}

void BaseObject::AddDependence(const BaseObject* object, DIRTYFLAGS flags) {
    // Keeping the id instead of a pointer lets an entry outlive its object. A null object adds no
    // entry.
    if (object) dependences_.emplace_back(object->GetGUID(), object->GetDirty(flags));
}

void BaseObject::CopyContents(BaseList2D& destination) const {
    auto& object = static_cast<BaseObject&>(destination);
    // Place, unlike plain assignment, marks the destination and its children as moved if the
    // matrix differs.
    object.Place(ml_, relRot_, relScale_);
    object.editorMode_ = editorMode_;
    object.renderMode_ = renderMode_;
    object.isEnabled_ = isEnabled_;
    object.InvalidateCache();
}

bool BaseObject::WriteContents(HyperFile& file) const {
    // The turn and the scale come last, behind the fields that files of the first version hold
    // too.
    return file.WriteMatrix(ml_) && file.WriteInt32(editorMode_) && file.WriteInt32(renderMode_) &&
           file.WriteBool(isEnabled_) && file.WriteVector(relRot_) && file.WriteVector(relScale_);
}

bool BaseObject::ReadContents(HyperFile& file) {
    if (!file.ReadMatrix(ml_) || !file.ReadInt32(editorMode_) || !file.ReadInt32(renderMode_) ||
        !file.ReadBool(isEnabled_))
        return false;
    // Files of the first version keep the matrix alone.
    if (file.GetVersion() < HyperFile::PlacementVersion) {
        relRot_ = GetTurnOf(ml_);
        relScale_ = GetScaleOf(ml_);
        return true;
    }
    return file.ReadVector(relRot_) && file.ReadVector(relScale_);
}

bool BaseObject::GetOwnParameter(int id, GeData& value) const {
    switch (id) {
        case ID_BASEOBJECT_VISIBILITY_EDITOR: value = editorMode_; return true;
        case ID_BASEOBJECT_VISIBILITY_RENDER: value = renderMode_; return true;
        case ID_BASEOBJECT_REL_POSITION: value = GetRelPos(); return true;
        case ID_BASEOBJECT_REL_ROTATION: value = GetRelRot(); return true;
        case ID_BASEOBJECT_REL_SCALE: value = GetRelScale(); return true;
        case ID_BASEOBJECT_GENERATOR_FLAG: value = isEnabled_; return true;
        default: return BaseList2D::GetOwnParameter(id, value);
    }
}

bool BaseObject::SetOwnParameter(int id, const GeData& value) {
    // Going through the setters gives a parameter the same effects as a direct call, such as
    // keeping matrix, turn and scale in step.
    switch (id) {
        case ID_BASEOBJECT_VISIBILITY_EDITOR: SetEditorMode(value.GetInt32()); return true;
        case ID_BASEOBJECT_VISIBILITY_RENDER: SetRenderMode(value.GetInt32()); return true;
        case ID_BASEOBJECT_REL_POSITION: SetRelPos(value.GetVector()); return true;
        case ID_BASEOBJECT_REL_ROTATION: SetRelRot(value.GetVector()); return true;
        case ID_BASEOBJECT_REL_SCALE: SetRelScale(value.GetVector()); return true;
        case ID_BASEOBJECT_GENERATOR_FLAG: SetDeformMode(value.GetBool()); return true;
        default: return BaseList2D::SetOwnParameter(id, value);
    }
}
