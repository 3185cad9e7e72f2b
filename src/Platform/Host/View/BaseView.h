#pragma once

#include "Platform/Host/View/CameraObject.h"

/// The selector of `GetViewMatrix` for the projection.
inline constexpr int DRAW_GET_VIEWMATRIX_PROJECTION = 3;

/// A camera and a frame of pixels, and the conversions between world (W), camera (C) and screen (S) space.
///
/// A screen point is a pixel, counted from the top left, and a depth. In a perspective view the depth is the camera
/// space's z. In a parallel view it grows towards the viewer instead, and equals z at the camera's target distance.
class BaseView {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 960;
    static constexpr int MaximumSize = 8192;

    explicit BaseView(BaseDocument* doc);

    /// The document that is shown; null once that has been freed.
    BaseDocument* GetDocument() const;
    void SetDocument(BaseDocument* doc);

    /// The outermost pixels.
    void GetFrame(int* left, int* top, int* right, int* bottom) const;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    /// False for a size outside 2 to the maximum.
    bool SetSize(int width, int height);

    /// Never null.
    CameraObject* GetSceneCamera() const { return camera_.get(); }
    int GetProjection() const { return camera_->GetProjection(); }
    bool IsPerspective() const { return GetProjection() == Pperspective; }
    /// The world point that the camera looks at.
    Vector GetTarget() const;
    /// Places the camera, with the world's y axis upwards where it can be. Pictures then no longer frame the scene.
    void LookAt(const Vector& eye, const Vector& target);
    bool IsCameraSet() const { return isCameraSet_; }

    /// Camera to world, and world to camera.
    Matrix GetMg() const { return camera_->GetMl(); }
    Matrix GetMi() const { return GetMg().GetInverse(); }
    /// The projection from camera to clip space, to be multiplied with a column vector; the identity for another
    /// selector. After division by w, x and y run from -1 to 1 over the frame, y upwards, and z from -1 to 1 away.
    Matrix4d GetViewMatrix(int selector) const;

    Vector CS(const Vector& cameraPoint) const;
    Vector SC(const Vector& screenPoint) const;
    Vector WS(const Vector& worldPoint) const { return CS(GetMi() * worldPoint); }
    Vector SW(const Vector& screenPoint) const { return GetMg() * SC(screenPoint); }

    /// Whether a world point shows close enough to a pixel to be grabbed.
    bool PointInRange(const Vector& worldPoint, int x, int y) const;

    /// The middle of the frame, at the depth 0.
    Vector GetCenter() const { return Vector(width_ - 1, height_ - 1, 0) / 2; }
    /// Pixels per unit at the distance 1 in a perspective view, and at any distance in a parallel one.
    double GetPixelScale() const;
    /// The camera-space z from which on the view shows things.
    double GetNearDistance() const;

    /// Moves the camera to the side `direction` of some world points, so that they fill the frame.
    /// This does not count as setting it.
    void Frame(std::span<const Vector> points, const Vector& direction);

private:
    double GetTargetDistance() const;
    /// In pixels.
    double GetFocalLength() const;
    void PlaceCamera(const Vector& eye, const Vector& target);

    BaseLink document_;
    std::unique_ptr<CameraObject> camera_;
    int width_ = DefaultWidth;
    int height_ = DefaultHeight;
    bool isCameraSet_ = false;
};
