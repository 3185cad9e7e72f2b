/*
 * Keeps a baked copy of the guides that reach it and places that copy on the linked mesh. Compute
 * captures the incoming guides from the strand cache while the baked plug has no strands, then
 * hands the baked hair to the output plug, updates it from the mesh and puts it in the strand
 * cache. A valid output is not computed again until an invalidation. The mesh link is shown as a
 * parameter but read and written through the mesh plug.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedGuidesModifier.h"

#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/MeshPlugLink.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

const ModifierTable& BakedGuidesModifier::Table() {
    static const ModifierTable table({
        .name = "BakedGuidesModifier",
        .plugs = {PlugId::InputMesh, PlugId::InputGuides, PlugId::BakedGuides, PlugId::OutputGuides},
        .parameters =
            {
                // Not stored under its id: it is the mesh plug.
                Row::Value(DistributionMesh),
                Row::Value(TopologyOrientation, true),
            },
        .strandsNoun = "Guides",
    });
    return table;
}

void BakedGuidesModifier::InvalidateOperator(int) {
    Invalidate(Row::Output);
}

// The argument is ignored: whichever row changes, both the distribution mesh and the output are
// dropped, and the next Compute validates the mesh anew.
void BakedGuidesModifier::Invalidate(int) {
    InvalidateDistributionMesh();
    InvalidateOutput();
}

// Returns true only when it has stored a new output. The early returns for a missing plug or a
// failed capture leave isOutputValid_ false, so the next call tries again.
bool BakedGuidesModifier::Compute(BaseObject* mod, BaseDocument*, BaseObject*, BaseThread*, BaseObject* cacheObject) {
    if (!IsEnabled(mod) || isOutputValid_) return false;

    GeData bakedHolder, outputHolder;
    GuidesData* baked = GetGuidesData(PlugId::BakedGuides, bakedHolder);
    if (!baked) {
        PlPrintf("BakedGuidesModifier:: Baked Guides is null");
        return false;
    }
    PlPrintfNull("BakedGuidesModifier:: Baked strand count [%d]", baked->GetHair().GetStrandCount());
    // Capture runs only while there are no baked strands. Once some are held, later changes to the
    // incoming guides do not reach the output through here.
    if (baked->GetHair().GetStrandCount() == 0 && !Capture(cacheObject, *baked)) return false;

    const int meshPlug = ToParameterId(PlugId::InputMesh);
    ValidateDistributionMesh(mod, meshPlug);
    baked->GetHair().SetDistributionMesh(GetDistributionMeshAccess());
    GuidesData* output = GetGuidesData(PlugId::OutputGuides, outputHolder);
    if (!output) {
        PlPrintf("BakedGuidesModifier:: Output Guides is null");
        return false;
    }

    // The output's hair is set from the baked hair first; the orientation, the mesh and the
    // transformations are then applied to the output, so this has to precede them.
    output->SetValue(baked->GetHair());
    Hair& guides = output->GetHair();
    guides.SetUseTopologyOrientation(GetBool(TopologyOrientation));
    ValidateDistributionMesh(mod, meshPlug);
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    guides.SetDistributionMesh(access);
    // Without a mesh the update still runs, with a null mesh, and the guides are still output.
    if (access) {
        const PolygonMeshC4D mesh(access);
        guides.UpdateStrandTransformationsFromDistributionMesh(&mesh, 0, -1, true, true);
    } else {
        guides.UpdateStrandTransformationsFromDistributionMesh(nullptr, 0, -1, true, true);
    }

    guides.SetDirty();
    SetOutputGuidesData(output, true);
    SetStrandCache(cacheObject, mod, output, true);
    // Set only after the output plug and the strand cache have been given the result, since from
    // here on Compute returns at its first check.
    isOutputValid_ = true;
    PlPrintfNull("BakedGuidesModifier:: Output strand count [%d]", guides.GetStrandCount());
    return true;
}

// Takes the guides from the strand cache, and only if CheckStrandCache accepts it for this object.
// On failure the baked data is left as it was, and Compute stops without an output.
bool BakedGuidesModifier::Capture(BaseObject* cacheObject, GuidesData& baked) {
    GeData holder;
    GuidesData* input =
        CheckStrandCache(cacheObject, GetObject()) ? GetStrandCacheAsGuides(cacheObject, holder) : nullptr;
    if (!input) {
        PlPrintf("BakedGuidesModifier:: Input Guides is null");
        return false;
    }
    // Done before the strand count is tested, so the input plug is set even when the incoming
    // guides turn out to be empty.
    SetInputGuidesData(input, false);
    const Hair& source = input->GetHair();
    PlPrintfNull("BakedGuidesModifier:: Input strand count [%d]", source.GetStrandCount());
    if (source.GetStrandCount() == 0) return false;

    baked.SetValue(source);
    // The mesh that the incoming guides stand on is linked here, before Compute validates the
    // distribution mesh from the input mesh plug.
    if (IsBeingEdited(source.GetDistributionMesh()))
        SetInputMesh(GetBaseLinkObject(Get()->GetDocument(), &source.GetDistributionMesh()->GetMesh().GetSourceLink()));
    SetBakedGuidesData(&baked, false);
    // Sent once the baked data has been set, so a receiver that reads it finds the new guides.
    PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::EndGuidesBake, GetObject());
    EventAdd();
    return true;
}

bool BakedGuidesModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    // The base class has to load the description first, because the link setup below works on an
    // entry in it.
    if (!TableModifier::GetDDescription(node, description, flags)) return false;
    C4DGUISetupLinkForDistributionMesh(description, DistributionMesh);
    return true;
}

// The mesh link is answered from the plug and does not reach the base class, which handles the
// other parameters. SetDParameter makes the same split, and the two must agree, or the link shown
// would differ from the one set.
bool BakedGuidesModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (id[0].id == DistributionMesh) {
        GetMeshPlugLink(*this, node, value, flags);
        return true;
    }
    return TableModifier::GetDParameter(node, id, value, flags);
}

bool BakedGuidesModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    if (id[0].id == DistributionMesh) {
        SetMeshPlugLink(*this, *this, node, value, flags);
        return true;
    }
    return TableModifier::SetDParameter(node, id, value, flags);
}

// Gives an empty string when there is an input object, and otherwise advice that names this node.
std::string BakedGuidesModifier::AdviseOnNoMesh() const {
    if (GetInputObject()) return {};
    return "no mesh is linked to " + Get()->GetName().Utf8() + ", so link one as its Distribution Mesh";
}

bool RegisterBakedGuidesModifier() {
    return RegisterModifier<BakedGuidesModifier>(
        {PluginId::BakedGuidesModifier, StringId::BakedGuidesModifier, "OBakedGuidesModifier", "PlumaraBakedGuides"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
