#include "ArnoldTranslator/PlumaraHairTranslator.h"

#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/Conversions.h"
#include "Platform/Arnold/Integration/RenderContext.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"

namespace Quorvel::Plugins::Plumara {
namespace {

/// The hair object's parameter that is 0 while its stack ends in strands.
constexpr int OutputMode = 2505;

template <class Interface>
std::shared_ptr<Interface> ReportFailure(InterfaceResult<Interface> result, const char* name) {
    if (!result.value) Maxon::C4D::PlPrintf("ArnoldTranslator: %s Interface error [%s]", name, result.error.c_str());
    return std::move(result.value);
}

}  // namespace

AtVector C4DArnoldExport::PlumaraVector2Ai(const Geometry::Vector3f& point, float scale) const {
    AtVector result;
    C4DVector2Ai(Vector(point.x(), point.y(), point.z()), result, scale, true);
    return result;
}

PlumaraHairTranslator::PlumaraHairTranslator(BaseObject* object, RenderContext* context)
    : ObjectGeneratorTranslator(object, context) {
    SetType("PlumaraHairTranslator");
}

bool PlumaraHairTranslator::IsObjectCacheMode() const {
    return GetObject() && GetObject()->GetDataInstance()->GetInt32(OutputMode) != 0;
}

const char* PlumaraHairTranslator::GetAiNodeEntryName() {
    return IsObjectCacheMode() ? ObjectGeneratorTranslator::GetAiNodeEntryName() : "curves";
}

void PlumaraHairTranslator::CreateArnoldNode() {
    IsObjectCacheMode() ? ObjectGeneratorTranslator::CreateArnoldNode() : AbstractTranslator::CreateArnoldNode();
}

void PlumaraHairTranslator::CreateTranslators() {
    if (IsObjectCacheMode()) ObjectGeneratorTranslator::CreateTranslators();
}

void PlumaraHairTranslator::CheckModified() {
    ObjectGeneratorTranslator::CheckModified();
    // In object cache mode too: the generated objects change with the hair.
    if (GetObject() && ContainsNewInterfaceHairData(GetObject())) AddModificationFlag(MODIFIED_GEOMETRY);
}

void PlumaraHairTranslator::InitSteps(int steps) {
    if (IsObjectCacheMode()) {
        ObjectGeneratorTranslator::InitSteps(steps);
        // The objects go out as the hair is now, so it has been seen: unless it changes, the next update does not
        // export them again. Nothing is reported, as nothing of the hair is exported.
        [[maybe_unused]] const auto seen = GetHairInterface(GetObject());
        return;
    }
    if (!GetC4DNode() || !GetAiNode()) return;
    AbstractGeometryTranslator::InitSteps(steps);

    // Fetching the hair counts as having seen it, so a pass that exports none must not. The mesh is fetched as in
    // every pass, so that a missing one is reported; the topology does not need it.
    const auto hair = ExportsGeometry() ? GetHair() : nullptr;
    if (!hair) return;
    [[maybe_unused]] const auto mesh = GetDistributionMesh();
    const BaseContainer* tag = GetArnoldTagDataInstance(GetC4DNode());
    exporter_.Export(GetAiNode(), *hair, C4DArnoldExport::CatmullRom,
                     tag ? static_cast<float>(tag->GetFloat(C4DAIP_CURVES_MIN_PIXEL_WIDTH)) : 0,
                     tag ? tag->GetInt32(C4DAIP_CURVES_MODE) : C4DArnoldExport::Ribbon);
}

void PlumaraHairTranslator::Export(int step) {
    if (IsObjectCacheMode()) return ObjectGeneratorTranslator::Export(step);
    if (!GetC4DNode() || !GetAiNode()) return;
    AbstractGeometryTranslator::Export(step);

    if (const auto hair = ExportsGeometry() ? GetHair() : nullptr)
        exporter_.ExportMotionData(GetAiNode(), *hair, GetDistributionMesh().get(), step,
                                   static_cast<float>(GetRenderContext()->scale));
}

std::shared_ptr<Quorvel::Plumara::IHair> PlumaraHairTranslator::GetHair() const {
    return ReportFailure(GetHairInterface(GetObject()), "Hair");
}

std::shared_ptr<Geometry::IPolygonMeshSA> PlumaraHairTranslator::GetDistributionMesh() const {
    return ReportFailure(GetDistributionMeshInterface(GetObject()), "Distribution Mesh");
}

}  // namespace Quorvel::Plugins::Plumara
