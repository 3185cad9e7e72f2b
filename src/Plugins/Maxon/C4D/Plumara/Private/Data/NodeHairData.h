#pragma once

// Hair, guides and guide edits as the user data of a node.

#include "Platform/Host/Values/GeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class GuidesDeltaData;

// What these give lives in `holder` and is a copy. Null for an id below 1 and for a missing value.

HairData* GetNodeHairData(const GeListNode* node, int parameterId, GeData& holder);
GuidesData* GetNodeGuidesData(const GeListNode* node, int parameterId, GeData& holder);
GuidesDeltaData* GetNodeGuidesDeltaData(const GeListNode* node, int parameterId, GeData& holder);
/// The strands of an operator's guides, hair or strands plug; null for any other id.
Hair* GetNodeHair(const GeListNode* node, int plugId, GeData& holder);

// These store a copy of the value; null empties the stored one. False for an id below 1 and with nothing to empty.

bool SetNodeHairData(GeListNode* node, int parameterId, const HairData* data);
bool SetNodeGuidesData(GeListNode* node, int parameterId, const GuidesData* data);
/// False for null.
bool SetNodeGuidesDeltaData(GeListNode* node, int parameterId, const GuidesDeltaData* data);

/// The value's own strands when they are guides, else the guides that its hair was grown from and keeps alive, or null.
const IHair* GetInternalGuides(const HairData* data);

// A hair's contents as containers, by index and in object space.

GeData GetVerticesAsGeData(const IHair& hair);
/// A container of points for each strand, up to the first that cannot be read.
GeData GetStrandPointsAsGeData(const IHair& hair);
/// The indices, when the hair has no ids.
GeData GetStrandIdsAsGeData(const IHair& hair);

/// The tag of a mesh's own polygon object that stands for a tag of its source; that tag itself when there is none.
BaseTag* GetDistributionMeshTag(BaseTag* tag, const TriangleMeshAccess* mesh);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
