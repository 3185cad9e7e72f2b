/*
 * Reads and writes hair, guides and guide edits as typed user data of a node, and turns the
 * contents of a hair into host containers. The typed getters and setters go through two templates
 * that share the check of the id. Getters work on a copy in the caller's holder, so a change to
 * what they return reaches the node only through a setter.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"

#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/UserData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Scene/Tags.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector3f;

namespace {

// The guides plugs are 1001 and 1002, the hair and strands plugs 1003 to 1006, the last included.
constexpr int FirstGuidesPlug = 1001, FirstHairPlug = 1003, LastHairPlug = 1006;

// The cast relies on the type id given to the lookup, so `Value` and its TypeId must belong
// together.
template <class Value>
Value* GetValue(const GeListNode* node, int parameterId, GeData& holder) {
    return parameterId > 0 ? static_cast<Value*>(GetUserData(node, Value::TypeId, parameterId, holder)) : nullptr;
}

// With null data, the stored value is copied out, emptied and written back, so the parameter keeps
// a value of its type. The message is printed only when there was nothing to empty; a null node or
// a bad id fails silently.
template <class Value>
bool SetOrClearValue(GeListNode* node, int parameterId, const Value* data, const char* missingMessage) {
    if (!node || parameterId < 1) return false;
    // Declared outside the branch because `data` may point into it until SetUserData is done.
    GeData holder;
    if (!data) {
        Value* const stored = GetValue<Value>(node, parameterId, holder);
        if (!stored) {
            PlPrintf("%s", missingMessage);
            return false;
        }
        stored->GetHair().Clear();
        data = stored;
    }
    SetUserData(node, Value::TypeId, parameterId, data);
    return true;
}

BaseContainer ToContainer(Span<const Vector3f> points) {
    BaseContainer container;
    for (int i = 0; i < points.size(); ++i) container.SetVector(i, GetHostValue(points[i]));
    return container;
}

}  // namespace

HairData* GetNodeHairData(const GeListNode* node, int parameterId, GeData& holder) {
    return GetValue<HairData>(node, parameterId, holder);
}

GuidesData* GetNodeGuidesData(const GeListNode* node, int parameterId, GeData& holder) {
    return GetValue<GuidesData>(node, parameterId, holder);
}

GuidesDeltaData* GetNodeGuidesDeltaData(const GeListNode* node, int parameterId, GeData& holder) {
    return GetValue<GuidesDeltaData>(node, parameterId, holder);
}

// The id alone decides the type that is read: 1002 is read as guides, 1003 as hair, and 1007 gives
// null. The result points into `holder` and must not outlive it.
Hair* GetNodeHair(const GeListNode* node, int plugId, GeData& holder) {
    HairData* data = nullptr;
    if (plugId >= FirstGuidesPlug && plugId < FirstHairPlug) data = GetNodeGuidesData(node, plugId, holder);
    if (plugId >= FirstHairPlug && plugId <= LastHairPlug) data = GetNodeHairData(node, plugId, holder);
    return data ? &data->GetHair() : nullptr;
}

bool SetNodeHairData(GeListNode* node, int parameterId, const HairData* data) {
    return SetOrClearValue(node, parameterId, data, "SetNodeHairData:: Hair is null");
}

bool SetNodeGuidesData(GeListNode* node, int parameterId, const GuidesData* data) {
    return SetOrClearValue(node, parameterId, data, "SetNodeGuidesData:: Guides is null");
}

// Null is refused here and leaves the stored edits as they are, whereas the two setters above
// empty the value.
bool SetNodeGuidesDeltaData(GeListNode* node, int parameterId, const GuidesDeltaData* data) {
    if (!node || parameterId < 1 || !data) return false;
    SetUserData(node, GuidesDeltaData::TypeId, parameterId, data);
    return true;
}

// Null also when the guides do not offer IHair. The caller does not own the result.
const IHair* GetInternalGuides(const HairData* data) {
    if (!data) return nullptr;
    return data->HoldsGuides() ? &data->GetHair() : dynamic_cast<const IHair*>(data->GetHair().GetGuides().get());
}

// One flat list over all strands; GetStrandPointsAsGeData is the one that keeps them apart.
GeData GetVerticesAsGeData(const IHair& hair) {
    std::vector<Vector3f> vertices(hair.GetVertexCount());
    hair.GetVertices(0, hair.GetVertexCount(), vertices.data(), IHair::Object);
    return ToContainer(vertices);
}

GeData GetStrandPointsAsGeData(const IHair& hair) {
    BaseContainer strands;
    std::vector<Vector3f> points;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        const int pointCount = hair.GetStrandPointCount(strand);
        // A negative count would become a huge size in the resize below. Stopping, not skipping,
        // leaves the keys without gaps: if strand 2 cannot be read, the result holds just 0 and 1.
        if (pointCount < 0) break;
        points.resize(pointCount);
        if (!hair.GetStrandPoints(strand, 0, pointCount, points.data(), IHair::Object)) break;
        strands.SetContainer(strand, ToContainer(points));
    }
    return strands;
}

GeData GetStrandIdsAsGeData(const IHair& hair) {
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    BaseContainer container;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        // The fallback works strand by strand: three strands with the ids 7 and 9 give 7, 9 and 2.
        container.SetInt32(strand, strand < ids.size() ? static_cast<int>(ids[strand]) : strand);
    }
    return container;
}

// The counterpart is found by type and by place among the tags of that type, so the second tag of
// a type maps to the second one on the polygon object. This relies on both objects having such
// tags in the same order.
BaseTag* GetDistributionMeshTag(BaseTag* tag, const TriangleMeshAccess* mesh) {
    const PolygonObject* const polygon = tag && mesh ? mesh->GetPolygon() : nullptr;
    BaseTag* const twin = polygon ? polygon->GetTag(tag->GetType(), GetTagIndexByType(tag)) : nullptr;
    return twin ? twin : tag;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
