/*
 * Plants a single guide on the distribution mesh of the selected modifier's guides with one click.
 * Cursor movement stores the position and shows what lies beneath it; the click intersects the
 * mesh at that stored position and hands triangle, weights and the modifier's plant settings to
 * the guides editor. Every click that reaches the editor is wrapped in one undo step and one
 * tracked change, and both must be closed on every way out.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesPlantGuideTool.h"

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

int EditGuidesPlantGuideTool::GetToolPluginId() {
    return PluginId::EditGuidesPlantGuideTool;
}

const std::vector<int>& EditGuidesPlantGuideTool::GetOperatorPluginIds() const {
    static const std::vector<int> ids = {PluginId::EditGuidesModifier};
    return ids;
}

// Mode 1 is the one this tool works in; the test avoids writing it to a modifier that already has
// it.
void EditGuidesPlantGuideTool::ConfigurePlumaraToolOperator(BaseObject* op) const {
    if (op && op->GetDataInstance()->GetInt32(EditGuidesModifier::EditingMode) != 1)
        op->SetParameter(DescID(EditGuidesModifier::EditingMode), 1, DESCFLAGS_SET::NONE);
}

bool EditGuidesPlantGuideTool::GetCursorInfo(BaseDocument* doc, BaseContainer&, BaseDraw* view, double x, double y,
                                             BaseContainer&) {
    if (!GetSelectedOperator(doc)) {
        DisplayInactiveStatusBarMessage();
        return false;
    }
    // Whole pixels, kept for `MouseInput`, which picks at this position and not at the one in its
    // own input message.
    x_ = static_cast<int>(x);
    y_ = static_cast<int>(y);
    // The status names what lies under the cursor, which is where a click plants.
    MouseStatus(doc, view, x_, y_);
    return true;
}

bool EditGuidesPlantGuideTool::MouseInput(BaseDocument* doc, BaseContainer&, BaseDraw* view, EditorWindow*,
                                          const BaseContainer& input) {
    auto* modifier = dynamic_cast<EditGuidesModifier*>(GetSelectedOperator(doc));
    if (!modifier) return false;
    BaseObject* node = GetSelectedOperatorNode(doc);
    const int channel = input.GetInt32(BFM_INPUT_CHANNEL);
    // Other mouse channels count as handled but start no edit, so no undo step is opened for them.
    if (channel != BFM_INPUT_MOUSELEFT && channel != BFM_INPUT_MOUSERIGHT) return true;

    doc->StartUndo();
    // Has to precede planting, so that the undo holds the node without the new guide.
    doc->AddUndo(UNDOTYPE::CHANGE, node);
    C4DGuidesEditor& editor = modifier->GetGuidesEditor();
    // Tracking begins before the editable guides are fetched and names everything a new guide
    // brings with it: shape, roots, channels and strand rotations.
    editor.BeginTrackingChanges({.shape = true, .roots = true, .channels = true, .strandRotations = true});
    const auto& guides = dynamic_cast<const Hair&>(editor.GetEditableGuides());
    if (!guides.HasDistributionMesh()) {
        PlPrintf("EditGuidesPlantGuideTool:: Editor guides need a distribution mesh to plane guides");
        // Nothing is planted, so nothing may stay tracked for a later edit to commit.
        editor.AbandonChanges();
        doc->EndUndo();
        return false;
    }
    // Written by the intersection and meaningful only when it reports a hit: the triangle that was
    // struck and the weights of its three corners at that point.
    int triangle = 0;
    Vector weights;
    if (GetMeshIntersection(doc, view, guides.GetDistributionMesh(), x_, y_, triangle, weights, false)) {
        // Length, point count and the use of the closest guide are read from the node at each
        // click, so changed settings apply to the next guide.
        const BaseContainer& values = *node->GetDataInstance();
        // A local wrapper handed over by address, so it lasts only until this block ends.
        const PolygonMeshC4D mesh(guides.GetDistributionMesh());
        editor.PlantGuide(static_cast<unsigned>(triangle),
                          {static_cast<float>(weights.x), static_cast<float>(weights.y), static_cast<float>(weights.z)},
                          &mesh, values.GetBool(EditGuidesModifier::PlantUseClosestGuide),
                          static_cast<float>(values.GetFloat(EditGuidesModifier::PlantLength)),
                          values.GetInt32(EditGuidesModifier::PlantPointCount));
    }
    // A miss, or a plant that the core refused, ends the edit too.
    if (editor.IsTracking()) editor.AbandonChanges();
    // Reached after a hit and a miss alike, so the step opened above is closed and the click
    // counts as handled either way.
    doc->EndUndo();
    return true;
}

// Registers under the same id that `GetToolPluginId` returns, and passes on whether the host
// accepted the tool.
bool RegisterEditGuidesPlantGuideTool() {
    return RegisterToolPlugin(PluginId::EditGuidesPlantGuideTool, GeLoadString(StringId::EditGuidesPlantGuideTool),
                              0x10000000, AutoIcon("EditGuidesPlantGuideTool"),
                              GeLoadString(StringId::EditGuidesPlantGuideToolHelp),
                              std::make_unique<GuardedTool<EditGuidesPlantGuideTool>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
