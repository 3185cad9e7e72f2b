#pragma once

#include "Platform/Host/Plugins/ObjectData.h"

// Parameters of a sphere.
inline constexpr int PRIM_SPHERE_RAD = 1110;
inline constexpr int PRIM_SPHERE_SUB = 1111;  ///< The polygons around the equator; half as many lie from pole to pole.

namespace Host {

/// `Osphere`: generates a polygon sphere with texture coordinates.
class SphereObject : public ObjectData {
public:
    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override;
    void GetDimension(BaseObject* op, Vector* center, Vector* radius) override;
};

/// A sphere about the origin with its poles on the Y axis, its normals outwards, and a UVW tag.
std::unique_ptr<PolygonObject> MakeSphere(double radius, int segments);

}  // namespace Host
