/*
 * Turns mouse, keyboard and resize input into strokes of the shared brush engine on the selected
 * modifier's guides. Hovering refills the engine's parameters from the modifier and asks for a
 * highlight redraw, which draws the brush. A press opens an undo step, prepares the brush, feeds
 * it each movement and finally commits or abandons the result. The parameters and the surface mesh
 * are static and shared by all brush tools, so they are filled again before use and hold raw
 * pointers whose owners must outlive them. The selection's extension to strand groups and the
 * mirrored falloff curve for resizing are worked out here too.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/SplineData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DDrawable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IBrushUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Brushes::ModifierButtons;
using Brushes = Quorvel::Plumara::Brushes::Parameters;

namespace {

/// The distribution mesh of the guides being brushed, which the surface brushes lie on; null when they have none.
std::shared_ptr<Geometry::IPolygonMeshSA>& GetSurfaceMesh() {
    // The engine gets only a raw pointer to the mesh, so this static reference is what keeps the
    // mesh alive between calls.
    static std::shared_ptr<Geometry::IPolygonMeshSA> mesh;
    return mesh;
}

/// Where the host last asked the tool about the cursor, for the display of a resize.
int askedX = 0, askedY = 0;

}  // namespace

Brushes& EditGuidesBrushTool::GetBrushParameters() {
    static Brushes parameters;
    return parameters;
}

int EditGuidesBrushTool::GetToolPluginId() {
    return PluginId::EditGuidesBrushTool;
}

const std::vector<int>& EditGuidesBrushTool::GetOperatorPluginIds() const {
    static const std::vector<int> ids = {PluginId::EditGuidesModifier};
    return ids;
}

// Tests the mode first, so that a modifier already in mode 3 is not written to again each time the
// tool configures it.
void EditGuidesBrushTool::ConfigurePlumaraToolOperator(BaseObject* op) const {
    if (op && op->GetDataInstance()->GetInt32(EditGuidesModifier::EditingMode) != 3)
        op->SetParameter(DescID(EditGuidesModifier::EditingMode), 3, DESCFLAGS_SET::NONE);
}

// Null both when nothing suitable is selected and when the selected operator does not implement
// `IBrushUser`; callers treat the two alike.
IBrushUser* EditGuidesBrushTool::GetBrushUser(const BaseDocument* doc) const {
    return dynamic_cast<IBrushUser*>(GetSelectedOperator(doc));
}

// Must succeed before the parameters are used: on false they keep whatever an earlier call or
// another tool left in them, including the editor pointer. `areParametersValid_` is lowered first
// and raised only at the end, since `Draw` relies on it during a drag.
bool EditGuidesBrushTool::UpdateBrushParameters(const BaseDocument* doc) {
    areParametersValid_ = false;
    IBrushUser* user = GetBrushUser(doc);
    if (!user) return false;
    Brushes& parameters = GetBrushParameters();
    parameters.GuidesEditor = &user->GetGuidesEditor();
    parameters.SelectAddButtons = Quorvel::Plumara::Brushes::Shift;
    parameters.SelectRemoveButtons = Quorvel::Plumara::Brushes::Control;
    // The overridable step runs after the editor and the selection keys are set, so a subclass can
    // change those, but before the plane offset flag, which therefore holds for every subclass.
    UpdateBrushParameters(*user);
    parameters.AbsoluteBrushPlaneOffset = true;
    areParametersValid_ = true;
    return true;
}

void EditGuidesBrushTool::UpdateBrushParameters(IBrushUser& user) {
    user.UpdateBrushParameters(GetBrushParameters());
}

// Relies on `GuidesEditor` being current, so it follows `UpdateBrushParameters`. Mesh and
// transform are reset first, so guides without a distribution mesh, or a missing editor, leave a
// null mesh and an identity transform instead of those of the previous guides.
void EditGuidesBrushTool::UpdateBrushParametersSurfaceMesh() {
    Brushes& parameters = GetBrushParameters();
    std::shared_ptr<Geometry::IPolygonMeshSA>& mesh = GetSurfaceMesh();
    mesh.reset();
    parameters.SurfaceMeshToObject = Geometry::Xform3f::Identity();
    if (parameters.GuidesEditor) {
        const auto* guides = dynamic_cast<const Hair*>(&parameters.GuidesEditor->GetGuides());
        if (guides && guides->HasDistributionMesh()) mesh = guides->GetDistributionMeshSA();
        // The guides stand in the hair object's space, and their mesh in its own.
        if (const auto* editor = dynamic_cast<const C4DGuidesEditor*>(parameters.GuidesEditor))
            parameters.SurfaceMeshToObject = editor->GetMeshToEditedSpace();
    }
    // Set last on every path, because the reset above may have freed the mesh this pointer
    // referred to.
    parameters.SurfaceMesh = mesh.get();
}

// `view3d_` belongs to this tool while the parameters are shared, so the engine looks through the
// view of the tool that called this last. `Draw` compares against `activeView_` to paint the brush
// in one view only.
void EditGuidesBrushTool::UpdateActiveView(BaseDraw* view) {
    activeView_ = view;
    view3d_.SetImplementation(view);
    GetBrushParameters().Set3dView(&view3d_);
}

// For a select brush, Control means remove and anything else means add, so a plain drag also
// yields `Shift`, the add key set in `UpdateBrushParameters`. What tells a plain drag from a real
// Shift drag is `clearSelection`: true for the plain one, false with Shift. With Control it is not
// written at all, so the caller must initialise it.
ModifierButtons EditGuidesBrushTool::GetModifierButtons(const BaseContainer& message, bool* clearSelection) const {
    using enum ModifierButtons;
    const int qualifiers = message.GetInt32(BFM_INPUT_QUALIFIER);
    const bool shift = (qualifiers & QSHIFT) != 0, control = (qualifiers & QCTRL) != 0;
    const Brushes& parameters = GetBrushParameters();
    if (parameters.GetType() == Brushes::Select) {
        if (!control) {
            if (clearSelection) *clearSelection = !shift;
            return Shift;
        }
        return shift ? Control | Shift : Control;
    }
    ModifierButtons buttons = shift ? Shift : NoButtons;
    const bool hasGuides = parameters.GuidesEditor && parameters.GuidesEditor->GetGuides().GetStrandCount() > 0;
    // For other brushes Control is passed on only if the surface brush is the default or there is
    // at least one guide; with no guides and no such default the key is dropped.
    if (control && (parameters.SurfaceBrushByDefault || hasGuides)) buttons = buttons | Control;
    return buttons;
}

bool EditGuidesBrushTool::GetCursorInfo(BaseDocument* doc, BaseContainer&, BaseDraw* view, double x, double y,
                                        BaseContainer& info) {
    switch (TakeCursor(GetBrushUser(doc) != nullptr, view, info)) {
        case CursorPlace::NoOperator: return false;
        // Minus one marks the cursor as outside the view.
        case CursorPlace::Left: x_ = y_ = -1; return false;
        case CursorPlace::InView: break;
    }
    if (!UpdateBrushParameters(doc)) return false;
    x_ = static_cast<int>(x);
    y_ = static_cast<int>(y);
    // Requests the highlight pass, the only one in which `Draw` paints the brush.
    SpecialEventAdd(EVMSG_UPDATEHIGHLIGHT);

    Brushes& parameters = GetBrushParameters();
    parameters.CursorPosition = view3d_.GetViewPos(x, y);
    UpdateBrushParametersSurfaceMesh();
    auto* brush = parameters.GetBrush();
    // Hovering has no stroke, so the same point serves as the previous and the present position.
    if (brush) brush->CursorMoved(parameters.CursorPosition, parameters.CursorPosition, GetModifierButtons(info));
    // The select tools, whose brush is fixed, name only themselves.
    String status = GetToolName();
    if (brush && GetToolPluginId() == PluginId::EditGuidesBrushTool)
        status += String(": ") + String(ToString(brush->GetBrushName()));
    StatusSetText(status);
    return true;
}

bool EditGuidesBrushTool::MouseInput(BaseDocument* doc, BaseContainer&, BaseDraw* view, EditorWindow* window,
                                     const BaseContainer& input) {
    IBrushUser* user = GetBrushUser(doc);
    BaseList2D* node = user ? user->GetBrushUserNode() : nullptr;
    // This and the other early returns come before `StartUndo`, so none of them leaves an undo
    // step open.
    if (!node || !window) return false;
    const int channel = input.GetInt32(BFM_INPUT_CHANNEL);
    if (channel != BFM_INPUT_MOUSELEFT && channel != BFM_INPUT_MOUSERIGHT) return false;
    // The drag has to be started with the button that was pressed, or the host would not follow
    // its release.
    const int dragKey = channel == BFM_INPUT_MOUSELEFT ? KEY_MLEFT : KEY_MRIGHT;
    if (!UpdateBrushParameters(doc)) return false;
    Brushes& parameters = GetBrushParameters();
    if (!parameters.GetBrush()) {
        PlPrintf("EditGuidesBrushTool:: Brush is null");
        return false;
    }
    UpdateActiveView(view);

    doc->StartUndo();
    // Recorded before the brush touches anything, since the undo has to hold the node as it was
    // before the stroke.
    doc->AddUndo(UNDOTYPE::CHANGE, node);
    startX_ = x_ = previousX_ = input.GetFloat(BFM_INPUT_X);
    startY_ = y_ = previousY_ = input.GetFloat(BFM_INPUT_Y);
    window->MouseDragStart(dragKey, x_, y_);
    isDragging_ = true;

    parameters.CursorPosition = view3d_.GetViewPos(x_, y_);
    parameters.GetBrush()->PreCompute(parameters.CursorPosition);
    bool clearSelection = false;
    // The keys are read once at the press and apply to the whole stroke; pressing or releasing one
    // during the drag changes nothing.
    const ModifierButtons buttons = GetModifierButtons(input, &clearSelection);
    C4DGuidesEditor& editor = user->GetGuidesEditor();
    if (parameters.GetType() == Brushes::Select && clearSelection)
        editor.GetEditableGuides().SetSelectedStrandIds(nullptr, 0);
    UpdateBrushParametersSurfaceMesh();

    double dx = 0, dy = 0;
    BaseContainer channels;
    while (window->MouseDrag(&dx, &dy, &channels) == MOUSEDRAGRESULT::CONTINUE) {
        // The host also reports steps without movement; skipping them keeps the brush from being
        // applied again on the spot. A press at x 100 followed by steps of 3, 0 and 2 gives two
        // moves, 100 to 103 and 103 to 105.
        if (dx == 0 && dy == 0) continue;
        previousX_ = x_;
        previousY_ = y_;
        x_ += dx;
        y_ += dy;
        if (!ApplyAfterRelease()) {
            if (user->UseTabletPressure()) {
                const double pressure = channels.GetFloat(BFM_INPUT_VALUE_REAL);
                // A pressure of zero or less is ignored, and the last positive one stays in force.
                if (pressure > 0) parameters.SetPressure(static_cast<float>(pressure));
            }
            // A failed move leaves the loop but not the method: the drag is still ended and the
            // undo step closed below.
            if (!MoveBrush(doc, buttons)) break;
        }
        DrawViews();
    }
    // A brush of this kind does nothing but redraw during the drag and is applied here once.
    // `previousX_` and `previousY_` then hold only the last step, while `startX_` and `startY_`
    // still hold the press.
    if (ApplyAfterRelease()) MoveBrush(doc, buttons);
    isDragging_ = false;

    if (window->MouseDragEnd() == MOUSEDRAGRESULT::ESCAPE) {
        // Nothing of the stroke stays: the working copy and the shown guides go, and the undo restores the node.
        editor.AbandonChanges();
        // The step has to be closed before it can be undone. `PostCompute` is skipped on this
        // path, so the brush commits nothing.
        doc->EndUndo();
        doc->DoUndo();
        return true;
    }
    if (parameters.GetType() != Brushes::Paint) {
        if (parameters.GetType() == Brushes::Select) {
            user->InvalidateBrushSelection();
        } else if (const int distance = user->GetAutoPushAwayDistance(); distance >= 0) {
            const auto* guides = dynamic_cast<const Hair*>(&editor.GetEditableGuides());
            const auto mesh = guides && guides->HasDistributionMesh() ? guides->GetDistributionMeshSA() : nullptr;
            editor.PushAwayFromMesh(parameters.GetAffectSelectedOnly(), static_cast<float>(distance), mesh.get());
        }
    }
    if (auto* brush = parameters.GetBrush()) brush->PostCompute();
    doc->EndUndo();
    return true;
}

// Applies the segment from the previous to the present position, then extends a selection to
// groups if the modifier asks for it, and last refreshes the shown guides, so that they include
// both. False when there is no brush, when the editor is not a `C4DGuidesEditor` or when the
// refresh fails.
bool EditGuidesBrushTool::MoveBrush(BaseDocument* doc, ModifierButtons buttons) {
    Brushes& parameters = GetBrushParameters();
    auto* brush = parameters.GetBrush();
    if (!brush) return false;
    parameters.CursorPosition = view3d_.GetViewPos(x_, y_);
    brush->BrushMoved(view3d_.GetViewPos(previousX_, previousY_), parameters.CursorPosition, buttons);
    IBrushUser* user = GetBrushUser(doc);
    if (parameters.GetType() == Brushes::Select && user && user->IsBrushSelectByGroup()) ModifySelectionByGroup();
    auto* editor = dynamic_cast<C4DGuidesEditor*>(parameters.GuidesEditor);
    return editor && editor->UpdateCachedGuides();
}

// Compares each strand's selection before the stroke with the present one. Say strands 2, 4 and 7
// form group 5, none was selected, and the stroke has selected 4. Strand 2 is unchanged and keeps
// false for now; strand 4 changed, so all three become true and the group is settled; strand 7 is
// then passed over.
void EditGuidesBrushTool::ModifySelectionByGroup() {
    auto* editor = dynamic_cast<C4DGuidesEditor*>(GetBrushParameters().GuidesEditor);
    if (!editor) return;
    const Quorvel::Plumara::HairSelectionStatus before(editor->GetGuidesBeforeEditing(), true, false, false);
    IHair& guides = editor->GetEditableGuides();
    const Quorvel::Plumara::HairSelectionStatus after(guides, true, false, false);
    const int count = guides.GetStrandCount();
    // Starts as all zeros, so guides without strand groups count as group 0 throughout and the
    // selection stays as the brush made it.
    std::vector<int> groups(count, 0);
    if (guides.HasStrandGroups()) guides.GetStrandGroups(0, count, groups.data());

    // Bucketed once, so that a group's strands are found without another pass over all strands.
    std::map<int, std::vector<int>> members;
    for (int i = 0; i < count; ++i) members[groups[i]].push_back(i);

    // A group takes the state of its first strand whose selection the stroke changed; those of group 0 keep their own.
    std::vector<bool> result(count, false);
    std::unordered_set<int> settled;
    for (int i = 0; i < count; ++i) {
        const bool selectedNow = after.IsSelected(i);
        const int group = groups[i];
        if (group == 0 || (!settled.contains(group) && before.IsSelected(i) == selectedNow)) {
            result[i] = selectedNow;
        } else if (!settled.contains(group)) {
            // Also overwrites members visited earlier, which had only taken their own unchanged
            // state.
            for (const int member : members[group]) result[member] = selectedNow;
            settled.insert(group);
        }
    }
    dynamic_cast<Hair&>(guides).SetStrandSelection(result);
}

bool EditGuidesBrushTool::KeyboardInput(BaseDocument* doc, BaseContainer&, BaseDraw*, EditorWindow*,
                                        const BaseContainer& input) {
    // Comma and full stop step by 1, the square brackets by 5. For any other key the method
    // returns false, so the host can use it.
    static const std::map<int, int> steps = {{',', -1}, {'.', 1}, {'[', -5}, {']', 5}};
    const auto step = steps.find(input.GetInt32(BFM_INPUT_CHANNEL));
    if (step == steps.end()) return false;
    return ModifyBrushSize(doc, step->second, input.GetInt32(BFM_INPUT_QUALIFIER));
}

bool EditGuidesBrushTool::ModifyBrushSize(const BaseDocument* doc, int step, int qualifiers) {
    IBrushUser* user = GetBrushUser(doc);
    if (!user) return false;
    // Control steps the strength, also when Shift is held with it; no qualifier steps the size.
    // With Shift alone neither value moves, yet the key counts as handled.
    if (qualifiers & QCTRL) {
        user->StepBrushStrengthAttribute(step);
    } else if (!(qualifiers & QSHIFT)) {
        user->StepBrushSizeAttribute(step);
    }
    UpdateBrushParameters(doc);
    EventAdd(static_cast<EVENT>(4));
    return true;
}

TOOLDRAW EditGuidesBrushTool::Draw(BaseDocument* doc, BaseContainer&, BaseDraw* view, BaseDrawHelp*, BaseThread*,
                                   TOOLDRAWFLAGS flags) {
    if (!HasAny(flags, TOOLDRAWFLAGS::HIGHLIGHT) || view != activeView_) return TOOLDRAW::NONE;
    // During a drag the parameters are used as the stroke set them, because filling them again
    // from the modifier would interfere with the stroke in progress. Otherwise they are refreshed,
    // so the brush follows changed settings.
    if (isDragging_ ? areParametersValid_ : UpdateBrushParameters(doc)) DrawBrush(view);
    return TOOLDRAW::HIGHLIGHTS;
}

void EditGuidesBrushTool::DrawBrush(BaseDraw* view) {
    C4DDrawable drawable(view);
    if (const auto* brush = GetBrushParameters().GetBrush()) brush->DrawBrush(drawable);
}

// Mirrors the curve once per resize and keeps it in `falloff_`; the early return matters, as a
// second mirroring would turn it back. The returned pointer belongs to `falloff_` and ends with
// it.
const SplineData* EditGuidesBrushTool::AllocFalloffData(const BaseList2D* node) {
    if (const auto* spline = falloff_.GetCustom<SplineData>()) return spline;
    SplineData* spline = GetNodeSplineData(node, EditGuidesModifier::BrushAttenuation, falloff_);
    if (!spline) return nullptr;
    // The display runs from the brush's rim to its centre.
    std::vector<CustomSplineKnot> knots = spline->GetKnots();
    double minimum = 0;
    // Each x becomes 1 - x, and a knot that is the lowest so far moves 0.01 to the right, which
    // leaves room for the zero knot added below. Knots at 0, 0.5 and 1 become 1 (clamped from
    // 1.01), 0.51 and 0.01; the added knot lies at 0, so the curve rises from zero at the rim.
    for (std::size_t k = 0; k < knots.size(); ++k) {
        const double x = 1 - knots[k].position.x;
        if (k == 0 || x < minimum) {
            minimum = x;
            knots[k].position.x = std::clamp(x + 0.01, 0.0, 1.0);
        } else {
            knots[k].position.x = x;
        }
    }
    knots.push_back({.position = Vector(minimum, 0, 0)});
    // Mirroring reverses the order and the new knot comes last, so the knots are sorted by x
    // again.
    std::ranges::sort(knots, {}, [](const CustomSplineKnot& knot) { return knot.position.x; });
    spline->SetKnots(std::move(knots));
    return spline;
}

bool EditGuidesBrushTool::Message(BaseDocument* doc, BaseContainer& data, int type, void* messageData) {
    if (type == MSG_TOOL_ASK && messageData) {
        auto& question = *static_cast<ToolAskMsgData*>(messageData);
        // The resize message is answered with this position, so the falloff display is centred
        // where the cursor was when the host asked.
        askedX = question.cursor_x;
        askedY = question.cursor_y;
        question.use_middlemouse = question.resize_allowed = true;
    }
    if (type == MSG_TOOL_RESIZE && messageData) {
        auto& record = *static_cast<ToolResizeData*>(messageData);
        if (record.data) {
            IBrushUser* user = GetBrushUser(doc);
            if (!user) return false;
            BaseList2D* node = user->GetBrushUserNode();
            // Through the node, which answers with the present brush type's own values.
            GeData value;
            node->GetParameter(DescID(EditGuidesModifier::BrushSize), value);
            int size = value.GetInt32();
            node->GetParameter(DescID(EditGuidesModifier::BrushStrength), value);
            double strength = value.GetFloat();
            switch (record.pass) {
                case ToolResizeData::RESIZE_PASS_INIT:
                    record.cursor_text = "Resize Init";
                    record.cross_type = record.falloff.show = true;
                    record.falloff.size = size;
                    record.falloff.strength = std::clamp(strength, 0.0, 1.0);
                    record.falloff.position = Vector(askedX, askedY, 0);
                    record.falloff.offset = 0;
                    // Points into `falloff_`, which therefore has to last until the final pass.
                    record.falloff.curve = AllocFalloffData(node);
                    record.data->SetInt32(SizeValue, size);
                    record.data->SetFloat(StrengthValue, strength);
                    break;
                case ToolResizeData::RESIZE_PASS_RESIZE:
                    if (record.horizontal) {
                        size += record.delta;
                        record.falloff.size = size;
                        record.cursor_text = "Resize Size";
                        record.data->SetInt32(SizeValue, size);
                        node->SetParameter(DescID(EditGuidesModifier::BrushSize), size, DESCFLAGS_SET::NONE);
                    } else {
                        // A vertical delta counts in hundredths, so 5 adds 0.05 to the strength.
                        // The clamp below bounds only what is displayed.
                        strength += static_cast<float>(record.delta * 0.01f);
                        record.falloff.strength = std::clamp(strength, 0.0, 1.0);
                        record.cursor_text = "Resize Pressure";
                        record.data->SetFloat(StrengthValue, strength);
                        node->SetParameter(DescID(EditGuidesModifier::BrushStrength), strength, DESCFLAGS_SET::NONE);
                    }
                    break;
                // Drops the mirrored curve, so that the next resize reads the modifier's falloff
                // afresh.
                case ToolResizeData::RESIZE_PASS_END: falloff_ = GeData(); break;
                default: break;
            }
            record.changed = true;
        }
    }
    return DescriptionToolData::Message(doc, data, type, messageData);
}

// The id has to equal what `GetToolPluginId` returns, which `GetCursorInfo` also uses to tell this
// tool from its subclasses.
bool RegisterEditGuidesBrushTool() {
    return RegisterToolPlugin(PluginId::EditGuidesBrushTool, GeLoadString(StringId::EditGuidesBrushTool), 0x10000000,
                              AutoIcon("EditGuidesBrushModeTool"), GeLoadString(StringId::EditGuidesBrushToolHelp),
                              std::make_unique<GuardedTool<EditGuidesBrushTool>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
