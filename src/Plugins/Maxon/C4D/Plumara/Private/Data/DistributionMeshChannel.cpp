/*
 * Compares the sum of the tags' dirty counts and the list of tag addresses with those of the
 * previous check. The check also counts the UVW tags, and ValidateChannelParameter takes its limit
 * from that count, so the check has to run first.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshChannel.h"

#include <algorithm>
#include <utility>

#include "Platform/Host/Objects/BaseObject.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool DistributionMeshChannel::DistributionMeshChannelChanged(const BaseDocument* doc,
                                                             HostTriangleMeshAccessHandle mesh) {
    const BaseObject* const source = mesh ? GetBaseLinkObject(doc, &mesh->GetMesh().GetSourceLink()) : nullptr;
    std::vector<const BaseTag*> tags;
    unsigned dirtySum = 0;
    uvwTagCount_ = 0;
    for (const BaseTag* tag = source ? source->GetFirstTag() : nullptr; tag; tag = tag->GetNext()) {
        if (tag->GetType() != Tuvw && tag->GetType() != Ttexture) continue;
        tags.push_back(tag);
        dirtySum += tag->GetDirty(DIRTYFLAGS::ALL);
        uvwTagCount_ += tag->GetType() == Tuvw;
    }

    const bool wereEdited = std::exchange(dirtySum_, dirtySum) != dirtySum;
    // A single tag has no order, and the sum speaks for it.
    if (std::max(tags.size(), tags_.size()) < 2 || tags == tags_) return wereEdited;
    // Swapping two tags leaves the sum as it was; just the order of the addresses shows it.
    tags_ = std::move(tags);
    return true;
}

void DistributionMeshChannel::ValidateChannelParameter(BaseObject* op, int parameterId) const {
    // Without UVW tags the limit is 0 rather than -1. With three tags it is 2, so a parameter of 5
    // becomes 2.
    const int lastChannel = std::max(uvwTagCount_ - 1, 0);
    if (GetNodeInt32(op, parameterId) > lastChannel) SetNodeInt32(op, parameterId, lastChannel);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
