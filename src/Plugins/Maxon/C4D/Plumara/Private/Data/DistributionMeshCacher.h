#pragma once

#include <memory>

#include "Platform/Host/Forward.h"
#include "Plugins/HostTriangleMeshAccess.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// For operators that need the surface of a linked object: keeps a copy of it open until it is invalidated.
class DistributionMeshCacher {
public:
    /// Call whenever the link or the linked object may have changed.
    void InvalidateDistributionMesh() { cacheValid_ = false; }
    bool IsDistributionMeshCacheValid() const { return cacheValid_; }

    /// Copies the object that a link of `op` names, or whose selection tag it names, unless the copy is valid.
    /// False, and no mesh, when there is no such object or it has no surface.
    bool ValidateDistributionMesh(BaseObject* op, int linkParameterId);

    /// The copy as it was last validated; null when there is none.
    HostTriangleMeshAccessHandle GetDistributionMeshAccess() const {
        return distributionMeshAccess_ ? *distributionMeshAccess_->GetAccessHandle() : nullptr;
    }

private:
    std::unique_ptr<HostTriangleMeshAccess> distributionMeshAccess_;
    bool cacheValid_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
