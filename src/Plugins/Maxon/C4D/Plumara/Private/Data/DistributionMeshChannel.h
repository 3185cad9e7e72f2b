#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Watches the UVW and texture tags of the object that a distribution mesh was made from.
class DistributionMeshChannel {
public:
    /// Whether any was added, removed, moved or edited since the last call. No object counts as one without tags.
    bool DistributionMeshChannelChanged(const BaseDocument* doc, HostTriangleMeshAccessHandle mesh);

    /// Lowers a channel parameter that lies beyond the UVW tags that the last check found to the last of them, or to 0.
    void ValidateChannelParameter(BaseObject* op, int parameterId) const;

private:
    int uvwTagCount_ = 0;
    /// Only compared: they may be gone.
    std::vector<const BaseTag*> tags_;
    unsigned dirtySum_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
