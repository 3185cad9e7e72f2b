/*
 * Converts the object behind a link parameter to triangles and holds the result until it is
 * invalidated. Invalidation clears just the flag, so the former mesh stays readable until the next
 * validation drops or replaces it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshCacher.h"

#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool DistributionMeshCacher::ValidateDistributionMesh(BaseObject* op, int linkParameterId) {
    if (cacheValid_) return true;
    // Dropped before the checks, so that each early return below leaves no mesh behind. The flag
    // is still false then, and the next call tries again.
    distributionMeshAccess_.reset();
    if (!op) return false;

    GeData link;
    BaseDocument* const doc = op->GetDocument();
    BaseObject* const object = GetBaseLinkObject(doc, GetNodeBaseLink(op, linkParameterId, link));
    if (!object || !ValidateDistributionMeshObjectType(object)) return false;

    // An object that cannot be converted gives an empty mesh.
    const auto polygon = PolygonObject::Alloc(0, 0);
    MakePolygon(doc, object, polygon.get());
    PolygonObjectWrapper mesh;
    mesh.Make(polygon.get(), object);
    distributionMeshAccess_ = std::make_unique<HostTriangleMeshAccess>(mesh);
    cacheValid_ = true;
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
