/*
 * Replaces and frees the current brush, passes size changes on to it, and builds the mirror
 * reflection, converting it to world space on request.
 */
#include "Plumara/Private/Brushes/BrushesParameters.h"

#include "NativeTools/Assert.h"
#include "Plumara/Private/Brushes/BrushFactory.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"

namespace Quorvel::Plumara::Brushes {

Parameters::Parameters() = default;

// Defined where Base is a complete type, which deleting brush_ needs; the header only
// forward-declares it.
Parameters::~Parameters() = default;

void Parameters::SetType(PlumaraEditGuidesBrushType type) {
    if (type == type_) return;
    type_ = type;
    if (type < Select || type > UserDefined) return;
    // The new brush exists before the old one goes, so that nothing sees the parameters without a brush.
    std::unique_ptr<Base> previous = std::move(brush_);
    brush_ = CreateBrush(type, *this);
    previous.reset();
}

void Parameters::FreeBrush() {
    brush_.reset();
    // Otherwise SetType with the freed brush's type would return early and make no brush.
    type_ = NoBrush;
}

std::wstring Parameters::GetCurrentBrushString() const {
    return brush_ ? brush_->GetBrushName() : std::wstring();
}

void Parameters::SetSize(float radius, float height) {
    radius_ = radius;
    height_ = height;
    if (brush_) brush_->UpdateBrushSize(false);
}

const IView3d& Parameters::Get3dView() const {
    QV_REQUIRE(view3d_ != nullptr);
    return *view3d_;
}

void Parameters::SetBrushMirrorAxis(Axis axis) {
    if (axis < X || axis > Z) {
        QV_FAIL("false", "No mirror axis {}", static_cast<int>(axis));
        return;
    }
    // Starting from the identity drops the previous axis; switching from X to Y would otherwise
    // negate both.
    MirrorPlaneTransform = Xform3f::Identity();
    MirrorPlaneTransform(axis, axis) = -1;
}

Xform3f Parameters::GetBrushMirrorPlaneObjectTransform() const {
    if (MirrorTransformInWorldSpace || !GuidesEditor) return MirrorPlaneTransform;
    const Xform3f objectToWorld = GuidesEditor->GetObjectToWorldTransform();
    // Applied right to left: with the object moved 10 along X and mirrored in X, world x = 12
    // becomes 2, then -2, then 8.
    return objectToWorld * MirrorPlaneTransform * Inverse(objectToWorld);
}

}  // namespace Quorvel::Plumara::Brushes
