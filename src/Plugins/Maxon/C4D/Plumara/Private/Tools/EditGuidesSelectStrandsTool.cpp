/*
 * Provides two selection tools on top of the brush tool: a circle that follows the cursor, and a
 * rectangle that is applied as one square brush. Both first bring the operator into a mode that
 * allows selecting, and both set the type, shape and size of the brush before it is used. The
 * rectangle tool keeps its two corners in the start and current cursor positions, and replaces
 * both with the centre when the brush is applied.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesSelectStrandsTool.h"

#include <cmath>

#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Interface/Drawing.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IBrushUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Brushes = Quorvel::Plumara::Brushes::Parameters;

namespace {

/// The clump modifier's choice of what its tools do; 2 selects guides.
constexpr int ClumpEditMode = 2024;

}  // namespace

int EditGuidesSelectStrandsTool::GetToolPluginId() {
    return PluginId::EditGuidesSelectStrandsTool;
}

const std::vector<int>& EditGuidesSelectStrandsTool::GetOperatorPluginIds() const {
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid. The rectangle tool inherits it.
    static const std::vector<int> ids = {PluginId::EditGuidesModifier, PluginId::ClumpModifier};
    return ids;
}

void EditGuidesSelectStrandsTool::ConfigurePlumaraToolOperator(BaseObject* op) const {
    if (!op) return;
    const BaseContainer& values = *op->GetDataInstance();
    // Only mode 0 is replaced; a clump modifier that is already in another mode keeps it.
    if (op->GetType() == PluginId::ClumpModifier && values.GetInt32(ClumpEditMode) == 0)
        op->SetParameter(DescID(ClumpEditMode), 2, DESCFLAGS_SET::NONE);
    if (op->GetType() == PluginId::EditGuidesModifier) {
        const int mode = values.GetInt32(EditGuidesModifier::EditingMode);
        // Modes 1 and 2 both stay as they are, so starting the tool in the roots mode does not
        // throw the artist out of it; mode 0, for example, becomes 2.
        if (mode != 1 && mode != 2) op->SetParameter(DescID(EditGuidesModifier::EditingMode), 2, DESCFLAGS_SET::NONE);
    }
}

void EditGuidesSelectStrandsTool::UpdateBrushParameters(IBrushUser& user) {
    // Only the brush is the tool's own: the other settings stay as the brush tool last set them.
    Brushes& parameters = GetBrushParameters();
    parameters.SetType(Brushes::Select);
    parameters.SetShape(Brushes::Circle);
    const auto radius = static_cast<float>(user.GetBrushRadius());
    parameters.SetSize(radius, radius);
}

void EditGuidesSelectStrandsTool::DrawBrush(BaseDraw* view) {
    const double r = GetBrushParameters().GetBrushRadius();
    // The cursor position is in pixels, so the screen matrix has to be set before the circle is
    // drawn. The circle's own matrix has the cursor as its origin and axes of length r, which
    // gives it the radius r.
    view->SetMatrix_Screen();
    view->SetPen(Vector(1, 1, 1));
    view->DrawCircle(Matrix(Vector(x_, y_, 0), Vector(r, 0, 0), Vector(0, r, 0), Vector(0, 0, 1)));
}

int EditGuidesSelectStrandsRectTool::GetToolPluginId() {
    return PluginId::EditGuidesSelectStrandsRectTool;
}

Vector EditGuidesSelectStrandsRectTool::GetRectSize() const {
    // The size keeps the sign of the drag: from (200, 100) to (150, 180) it is (-50, 80, 0).
    return isDragging_ ? Vector(x_ - startX_, y_ - startY_, 0) : Vector();
}

void EditGuidesSelectStrandsRectTool::UpdateBrushParameters(IBrushUser&) {
    Brushes& parameters = GetBrushParameters();
    parameters.SetType(Brushes::Select);
    parameters.SetShape(Brushes::Square);
    const Vector size = GetRectSize();
    // The sign is dropped here, so the direction of the drag does not matter: (-50, 80) becomes a
    // brush of 50 by 80.
    parameters.SetSize(static_cast<float>(std::abs(size.x)), static_cast<float>(std::abs(size.y)));
}

bool EditGuidesSelectStrandsRectTool::MoveBrush(BaseDocument* doc, Quorvel::Plumara::Brushes::ModifierButtons buttons) {
    // The size has to be taken before the corners are moved together below, because GetRectSize
    // gives zero afterwards.
    if (IBrushUser* user = GetBrushUser(doc)) UpdateBrushParameters(*user);
    if (isDragging_) {
        // A drag from (200, 100) to (150, 180) has its centre at (175, 140). Start, current and
        // previous position all move there, so the base class sees the brush at the centre and
        // without any movement.
        const double centreX = startX_ + (x_ - startX_) * 0.5, centreY = startY_ + (y_ - startY_) * 0.5;
        startX_ = x_ = previousX_ = centreX;
        startY_ = y_ = previousY_ = centreY;
    }
    return EditGuidesBrushTool::MoveBrush(doc, buttons);
}

void EditGuidesSelectStrandsRectTool::DrawBrush(BaseDraw* view) {
    if (!isDragging_) return;
    view->SetMatrix_Screen();
    DrawRectangle2D(view, startX_, startY_, x_, y_, Vector(1, 1, 1));
}

bool RegisterEditGuidesSelectStrandsTool() {
    return RegisterToolPlugin(
        PluginId::EditGuidesSelectStrandsTool, GeLoadString(StringId::EditGuidesSelectStrandsTool), 0x10000000,
        AutoIcon("EditGuidesSelectStrandTool"), GeLoadString(StringId::EditGuidesSelectStrandsToolHelp),
        std::make_unique<GuardedTool<EditGuidesSelectStrandsTool>>());
}

bool RegisterEditGuidesSelectStrandsRectTool() {
    return RegisterToolPlugin(
        PluginId::EditGuidesSelectStrandsRectTool, GeLoadString(StringId::EditGuidesSelectStrandsRectTool), 0x10000000,
        AutoIcon("EditGuidesSelectStrandRectTool"), GeLoadString(StringId::EditGuidesSelectStrandsRectToolHelp),
        std::make_unique<GuardedTool<EditGuidesSelectStrandsRectTool>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
