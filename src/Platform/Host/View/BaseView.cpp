/*
 * Keeps a camera and a frame size and derives from them the conversions between world, camera and
 * pixel coordinates. Nothing derived is stored, so a change of size, field of view or camera takes
 * effect with the next query. `CS`, `SC` and `GetViewMatrix` share one pixel scale and must change
 * together, or picking and drawing would disagree. `PlaceCamera` does the moving for the
 * constructor, `LookAt` and `Frame`, but only `LookAt` marks the camera as set.
 */
#include "Platform/Host/View/BaseView.h"

#include <algorithm>
#include <limits>

#include "Platform/Host/Documents/BaseDocument.h"

namespace {

// The range of depths that is shown, in multiples of the camera's target distance.
constexpr double NearShare = 1e-3;
constexpr double FarShare = 1e3;

constexpr double GrabDistance = 8;
// Framed points stay within 1 / 1.08, about 93 percent, of the way from the middle to the edge.
constexpr double FramingMargin = 1.08;
constexpr Vector StartingEye(300, 250, -600);

/// Axes whose z is `forward` and whose x is level.
Matrix MakeAxes(const Vector& forward) {
    // Without a direction the view looks along z.
    const Vector z = forward == Vector() ? Vector(0, 0, 1) : forward.GetNormalized();
    // Looking straight up or down, the cross product with the y axis would be zero, so x is fixed
    // instead.
    const Vector x = z.x == 0 && z.z == 0 ? Vector(1, 0, 0) : Cross(Vector(0, 1, 0), z).GetNormalized();
    // z and x are perpendicular unit vectors, so their product needs no normalizing.
    return {{}, x, Cross(z, x), z};
}

}  // namespace

BaseView::BaseView(BaseDocument* doc) : document_(doc), camera_(NodeCast<CameraObject>(BaseList2D::Alloc(Ocamera))) {
    PlaceCamera(StartingEye, {});
}

BaseDocument* BaseView::GetDocument() const {
    return static_cast<BaseDocument*>(document_.ForceGetLink());
}

void BaseView::SetDocument(BaseDocument* doc) {
    document_.SetLink(doc);
}

void BaseView::GetFrame(int* left, int* top, int* right, int* bottom) const {
    *left = *top = 0;
    *right = width_ - 1;
    *bottom = height_ - 1;
}

bool BaseView::SetSize(int width, int height) {
    // A side of one pixel would put the centre at 0, by which the projection divides.
    if (std::min(width, height) < 2 || std::max(width, height) > MaximumSize) return false;
    width_ = width;
    height_ = height;
    return true;
}

void BaseView::LookAt(const Vector& eye, const Vector& target) {
    PlaceCamera(eye, target);
    isCameraSet_ = true;
}

void BaseView::PlaceCamera(const Vector& eye, const Vector& target) {
    camera_->SetMl(MatrixMove(eye) * MakeAxes(target - eye));
    // For equal points the old distance stays: a zero would break the parallel scale, which
    // divides by it.
    if (eye != target) camera_->SetParameter(CAMERAOBJECT_TARGETDISTANCE, (target - eye).GetLength());
}

double BaseView::GetTargetDistance() const {
    return camera_->GetDataInstance()->GetFloat(CAMERAOBJECT_TARGETDISTANCE);
}

Vector BaseView::GetTarget() const {
    return GetMg() * Vector(0, 0, GetTargetDistance());
}

double BaseView::GetFocalLength() const {
    // The field of view spans the width: at 1280 pixels and a right angle this is 639.5. The
    // height uses the same scale, so pixels are square.
    return GetCenter().x / std::tan(camera_->GetDataInstance()->GetFloat(CAMERAOBJECT_FOV) / 2);
}

double BaseView::GetPixelScale() const {
    // Dividing by the target distance makes a parallel view show things there as large as a
    // perspective one does.
    return IsPerspective() ? GetFocalLength() : GetFocalLength() / GetTargetDistance();
}

double BaseView::GetNearDistance() const {
    // Negative in a parallel view, which therefore also shows what lies behind the camera.
    return GetTargetDistance() * (IsPerspective() ? NearShare : -FarShare);
}

Matrix4d BaseView::GetViewMatrix(int selector) const {
    if (selector != DRAW_GET_VIEWMATRIX_PROJECTION) return {};
    // The four vectors are the matrix's columns.
    const Vector4d x{GetPixelScale() / GetCenter().x, 0, 0, 0}, y{0, GetPixelScale() / GetCenter().y, 0, 0};
    const double near = GetNearDistance(), far = GetTargetDistance() * FarShare;
    if (!IsPerspective()) return {x, y, {0, 0, 2 / (far - near), 0}, {0, 0, -(far + near) / (far - near), 1}};
    // The 1 in the third column makes w the camera's z. At the near distance z / w comes to -1, at
    // the far one to 1.
    return {x, y, {0, 0, (far + near) / (far - near), 1}, {0, 0, -2 * far * near / (far - near), 0}};
}

Vector BaseView::CS(const Vector& p) const {
    // A point in the camera's own plane would be infinitely far out.
    const double z = p.z == 0 ? GetNearDistance() : p.z;
    const double scale = IsPerspective() ? GetPixelScale() / z : GetPixelScale();
    // Parallel depth is mirrored at the target distance: with 600 there, a z of 500 becomes 700.
    return GetCenter() + Vector(p.x * scale, -p.y * scale, IsPerspective() ? p.z : 2 * GetTargetDistance() - p.z);
}

Vector BaseView::SC(const Vector& screenPoint) const {
    const Vector p = screenPoint - GetCenter();
    // Undoes `CS`: perspective multiplies by the depth that was divided by, and mirroring the
    // parallel depth twice restores it.
    const double scale = (IsPerspective() ? p.z : 1) / GetPixelScale();
    return {p.x * scale, -p.y * scale, IsPerspective() ? p.z : 2 * GetTargetDistance() - p.z};
}

bool BaseView::PointInRange(const Vector& worldPoint, int x, int y) const {
    const Vector cameraPoint = GetMi() * worldPoint, pixel = CS(cameraPoint);
    // The depth test is needed because a point behind a perspective camera also projects to a
    // pixel, mirrored.
    return cameraPoint.z >= GetNearDistance() && std::hypot(pixel.x - x, pixel.y - y) <= GrabDistance;
}

void BaseView::Frame(std::span<const Vector> points, const Vector& direction) {
    if (points.empty()) return;
    const Matrix axes = MakeAxes(-direction), toAxes = axes.GetInverse();
    // Starting inside out, so that the first point sets both corners.
    Vector low(std::numeric_limits<double>::max()), high = -low;
    for (const Vector& point : points) {
        const Vector p = toAxes * point;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }

    // The slope is how far sideways a point may lie per unit of distance and still fit.
    const Vector middle = (low + high) / 2, slope = GetCenter() / (GetFocalLength() * FramingMargin);
    // At least the depth of the box, which keeps the camera in front of all points; a single spot
    // has none and takes the starting distance.
    double distance = low == high ? StartingEye.GetLength() : high.z - low.z;
    for (const Vector& point : points) {
        const Vector p = toAxes * point - middle;
        const double reach = std::max(std::abs(p.x) / slope.x, std::abs(p.y) / slope.y);
        // In perspective a nearer point needs more room: a reach of 50 at a z of -20 asks for 70.
        distance = std::max(distance, IsPerspective() ? reach - p.z : reach);
    }
    PlaceCamera(axes * (middle - Vector(0, 0, distance)), axes * middle);
}
