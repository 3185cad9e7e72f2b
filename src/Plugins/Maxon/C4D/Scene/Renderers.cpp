/*
 * Recognises the renderer chosen in a document's render settings and reaches the tags that hold
 * its settings for an object. The public functions supply plug-in and tag ids to two helpers,
 * which also deal with null. Plain lookups leave the object as it is; only the Arnold function
 * with `create` and the Octane hair function may add a tag.
 */
#include "Plugins/Maxon/C4D/Scene/Renderers.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Scene/Tags.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

bool IsRendererActive(const BaseDocument* doc, int renderer) {
    const RenderData* settings = doc ? doc->GetActiveRenderData() : nullptr;
    // A document without active render settings counts as using none of the renderers.
    return settings && settings->GetDataInstance()->GetInt32(RDATA_RENDERENGINE) == renderer;
}

BaseTag* FindTag(const BaseObject* object, int type) {
    return object ? object->GetTag(type) : nullptr;
}

}  // namespace

bool IsRedshiftRendererActive(const BaseDocument* doc) {
    return IsRendererActive(doc, RedshiftRendererId);
}

bool IsOctaneRendererActive(const BaseDocument* doc) {
    return IsRendererActive(doc, OctaneRendererId);
}

bool IsArnoldRendererActive(const BaseDocument* doc) {
    return IsRendererActive(doc, ArnoldRendererId);
}

BaseTag* GetRedshiftObjectTag(const BaseObject* object) {
    return FindTag(object, RedshiftObjectTagId);
}

BaseTag* GetOctaneObjectTag(const BaseObject* object) {
    return FindTag(object, OctaneObjectTagId);
}

BaseTag* GetArnoldParametersTag(BaseObject* object, bool create) {
    // Both branches give the first tag of the type when there is one; they differ only when it is
    // missing.
    return create ? GetOrMakeTag(object, ArnoldParametersTagId) : FindTag(object, ArnoldParametersTagId);
}

int GetRedshiftCurveMode(const BaseObject* object) {
    const BaseTag* tag = GetRedshiftObjectTag(object);
    return tag ? GetNodeInt32(tag, RedshiftCurveModeParameter) : 0;
}

bool AddOctaneHairSupport(BaseObject* object) {
    BaseTag* tag = GetOrMakeTag(object, OctaneObjectTagId);
    // Writes only when the flag is off, so a tag that is already right is not touched.
    if (tag && !GetNodeBool(tag, OctaneHairSupportParameter)) SetNodeBool(tag, OctaneHairSupportParameter, true);
    return tag != nullptr;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
