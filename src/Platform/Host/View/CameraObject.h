#pragma once

#include "Platform/Host/Objects/BaseObject.h"

inline constexpr int Ocamera = 5103;

// Parameters of a camera.
inline constexpr int CAMERA_PROJECTION = 1001;
inline constexpr int CAMERAOBJECT_FOV = 1008;  ///< Horizontal, in radians.
/// A parallel camera shows at every distance what a perspective one shows at this one.
inline constexpr int CAMERAOBJECT_TARGETDISTANCE = 1010;

inline constexpr int Pperspective = 0;
inline constexpr int Pparallel = 1;

/// Looks along its z axis, with x to the right and y upwards.
class CameraObject : public BaseObject {
public:
    int GetProjection() const { return GetDataInstance()->GetInt32(CAMERA_PROJECTION); }
    void SetProjection(int projection) { SetParameter(CAMERA_PROJECTION, projection); }
};
