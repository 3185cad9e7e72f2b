#pragma once

#include "Platform/Host/Nodes/BaseTag.h"

class HierarchyHelp;

namespace Host {
class Evaluation;
}

// Registration flags of objects.
inline constexpr int OBJECT_MODIFIER = 1;
inline constexpr int OBJECT_GENERATOR = 4;
inline constexpr int OBJECT_ISSPLINE = 128;
inline constexpr int OBJECT_CALL_ADDEXECUTION = 0x8000;

// Parameters of every object.
inline constexpr int ID_BASEOBJECT_VISIBILITY_EDITOR = 901;
inline constexpr int ID_BASEOBJECT_VISIBILITY_RENDER = 902;
inline constexpr int ID_BASEOBJECT_REL_POSITION = 903;
inline constexpr int ID_BASEOBJECT_REL_ROTATION = 904;
inline constexpr int ID_BASEOBJECT_REL_SCALE = 905;
inline constexpr int ID_BASEOBJECT_GENERATOR_FLAG = 1000999;

// Visibility modes; `MODE_UNDEF` follows the parent.
inline constexpr int MODE_ON = 0;
inline constexpr int MODE_OFF = 1;
inline constexpr int MODE_UNDEF = 2;

// Parameters of a phong tag.
inline constexpr int PHONGTAG_PHONG_ANGLELIMIT = 1001;
inline constexpr int PHONGTAG_PHONG_ANGLE = 1002;

/// A node of the scene's hierarchy: it has a matrix, carries tags, and holds what evaluating it gave.
class BaseObject : public TypedNode<BaseObject, Obase> {
public:
    BaseObject();
    ~BaseObject() override;

    // Placement

    /// The matrix relative to the parent.
    const Matrix& GetMl() const { return ml_; }
    void SetMl(const Matrix& matrix);
    /// The matrix in the world. A cache lies in the space of the object that it came from.
    Matrix GetMg() const;
    void SetMg(const Matrix& matrix);
    /// The world matrix of the space that `GetMl` is relative to.
    Matrix GetUpMg() const;

    Vector GetRelPos() const { return ml_.off; }
    /// The scale and the turn read back as they were set. Those of a matrix that was set are taken from it.
    Vector GetRelScale() const { return relScale_; }
    /// Heading, pitch and bank.
    Vector GetRelRot() const { return relRot_; }
    void SetRelPos(const Vector& position);
    void SetRelScale(const Vector& scale);
    void SetRelRot(const Vector& hpb);

    /// The centre and the half extents of the bounding box, in the object's space.
    virtual void GetDimension(Vector& center, Vector& radius);

    // Switches

    int GetEditorMode() const { return editorMode_; }
    int GetRenderMode() const { return renderMode_; }
    /// Whether a generator or modifier is switched on.
    bool GetDeformMode() const { return isEnabled_; }
    void SetEditorMode(int mode) { editorMode_ = mode; }
    void SetRenderMode(int mode) { renderMode_ = mode; }
    void SetDeformMode(bool isEnabled);

    /// Whether the object shows, given its own and its ancestors' modes and whether something hides or consumes it.
    bool IsVisible(bool inRender) const;
    /// Marks the object and those below it as consumed by a generator, until the next evaluation.
    void Touch();

    // Tags

    BaseTag* GetFirstTag() const { return static_cast<BaseTag*>(tags_.GetFirst()); }
    BaseTag* GetLastTag() const { return static_cast<BaseTag*>(tags_.GetLast()); }
    NodeRange<BaseTag> Tags() const { return NodeRange<BaseTag>(GetFirstTag()); }
    /// The tag of a type with the index `nr` among those of that type.
    BaseTag* GetTag(int type, int nr = 0) const;

    /// Inserts a tag after `pred`, or first.
    template <class Tag>
    Tag* InsertTag(std::unique_ptr<Tag> tag, BaseTag* pred = nullptr) {
        return tags_.Insert(std::move(tag), pred);
    }
    /// Makes and inserts a tag; null for an unknown type. A variable tag is sized to the object.
    BaseTag* MakeTag(int type, BaseTag* pred = nullptr);
    VariableTag* MakeVariableTag(int type, int count, BaseTag* pred = nullptr);
    void KillTag(int type, int nr = 0);
    /// Makes and sets up the phong tag, or removes it. The angle is in radians.
    bool SetPhong(bool on, bool angleLimit, double angle);

    // Evaluation. During a pass, asking for an object's results or dirty counts evaluates it first.

    /// What a generator made, or the line object of a spline.
    BaseObject* GetCache(const HierarchyHelp* help = nullptr) const;
    /// The copy of a point object that modifiers have changed.
    BaseObject* GetDeformCache() const;
    /// The object whose cache or deform cache this is.
    BaseObject* GetCacheParent() const;
    /// The spline that the object stands for: itself, or the contour that it generated.
    virtual SplineObject* GetRealSpline();

    /// Whether one of the aspects has changed since the object's turn in the previous evaluation.
    bool IsDirty(DIRTYFLAGS flags) const;
    /// Whether the cache must be built whatever else holds: there is none yet, or the host has discarded it.
    bool CheckCache(const HierarchyHelp*) const { return !isCacheValid_; }
    /// Makes the next evaluation build the cache afresh.
    void InvalidateCache() { isCacheValid_ = false; }

    /// A generator lists what it is built from anew in each evaluation, then compares with its previous list.
    void NewDependenceList();
    void AddDependence(const BaseObject* object, DIRTYFLAGS flags);
    /// True when the same objects were listed, and none has changed.
    bool CompareDependenceList() const { return dependences_ == previousDependences_; }

protected:
    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override;
    bool ReadContents(HyperFile& file) override;
    bool GetOwnParameter(int id, GeData& value) const override;
    bool SetOwnParameter(int id, const GeData& value) override;
    void CatchUp() const override;

private:
    friend class Host::Evaluation;

    /// A node, by its unique id, and its dirty count.
    using Dependence = std::pair<std::uint64_t, unsigned>;

    /// The matrix changed, and with it those of the objects below.
    void MarkMoved();
    /// Sets the matrix together with the turn and the scale that it was made of.
    void Place(const Matrix& matrix, const Vector& hpb, const Vector& scale);

    Matrix ml_;
    /// A turn and a scale that went through a matrix do not come back the same to the last bit, so the object keeps
    /// them as they were given, and a key that sets them again changes nothing.
    Vector relRot_;
    Vector relScale_ = Vector(1);
    int editorMode_ = MODE_UNDEF;
    int renderMode_ = MODE_UNDEF;
    bool isEnabled_ = true;
    NodeList tags_;

    std::unique_ptr<BaseObject> cache_;
    std::unique_ptr<BaseObject> deformCache_;
    std::unique_ptr<BaseObject> contour_;
    bool isCacheValid_ = false;
    /// The highest dirty count that the previous evaluation took into account.
    unsigned seenDirty_ = 0;
    std::vector<Dependence> dependences_;
    std::vector<Dependence> previousDependences_;
    /// The object and its modifiers, as they were after the last deformation.
    std::vector<Dependence> deformInputs_;
};
