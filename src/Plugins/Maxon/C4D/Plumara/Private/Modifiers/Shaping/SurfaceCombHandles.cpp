// The surface comb modifier's handles: the sinks' roots and tips in the viewport.

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/HostMath.h"
#include "Plugins/Maxon/C4D/Interface/Drawing.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedBaseDrawParameters.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector3f;
using Quorvel::Plumara::SinkType;

namespace {

// Distances on the screen, in pixels, between the root and the tip of a sink.
constexpr double ShortestTip = 50, LongestTip = 250;
constexpr double ArrowHeadAngle = 15, ArrowHeadLength = 25;

// Parallel arrays with one element for each sink. They can differ in length, so a reader checks
// the size of the one it indexes.
struct StoredSinks {
    std::vector<int> faces, types;
    std::vector<Vector> coordinates, directions;
};

// Copies the arrays out of the node. One that the node lacks leaves its vector empty, and the
// callers then fall back to defaults.
StoredSinks ReadSinks(const GeListNode* node) {
    StoredSinks sinks;
    GeData holder;
    if (const auto* array = GetNodeIntegerArray(node, SurfaceCombModifier::SinkFaces, holder))
        array->GetVectorOfInt(sinks.faces);
    if (const auto* array = GetNodeIntegerArray(node, SurfaceCombModifier::SinkTypes, holder))
        array->GetVectorOfInt(sinks.types);
    if (const auto* array = GetNodeVectorArray(node, SurfaceCombModifier::SinkCoordinates, holder))
        array->GetVectorOfVector(sinks.coordinates);
    if (const auto* array = GetNodeVectorArray(node, SurfaceCombModifier::SinkDirections, holder))
        array->GetVectorOfVector(sinks.directions);
    return sinks;
}

// A sink without a stored type counts as a point sink. Only the upper end is checked, so the sink
// must be 0 or more.
bool IsDirectional(const StoredSinks& sinks, int sink) {
    return sink < std::ssize(sinks.types) && sinks.types[sink] == int(SinkType::Directional);
}

/// A face past the mesh's is its last; -1 for a mesh without faces.
int ClampFace(const std::vector<int>& faces, int sink, int faceCount) {
    const int face = sink < std::ssize(faces) ? faces[sink] : -1;
    // With 10 faces, a stored 4 stays 4, while 12, -1 and a missing element all become 9.
    return faceCount == 0 ? -1 : (face < 0 || face >= faceCount ? faceCount - 1 : face);
}

/// Moves a tip along its screen ray, at its depth, until it shows between the shortest and longest distance from its
/// root; a long one is then put back on the line from the root through the tip.
Vector KeepTipInReach(const BaseView& view, const Vector& root, const Vector& tip) {
    const Vector rootOnScreen = view.WS(root), tipOnScreen = view.WS(tip);
    // The depth is left out, so that the length is in pixels alone.
    const Vector offset(tipOnScreen.x - rootOnScreen.x, tipOnScreen.y - rootOnScreen.y, 0);
    const double distance = offset.GetLength();
    // A tip that falls exactly on its root gives no direction to move along, and would make the
    // scale below divide by zero.
    if (distance <= 0 || (distance >= ShortestTip && distance <= LongestTip)) return tip;
    const double reach = std::clamp(distance, ShortestTip, LongestTip);
    // A tip 20 pixels away is scaled by 50 / 20 = 2.5, and one 500 pixels away by 250 / 500 = 0.5.
    Vector moved = rootOnScreen + offset * (reach / distance);
    // The sum above has the root's depth, because the offset has none; the tip's own is put back
    // before the return to world space.
    moved.z = tipOnScreen.z;
    const Vector result = view.SW(moved);
    // In a perspective view, a move at constant depth can turn the direction in space. Projecting
    // onto the line from the root undoes that for a tip that was too far.
    return distance > LongestTip ? GetClosestPointOnLine(root, tip - root, result) : result;
}

}  // namespace

// Needs the view to measure pixels, so the callers set it first. The result holds for that view
// and camera only, and has to be made again when either changes or the sinks are rebuilt.
void SurfaceCombModifier::ValidateHandlePositions() {
    if (!view_) return;
    handles_.clear();
    const StoredSinks sinks = ReadSinks(Get());
    const int faceCount = mesh_ ? mesh_->GetTriangleCount() : 0;
    const Matrix toWorld = GetObject()->GetMg(), toObject = toWorld.GetInverse();
    for (int sink = 0; sink < GetInt(SinkCount) && mesh_; ++sink) {
        const int face = ClampFace(sinks.faces, sink, faceCount);
        // Only a mesh without faces gives -1, and it does so for every sink, so there is no point
        // in going on.
        if (face < 0) break;
        const Vector3f weights =
            GetCommonValue(sink < std::ssize(sinks.coordinates) ? sinks.coordinates[sink] : Vector());
        const Vector3f direction =
            GetCommonValue(sink < std::ssize(sinks.directions) ? sinks.directions[sink] : Vector());
        Geometry::Vector3i corners;
        mesh_->GetTriangleVerticesIndices(face, 1, &corners);
        Vector3f root{};
        // The coordinate holds the weights of the three corners: (0.5, 0.5, 0) is the middle of
        // the edge between the first two.
        for (int corner = 0; corner < 3; ++corner) root += mesh_->GetVertex(corners[corner]) * weights[corner];
        // The direction is stored in the frame of the triangle, so it is turned into the object's
        // space before it is added to the root.
        const Vector3f tip =
            root + TransformVector(Quorvel::Plumara::GetFaceToObjectTransform(*mesh_, face, weights), direction);
        const Vector rootInWorld = toWorld * GetHostValue(root);
        const Vector tipInWorld = KeepTipInReach(*view_, rootInWorld, toWorld * GetHostValue(tip));
        // Kept in the object's space, since drawing sets the object's matrix and picking
        // multiplies by it.
        handles_.push_back({toObject * rootInWorld, toObject * tipInWorld});
    }
    areHandlesValid_ = true;
}

// The unit normal in the mesh's own space, or nothing without a mesh or faces. Corners (0,0,0),
// (1,0,0) and (0,1,0) give (0,0,1).
std::optional<Vector> SurfaceCombModifier::FindFaceNormal(int sink) const {
    const int faceCount = mesh_ ? mesh_->GetTriangleCount() : 0;
    const int face = ClampFace(ReadSinks(Get()).faces, sink, faceCount);
    if (face < 0) return std::nullopt;
    Geometry::Vector3i corners;
    mesh_->GetTriangleVerticesIndices(face, 1, &corners);
    const Vector3f a = mesh_->GetVertex(corners[0]), b = mesh_->GetVertex(corners[1]), c = mesh_->GetVertex(corners[2]);
    return GetHostValue(Cross(b - a, c - a).normalized());
}

int SurfaceCombModifier::DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) {
    if (HasAny(qualifier, QUALIFIER::CTRL) || !IsInStack() || !PlOperator::GetHairObject(op)) return NOTOK;
    // Tips are placed by their distance in pixels, so another view or a moved camera makes the
    // stored places stale.
    if (!areHandlesValid_ || view != view_ || view->GetMg() != viewCamera_) {
        view_ = view;
        viewCamera_ = view->GetMg();
        ValidateHandlePositions();
    }
    const StoredSinks sinks = ReadSinks(Get());
    const Matrix toWorld = op->GetMg();
    // Runs backwards through the drawing order, so that of two handles in the same spot the one
    // drawn last is picked. Three sinks are tried from 5 down to 0; with no handles the loop
    // starts at -1 and does not run.
    for (int handle = 2 * std::ssize(handles_) - 1; handle >= 0; --handle) {
        const int sink = handle / 2;
        const bool isTip = handle % 2 == 1;
        // A point sink's tip is not drawn, so it must not be picked either.
        if (isTip && !IsDirectional(sinks, sink)) continue;
        const Vector point = toWorld * (isTip ? handles_[sink].tip : handles_[sink].root);
        if (!view->PointInRange(point, x, y)) continue;
        // The drag is measured from this copy, as the handles themselves are placed anew while the
        // sink moves.
        dragStart_ = handles_[sink];
        SetNodeInt32(Get(), SelectedSink, sink);
        EventAdd();
        return handle;
    }
    return NOTOK;
}

// Relies on an earlier DetectHandle for the start of the drag, and on an evaluation having opened
// the surface. Each call works from that start and not from the last step, so errors do not add
// up.
bool SurfaceCombModifier::MoveHandle(BaseObject* op, BaseObject*, const Vector& mousePosition, int handle, QUALIFIER,
                                     BaseDraw* view) {
    if (!IsBeingEdited(access_) || handle < 0) return false;
    BaseDocument* doc = op->GetDocument();
    const Matrix meshToWorld = access_->GetMatrix(doc);
    const Vector root0 = meshToWorld * dragStart_.root, tip0 = meshToWorld * dragStart_.tip;
    const int sink = handle / 2;
    const bool isTip = handle % 2 == 1;

    Vector root = root0, tip = tip0, hit;
    if (!isTip && GetMeshIntersection(doc, view, access_, mousePosition.x, mousePosition.y, hit)) {
        root = hit;
        // The tip moves by the same offset as the root: if the root goes from (0,0,0) to (5,0,0),
        // a tip at (0,10,0) goes to (5,10,0).
        tip = tip0 + (hit - root0);
    } else {
        // Reached by every tip, and by a root when the mouse is off the mesh. The mouse is then
        // followed in the plane through the starting root, along the sink's triangle.
        const std::optional<Vector> normal = FindFaceNormal(sink);
        if (!normal || !GetPlaneIntersection(view, mousePosition.x, mousePosition.y, meshToWorld, root0, *normal, hit))
            return false;
        if (isTip) {
            tip = hit;
        } else {
            root = hit;
            tip = tip0 + (hit - root0);
        }
    }
    // A drag distance of 0 keeps the sink's type, since only a longer one turns it into a
    // directional sink.
    return SurfaceToolUpdateComponent(doc, sink, root, tip, 0);
}

DRAWRESULT SurfaceCombModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    const DRAWRESULT result = ShapingModifier::Draw(op, pass, view, help);
    // The scene hook's call, without a help, draws only the strands being edited: the sinks were drawn already.
    if (pass != DRAWPASS::OBJECT || !help || !IsSelected(op) || !IsEnabled(op) || !IsInStack()) return result;
    // The same test as in DetectHandle: whichever comes first after a change of view places the
    // handles.
    if (view != view_ || view->GetMg() != viewCamera_) {
        view_ = view;
        viewCamera_ = view->GetMg();
        areHandlesValid_ = false;
    }
    if (!areHandlesValid_) ValidateHandlePositions();

    const ScopedBaseDrawParameters parameters(view);
    view->SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 2);
    // The handles are in the object's space. The matrix is reset at the end, so that later drawing
    // is not placed by this object.
    view->SetMatrix_Matrix(op, op->GetMg());
    const StoredSinks sinks = ReadSinks(Get());
    const int selected = GetInt(SelectedSink), highlighted = view->GetHighlightHandle(op);
    for (int handle = 0; handle < 2 * GetInt(SinkCount); ++handle) {
        const int sink = handle / 2;
        const bool isTip = handle % 2 == 1, isDirectional = IsDirectional(sinks, sink);
        const SinkHandles place = sink < std::ssize(handles_) ? handles_[sink] : SinkHandles{};
        // The arrow belongs to the pass of the root's handle, so it is drawn once for each
        // directional sink and lies beneath both handles.
        if (!isTip && isDirectional) {
            const Vector color = sink == selected ? GetViewColor(VIEWCOLOR_ACTIVEPOINT) : Vector(0.8, 0, 0);
            DrawArrow3D(view, place.root, place.tip, color, ArrowHeadAngle, ArrowHeadLength);
        }
        if (isTip && !isDirectional) continue;
        view->SetPen(GetViewColor(handle == highlighted ? VIEWCOLOR_SELECTION_PREVIEW : VIEWCOLOR_ACTIVEPOINT));
        view->DrawHandle(isTip ? place.tip : place.root, DRAWHANDLE::BIG);
    }
    view->SetMatrix_Matrix(nullptr, {});
    return DRAWRESULT::OK;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
