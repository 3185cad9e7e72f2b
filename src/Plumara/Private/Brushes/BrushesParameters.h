#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Plumara/Private/Brushes/ModifierButtons.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {
class IGuidesEditor;
class IView3d;
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara::Brushes {

class Base;
class IBrush;

/// A cursor of the host, as its cursor provider hands it out; the brushes only pass it on.
using CursorHandle = const void*;

/// What a guide-editing tool sets up the brushes with, and the brush that it drags.
///
/// The tool keeps one for the whole session, refreshes it from the edited operator before each hover, press and drag,
/// and writes the cursor into it before every brush call. The brushes keep a reference to it and read it on each call.
/// The editor, the view, the curves, the mesh and the cursor provider are the tool's and must outlive every call.
class Parameters {
public:
    /// The brush that `SetType` makes. The numbers are stored with the edited operator.
    enum PlumaraEditGuidesBrushType : std::int32_t {
        Select = 0,
        Move = 1,
        Rotate = 2,
        Scale = 3,
        Cut = 4,
        GrowShrink = 5,
        Paint = 6,
        Grab = 7,
        Smooth = 8,
        Revert = 9,
        Pull = 10,
        UserDefined = 11,
        NoBrush = 12,
    };

    enum PlumaraEditGuidesBrushShape : std::int32_t {
        Circle = 0,
        Square = 1,
        /// A stroke from the press to the present cursor, applied at the release.
        Line = 2,
    };

    /// The coordinate that the mirror negates.
    enum Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    Parameters();
    ~Parameters();
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    /// The cursor in view pixels: the centre of a screen brush.
    Vector2f CursorPosition;
    /// How many channel components the paint brush writes, and what it writes into each.
    std::int32_t PaintComponentCount = 1;
    float PaintValue[3] = {1, 1, 1};
    /// The paint brush adds to the channel instead of blending towards the value.
    bool PaintAdditive = false;
    bool GrowShrinkAbsoluteDrag = false;
    bool GrowShrinkWholeStrand = false;
    /// The smoothing of turned segments does not follow the vertex weights.
    bool UniformTransformSmoothing = false;
    /// How much a turned segment keeps of the turn of the one before it.
    float TransformSmoothing = 0.2f;
    /// The brush plane lies at its distance from the origin, whichever side; and drags are taken as they come.
    bool AbsoluteBrushPlaneOffset = false;
    ModifierButtons SelectAddButtons = Control;
    ModifierButtons SelectRemoveButtons = Alternate;
    /// Draws rings of the falloff in place of the outline.
    bool PreviewFalloff = false;
    /// Weights grow from root to tip.
    bool AttenuateAlongStrand = true;
    /// Leaves out strands that face away from the view or the brush.
    bool AffectFacingStrandsOnly = false;
    /// Swaps the meanings of held Control, so that the brush lies on the surface unless it is held.
    bool SurfaceBrushByDefault = false;
    /// The strength follows the pen pressure.
    bool UsePenPressure = true;
    /// The editor whose guides the brushes change. Borrowed.
    IGuidesEditor* GuidesEditor = nullptr;
    /// The reflection stays in world space instead of following the guides object.
    bool MirrorTransformInWorldSpace = false;
    Xform3f MirrorPlaneTransform = Xform3f::Identity();
    /// The distribution mesh that a surface brush lies on. Borrowed, and may be null.
    const IPolygonMeshSA* SurfaceMesh = nullptr;
    /// Where `SurfaceMesh` stands in the guides' object space: the identity where it stands in it.
    Xform3f SurfaceMeshToObject = Xform3f::Identity();
    /// Asked by the brushes for their cursor. Borrowed, and may be null.
    const std::function<CursorHandle(int)>* CursorProvider = nullptr;

    void SetPreserveStrandLength(bool preserve) { preserveStrandLength_ = preserve; }
    bool GetPreserveStrandLength() const { return preserveStrandLength_; }
    /// Without it, only a strand's total length is kept.
    void SetPreserveSegmentLength(bool preserve) { preserveSegmentLength_ = preserve; }
    bool GetPreserveSegmentLength() const { return preserveSegmentLength_; }
    void SetOptimizeStrandGeometry(bool optimize) { optimizeStrandGeometry_ = optimize; }
    bool GetOptimizeStrandGeometry() const { return optimizeStrandGeometry_; }
    /// Spaces the points of edited strands evenly.
    void SetResampleStrands(bool resample) { resampleStrands_ = resample; }
    bool GetResampleStrands() const { return resampleStrands_; }
    void SetAffectSelectedOnly(bool selectedOnly) { affectSelectedOnly_ = selectedOnly; }
    bool GetAffectSelectedOnly() const { return affectSelectedOnly_; }
    /// The screen pick looks at the roots alone.
    void SetAffectByRootsOnly(bool rootsOnly) { affectByRootsOnly_ = rootsOnly; }
    bool GetAffectByRootsOnly() const { return affectByRootsOnly_; }

    /// The current brush; null when there is none.
    Base* GetBrush() const { return brush_.get(); }
    /// Makes the brush of a new type, and only then deletes the old one. A type past `UserDefined` is stored and
    /// keeps the present brush.
    void SetType(PlumaraEditGuidesBrushType type);
    PlumaraEditGuidesBrushType GetType() const { return type_; }
    void FreeBrush();
    /// The name of the current brush, empty when there is none.
    std::wstring GetCurrentBrushString() const;

    void SetShape(PlumaraEditGuidesBrushShape shape) { shape_ = shape; }
    PlumaraEditGuidesBrushShape GetShape() const { return shape_; }

    /// In pixels; the height is half that of the square. The current brush resizes its outline at once.
    void SetSize(float radius, float height);
    float GetBrushRadius() const { return radius_; }
    float GetBrushHeight() const { return height_; }

    /// The bounds of the grow/shrink brush.
    void SetMaxLimiter(float limit) { maxLimiter_ = limit; }
    float GetMaxLimiter() const { return maxLimiter_; }
    void SetMinLimiter(float limit) { minLimiter_ = limit; }
    float GetMinLimiter() const { return minLimiter_; }

    void SetStrength(float strength) { strength_ = strength; }
    /// With `withPressure` and `UsePenPressure`, times the pen pressure.
    float GetStrength(bool withPressure) const {
        return withPressure && UsePenPressure ? strength_ * pressure_ : strength_;
    }
    void SetPressure(float pressure) { pressure_ = pressure; }
    float GetPressure() const { return pressure_; }

    /// Throws `std::logic_error` when the tool has set no view.
    const IView3d& Get3dView() const;
    void Set3dView(const IView3d* view) { view3d_ = view; }

    /// The falloff over the distance from the brush centre, from 0 there to 1 at the rim. Borrowed, may be null.
    void SetBrushStrengthAttenuationDiagram(const RampFunction* curve) { brushStrengthAttenuation_ = curve; }
    const RampFunction* GetBrushStrengthAttenuationDiagram() const { return brushStrengthAttenuation_; }
    /// The falloff along a strand, from 0 at the root to 1 at the tip. Borrowed, may be null.
    void SetStrandStrengthAttenuationDiagram(const RampFunction* curve) { strandStrengthAttenuation_ = curve; }
    const RampFunction* GetStrandStrengthAttenuationDiagram() const { return strandStrengthAttenuation_; }

    /// Every brush also edits the mirrored strands.
    void SetMirroringBrushChanges(bool mirror) { mirroringBrushChanges_ = mirror; }
    bool IsMirroringBrushChanges() const { return mirroringBrushChanges_; }
    /// The reflection in an axis plane of the guides object. Another value records an assertion and changes nothing.
    void SetBrushMirrorAxis(Axis axis);
    void SetBrushMirrorPlaneObjectTransform(const Xform3f& transform) { MirrorPlaneTransform = transform; }
    /// The reflection in world space: as stored, or moved from the guides object's space into the world.
    Xform3f GetBrushMirrorPlaneObjectTransform() const;

    /// The brushes take the editor's vertex weights as they are instead of computing their own.
    void SetRespectVertexWeights(bool respect) { respectVertexWeights_ = respect; }
    bool GetRespectVertexWeights() const { return respectVertexWeights_; }

    /// The script brush that the user-defined brush hands its strokes to. Shared with whoever supplied it.
    void SetUserBrush(std::shared_ptr<IBrush> brush) { userBrush_ = std::move(brush); }
    const std::shared_ptr<IBrush>& GetUserBrush() const { return userBrush_; }

    // The settings of the elastic brushes, which deform by a Kelvinlet field.

    void SetUseElasticBrush(bool use) { useElasticBrush_ = use; }
    bool GetUseElasticBrush() const { return useElasticBrush_; }
    void SetUseRK4Integration(bool use) { useRK4Integration_ = use; }
    bool GetUseRK4Integration() const { return useRK4Integration_; }
    void SetPoissonRatio(float ratio) { poissonRatio_ = ratio; }
    float GetPoissonRatio() const { return poissonRatio_; }
    void SetUseMultiscale(bool use) { useMultiscale_ = use; }
    bool GetUseMultiscale() const { return useMultiscale_; }
    /// The load's centre follows the cursor. It also lets the user brush pick strands anew at each step.
    void SetIsCenterMoving(bool moving) { isCenterMoving_ = moving; }
    bool GetIsCenterMoving() const { return isCenterMoving_; }
    /// The field lies in the brush plane. It also makes the classic move bend strands in that plane.
    void SetUse2dField(bool use) { use2dField_ = use; }
    bool GetUse2dField() const { return use2dField_; }
    void SetReverseSign(bool reverse) { reverseSign_ = reverse; }
    bool GetReverseSign() const { return reverseSign_; }
    void SetPinch(bool pinch) { pinch_ = pinch; }
    bool GetPinch() const { return pinch_; }
    /// Where the load sits in the depth of the guides: 0 in their middle.
    void SetDepth3d(float depth) { depth3d_ = depth; }
    float GetDepth3d() const { return depth3d_; }

private:
    bool preserveStrandLength_ = true;
    bool preserveSegmentLength_ = true;
    bool optimizeStrandGeometry_ = true;
    bool resampleStrands_ = false;
    bool affectSelectedOnly_ = false;
    bool affectByRootsOnly_ = false;
    std::unique_ptr<Base> brush_;
    PlumaraEditGuidesBrushShape shape_ = Circle;
    PlumaraEditGuidesBrushType type_ = NoBrush;
    float radius_ = 100;
    float height_ = 100;
    float maxLimiter_ = 999;
    float minLimiter_ = 0;
    float strength_ = 1;
    float pressure_ = 1;
    const IView3d* view3d_ = nullptr;
    const RampFunction* brushStrengthAttenuation_ = nullptr;
    const RampFunction* strandStrengthAttenuation_ = nullptr;
    bool mirroringBrushChanges_ = false;
    bool respectVertexWeights_ = false;
    std::shared_ptr<IBrush> userBrush_;
    bool useElasticBrush_ = false;
    bool useRK4Integration_ = false;
    float poissonRatio_ = 0.2f;
    bool useMultiscale_ = false;
    bool isCenterMoving_ = false;
    bool use2dField_ = false;
    bool reverseSign_ = false;
    bool pinch_ = false;
    float depth3d_ = 0;
};

}  // namespace Quorvel::Plumara::Brushes
