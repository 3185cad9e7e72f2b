/*
 * Turns a press and drag in the viewport into one component of the selected operator. Cursor
 * feedback stores the pixel that the press later tests against the mesh, so it has to run before
 * the mouse input. The press yields a surface point and the plane of the triangle that was hit;
 * the drag then follows the cursor within that plane and hands each new point to the operator.
 * What a component is and how it is kept is left to the operator.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraSurfaceDragTool.h"

#include <cmath>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Tools/EditorWindow.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/IPlumaraSurfaceDragToolUser.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

IPlumaraSurfaceDragToolUser* PlumaraSurfaceDragTool::GetSelectedOperatorSurfaceToolUser(const BaseDocument* doc) const {
    // The operator class and the interface need not be related, hence the dynamic cast. An
    // operator without the interface gives null, which the callers treat like no operator at all.
    return dynamic_cast<IPlumaraSurfaceDragToolUser*>(GetSelectedOperator(doc));
}

bool PlumaraSurfaceDragTool::GetCursorInfo(BaseDocument* doc, BaseContainer&, BaseDraw* view, double x, double y,
                                           BaseContainer& info) {
    switch (TakeCursor(GetSelectedOperatorSurfaceToolUser(doc) != nullptr, view, info)) {
        case CursorPlace::NoOperator: return false;
        case CursorPlace::Left: return true;
        case CursorPlace::InView: break;
    }
    cursorX_ = static_cast<int>(x);
    cursorY_ = static_cast<int>(y);
    StatusSetText("Click over the mesh and drag");
    return true;
}

bool PlumaraSurfaceDragTool::MouseInput(BaseDocument* doc, BaseContainer&, BaseDraw* view, EditorWindow* window,
                                        const BaseContainer& input) {
    UpdateActiveView(view);
    IPlumaraSurfaceDragToolUser* user = GetSelectedOperatorSurfaceToolUser(doc);
    if (!user) return false;
    TriangleMeshAccess* mesh = user->GetSurfaceToolMeshAccessHandle();
    if (!mesh) return false;
    const Matrix meshToWorld = mesh->GetMatrix(doc);
    BaseObject* node = GetSelectedOperatorNode(doc);
    // This check and the others that can reject the press come before StartUndo, so a rejected
    // press leaves no undo step open.
    if (!node || !window) return false;

    const int channel = input.GetInt32(BFM_INPUT_CHANNEL);
    if (channel != BFM_INPUT_MOUSELEFT && channel != BFM_INPUT_MOUSERIGHT) return true;
    const int dragKey = channel == BFM_INPUT_MOUSELEFT ? KEY_MLEFT : KEY_MRIGHT;
    const int qualifier = input.GetInt32(BFM_INPUT_QUALIFIER);

    // The press hits where the cursor was last shown, which is what the artist aimed at.
    int triangle = 0;
    Vector weights;
    if (!GetMeshIntersection(doc, view, mesh, cursorX_, cursorY_, triangle, weights, false)) {
        StatusSetText("Click inside the distribution mesh");
        return false;
    }
    const double corners[3] = {weights.x, weights.y, weights.z};
    Vector local;
    // The weights blend the triangle's corners into the point that was hit, still in the mesh's
    // own space: (0.5, 0.25, 0.25) takes half of the first corner and a quarter of each other one.
    for (int corner = 0; corner < 3; ++corner)
        local += Vector(GetVertex(mesh, GetFaceVertex(mesh, triangle, corner))) *
                 static_cast<double>(static_cast<float>(corners[corner]));
    const Vector surfacePoint = meshToWorld * Vector(Vector32(local));
    // Unlike the surface point, the normal is not transformed here; GetPlaneIntersection receives
    // meshToWorld along with it.
    const Vector planeNormal = GetTriangleNormalDirection(mesh, triangle);

    doc->StartUndo();
    // The node has to be recorded before the operator changes it, since the undo step restores the
    // state found at this moment.
    doc->AddUndo(UNDOTYPE::CHANGE, node);
    startX_ = x_ = previousX_ = input.GetFloat(BFM_INPUT_X);
    startY_ = y_ = previousY_ = input.GetFloat(BFM_INPUT_Y);
    window->MouseDragStart(dragKey, x_, y_);
    hasAskedForComponent_ = false;
    int component = -1;

    double dx = 0, dy = 0;
    BaseContainer channels;
    while (window->MouseDrag(&dx, &dy, &channels) == MOUSEDRAGRESULT::CONTINUE) {
        // A press without movement never gets past this line, so a plain click adds no component.
        if (dx == 0 && dy == 0) continue;
        previousX_ = x_;
        previousY_ = y_;
        x_ += dx;
        y_ += dy;
        // The component stays in the plane of the pressed triangle, also where the cursor leaves the mesh.
        Vector dragPoint;
        // A cursor position that yields no point on the plane is skipped. The position was already
        // advanced above, so the next movement continues from the right pixel.
        if (!GetPlaneIntersection(view, static_cast<int>(x_), static_cast<int>(y_), meshToWorld, surfacePoint,
                                  planeNormal, dragPoint))
            continue;
        // The operator is asked once per drag. After a refusal the component stays negative, so
        // the later movements neither ask again nor update anything.
        if (!hasAskedForComponent_) {
            component = user->SurfaceToolAddComponent(doc, surfacePoint, dragPoint, qualifier);
            if (component < 0) StatusSetText("Unable to add component");
            hasAskedForComponent_ = true;
        }
        if (component >= 0) {
            // This is the straight distance from the press, not the length of the path, cut to
            // whole pixels: 10 across and 5 down give 11.
            const auto distance = static_cast<int>(static_cast<float>(std::hypot(x_ - startX_, y_ - startY_)));
            user->SurfaceToolUpdateComponent(doc, component, surfacePoint, dragPoint, distance);
        }
        DrawViews();
    }
    // The operator is told of the end also when the drag was escaped, which is only found out by
    // MouseDragEnd below.
    if (component >= 0) user->SurfaceToolFinishedComponent(doc, component);
    hasAskedForComponent_ = false;

    if (window->MouseDragEnd() == MOUSEDRAGRESULT::ESCAPE)
        doc->DoUndo();
    else
        doc->EndUndo();
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
