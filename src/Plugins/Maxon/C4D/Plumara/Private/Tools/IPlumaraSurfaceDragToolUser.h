#pragma once

#include "Plugins/HostMesh.h"

class BaseDocument;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An operator on whose mesh the artist places things by pressing and dragging. Points are in world space.
class IPlumaraSurfaceDragToolUser {
public:
    virtual ~IPlumaraSurfaceDragToolUser() = default;

    /// The index of the new component; negative when none could be added.
    virtual int SurfaceToolAddComponent(BaseDocument* doc, const Vector& surfacePoint, const Vector& dragPoint,
                                        int qualifier) = 0;
    /// The distance is in pixels.
    virtual bool SurfaceToolUpdateComponent(BaseDocument* doc, int component, const Vector& surfacePoint,
                                            const Vector& dragPoint, int dragDistance) = 0;
    virtual void SurfaceToolFinishedComponent(BaseDocument* /*doc*/, int /*component*/) {}

    /// Null before the operator's first evaluation.
    virtual const HostTriangleMeshAccessHandle& GetSurfaceToolMeshAccessHandle() = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
