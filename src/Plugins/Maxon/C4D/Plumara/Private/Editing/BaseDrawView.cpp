/*
 * Keeps a viewport's size, camera settings and matrices, and converts points between host pixels
 * and the brushes' coordinates. The conversions use the cached size and projection kind, so the
 * view has to be set again after it is resized or its camera changes.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/BaseDrawView.h"

#include "Platform/Host/View/BaseDraw.h"
#include "Platform/Host/View/CameraObject.h"
#include "Plugins/Maxon/C4D/Interface/Drawing.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector2f;
using Geometry::Vector3f;

void BaseDrawView::SetBaseDraw(BaseDraw* view) {
    view_ = view;
    if (!view) {
        width_ = height_ = 0;
        isPerspective_ = false;
        fieldOfView_ = 0;
        cameraToWorld_ = worldToCamera_ = Matrix();
        projection_ = Matrix4d();
        return;
    }
    const Vector size = GetViewSize(view);
    width_ = static_cast<int>(size.x);
    height_ = static_cast<int>(size.y);
    const CameraObject* camera = view->GetSceneCamera();
    fieldOfView_ = static_cast<float>(camera->GetDataInstance()->GetFloat(CAMERAOBJECT_FOV));
    isPerspective_ = camera->GetProjection() == Pperspective;
    cameraToWorld_ = view->GetMg();
    worldToCamera_ = view->GetMi();
    // Negating two axes is a half turn about the first, so handedness is kept: (0, 0, -5) here is
    // the same world point as (0, 0, 5) in the camera's own space.
    viewToWorld_ = Matrix(cameraToWorld_.off, cameraToWorld_.v1, -cameraToWorld_.v2, -cameraToWorld_.v3);
    projection_ = view->GetViewMatrix(DRAW_GET_VIEWMATRIX_PROJECTION);
}

// Mirroring undoes itself, so one function converts both ways. In an 800 by 600 perspective view
// (100, 50) becomes (700, 550), and that becomes (100, 50) again.
Vector2f BaseDrawView::GetViewPos(double x, double y) const {
    if (isPerspective_) return {static_cast<float>(width_ - x), static_cast<float>(height_ - y)};
    return {static_cast<float>(x), static_cast<float>(y)};
}

Vector BaseDrawView::GetViewPos(const Vector2f& point, double depth) const {
    const Vector2f mirrored = GetViewPos(point.x(), point.y());
    return {mirrored.x(), mirrored.y(), depth};
}

Vector BaseDrawView::GetViewPos(const Vector3f& point) const {
    const Vector2f mirrored = GetViewPos(point.x(), point.y());
    return {mirrored.x(), mirrored.y(), point.z()};
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
