// Hand-drawn partings. Each is stored as a place on a triangle and half of its length in the surface frame there, so
// that it follows the mesh.

#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedBaseDrawParameters.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using enum HairFromGuidesModifier::Parameter;
using Geometry::Vector3f;

// A viewport handle is numbered parting * HandlesPerParting + kind, so handle 7 is the PlusEnd of
// parting 2. The order must match the handles that RebuildPartings fills in: the centre, then
// centre + half, then centre - half.
enum Handle { Center, PlusEnd, MinusEnd, HandlesPerParting };

/// More partings than a scene can have been drawn with: a stored count above it is damaged.
constexpr int MaxPartingCount = 1 << 16;

struct PartingArray {
    int id;
    int typeId;
    /// The parameter that holds what a new element starts as.
    int defaultId;
};

// Initializing, growing and deleting all loop over this table, which keeps the arrays parallel:
// element i of each one belongs to parting i.
constexpr PartingArray PartingArrays[] = {
    {PartingFaces, IntegerArrayData::TypeId, DefaultPartingFace},
    {PartingCenters, VectorArrayData::TypeId, DefaultPartingCenter},
    {PartingHalves, VectorArrayData::TypeId, DefaultPartingHalf},
};

// Only lengthens arrays; one that already holds `count` elements or more is left as it is. New
// elements copy the node's default parameters, so InitializePartings must have set those. False as
// soon as one array can't be resized.
bool GrowPartingArrays(GeListNode* node, unsigned count) {
    return std::ranges::all_of(PartingArrays, [&](const PartingArray& array) {
        return GetNodeArraySize(node, array.typeId, array.id) >= count ||
               ResizeNodeArray(node, array.typeId, array.id, count, node->GetDataInstance()->GetData(array.defaultId));
    });
}

}  // namespace

void HairFromGuidesModifier::InitializePartings(GeListNode* node) {
    BaseContainer& data = *node->GetDataInstance();
    data.SetInt32(PartingCount, 0);
    data.SetInt32(SelectedParting, -1);
    // A face of -1 marks a parting that has no place on the mesh yet; RebuildPartings skips it.
    data.SetInt32(DefaultPartingFace, -1);
    data.SetVector(DefaultPartingCenter, {});
    data.SetVector(DefaultPartingHalf, {});
    for (const PartingArray& array : PartingArrays) InitializeNodeArray(node, array.typeId, array.id);
}

bool HairFromGuidesModifier::Read(GeListNode* node, HyperFile*, int) {
    BaseContainer& data = *node->GetDataInstance();
    const int count = data.GetInt32(PartingCount);
    // With a count of 3 and arrays of 3, 2 and 2 elements, the two short ones are filled up to 3
    // with defaults and nothing is cut.
    if (count >= 0 && count <= MaxPartingCount) {
        // Partings past the end of an array start unplaced, as new ones do.
        GrowPartingArrays(node, static_cast<unsigned>(count));
        return true;
    }
    // No artist draws so many: the count is damaged, and the partings are those that the arrays hold.
    unsigned longest = 0;
    // The longest array decides, so no stored element is dropped; the shorter ones are padded to
    // match it.
    for (const PartingArray& array : PartingArrays)
        longest = std::max(longest, GetNodeArraySize(node, array.typeId, array.id));
    PlPrintf("HairFromGuidesModifier:: The stored parting count %d is damaged; the %u stored partings are kept", count,
             longest);
    GrowPartingArrays(node, longest);
    data.SetInt32(PartingCount, static_cast<int>(longest));
    return true;
}

// Derives two lists from the stored arrays: `partings_` for drawing and dragging, and the
// generator's parting lines. Both are cleared first, so without a mesh there are neither handles
// nor lines.
void HairFromGuidesModifier::RebuildPartings() {
    partings_.clear();
    generator_.partingLines_.clear();
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = roots_.GetDistributionMeshSA();
    if (!mesh || mesh->GetTriangleCount() == 0) return;

    const std::vector<int> faces = ReadIntegers(Get(), PartingFaces);
    const std::vector<Vector3f> centers = ReadVectors(Get(), PartingCenters),
                                halves = ReadVectors(Get(), PartingHalves);
    // The shortest array sets the size, so each index below is valid in all three.
    partings_.resize(std::min({faces.size(), centers.size(), halves.size()}));
    for (size_t i = 0; i < partings_.size(); ++i) {
        // An unplaced parting keeps its slot, so that an index into `partings_` is also its index
        // in the arrays and in the handle numbers. The generator's list has no such gaps.
        if (faces[i] < 0) continue;
        // The mesh may have fewer triangles than the stored face expects: with 100 triangles, face
        // 140 becomes 99.
        const int face = std::min(faces[i], mesh->GetTriangleCount() - 1);
        const Vector3f center =
            Geometry::MeshSurfacePosition{face, centers[i]}.Interpolate(mesh->GetTriangleVertices(face).data());
        const Vector3f normal = mesh->GetTriangleNormalDirection(face);
        const Vector3f half =
            TransformVector(Quorvel::Plumara::GetFaceToObjectTransform(*mesh, face, centers[i]), halves[i]);
        // Perpendicular to both the surface normal and the parting, so it is the normal of the
        // plane that stands on the mesh along the parting. It is zero when the half has no length
        // or runs along the surface normal.
        const Vector3f across = Cross(normal, half);

        // The generator measures from a post at the centre, so its threshold is half the parting's length.
        generator_.partingLines_.push_back(
            {center, center + normal, across.length() > 0 ? across.normalized() : Vector3f(), half.length()});
        partings_[i] = {{GetHostValue(center), GetHostValue(center + half), GetHostValue(center - half)},
                        GetHostValue(normal),
                        true};
    }
    // One without a length has no plane, and would part every strand from its guides.
    std::erase_if(generator_.partingLines_, [](const auto& line) { return line.normal == Vector3f(); });
}

// Appends an unplaced parting and returns its index, or -1 when the arrays can't grow. It gets its
// place from SurfaceToolUpdateComponent, which is also what invalidates the guides.
int HairFromGuidesModifier::SurfaceToolAddComponent(BaseDocument*, const Vector&, const Vector&, int) {
    const int index = static_cast<int>(GetNodeIntegerArraySize(Get(), PartingFaces));
    if (!GrowPartingArrays(Get(), index + 1)) return -1;
    SetNodeInt32(Get(), PartingCount, index + 1);
    return index;
}

// Turns two world points, the centre and one end, into a face, a centre on it and a half in that
// face's frame. MoveHandle stores its drags through here too. Nothing is written when the points
// can't be converted.
bool HairFromGuidesModifier::SurfaceToolUpdateComponent(BaseDocument* doc, int component, const Vector& surfacePoint,
                                                        const Vector& dragPoint, int) {
    int face = -1;
    Vector center;
    Vector3f half;
    if (component < 0 || !GetFaceAndDirectionFromWorldCoordinates(doc, roots_.GetDistributionMesh(), surfacePoint,
                                                                  dragPoint, face, center, half))
        return false;
    // The face goes first: if it can't be stored, the centre, the half and the selection stay as
    // they were.
    if (!SetNodeArrayElement(Get(), IntegerArrayData::TypeId, PartingFaces, component, face)) return false;
    SetNodeArrayElement(Get(), VectorArrayData::TypeId, PartingCenters, component, center);
    SetNodeArrayElement(Get(), VectorArrayData::TypeId, PartingHalves, component, Vector(GetHostValue(half)));
    SetNodeInt32(Get(), SelectedParting, component);
    InvalidateGuideDependencies();
    EventAdd();
    return true;
}

// True when there is nothing to delete, but false when partings exist and none of them is
// selected.
bool HairFromGuidesModifier::DeleteSelectedParting() {
    const int count = static_cast<int>(GetNodeIntegerArraySize(Get(), PartingFaces));
    const int selected = GetNodeInt32(Get(), SelectedParting);
    if (count == 0) return true;
    if (selected < 0 || selected >= count) return false;

    BaseDocument* doc = GetObject()->GetDocument();
    if (doc) {
        doc->StartUndo();
        // The undo step records the object as it is now, so it has to come before the arrays
        // change.
        doc->AddUndo(UNDOTYPE::CHANGE, GetObject());
    }
    for (const PartingArray& array : PartingArrays) DeleteNodeArrayElement(Get(), array.typeId, array.id, selected);
    SetNodeInt32(Get(), PartingCount, count - 1);
    // The parting that moves into the gap becomes selected, or the new last one: with 3 partings,
    // deleting index 2 selects 1. Deleting the only one gives -1, no selection.
    SetNodeInt32(Get(), SelectedParting, std::min(selected, count - 2));
    if (doc) doc->EndUndo();
    InvalidateGuideDependencies();
    return true;
}

// The stored count can run ahead of `partings_` until the next rebuild: a count of 5 with 4
// rebuilt partings gives 12 handles. DrawPartings and DetectHandle index `partings_` by this
// number without a check of their own.
int HairFromGuidesModifier::GetHandlesCount() const {
    if (GetNodeBool(Get(), AutomaticPartings)) return 0;
    return HandlesPerParting * std::clamp(GetNodeInt32(Get(), PartingCount), 0, static_cast<int>(partings_.size()));
}

DRAWRESULT HairFromGuidesModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    const DRAWRESULT result = PlModifier::Draw(op, pass, view, help);
    if (pass == DRAWPASS::OBJECT && IsEnabled(op) && IsSelected(op) && IsInStack()) DrawPartings(op, *view);
    return result;
}

void HairFromGuidesModifier::DrawPartings(const BaseObject* op, BaseDraw& view) const {
    constexpr double FenceHeight = 50;
    constexpr int LineOffset = 4, HandleOffset = 5;
    const Vector red(0.8, 0, 0), yellow(0.8, 0.8, 0), active = GetViewColor(VIEWCOLOR_ACTIVEPOINT);

    const ScopedBaseDrawParameters savedParameters(&view);
    view.SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 2.0);
    // The handles are kept in object space, so the object's world matrix has to be set before
    // drawing.
    view.SetMatrix_Matrix(op, op->GetMg());
    const int selected = GetNodeInt32(op, SelectedParting);

    for (int i = 0; i < GetHandlesCount() / HandlesPerParting; ++i) {
        if (!partings_[i].isPlaced) continue;
        const auto& [center, plus, minus] = partings_[i].handles;
        const Vector up = partings_[i].normal * FenceHeight;
        view.LineZOffset(LineOffset);
        view.SetPen(i == selected ? yellow : red);
        view.DrawLine(plus, plus + up);
        view.DrawLine(minus, minus + up);
        view.DrawLine(plus + up, minus + up);
        view.SetPen(i == selected ? active : red);
        view.DrawLine(center, plus);
        view.DrawLine(center, minus);

        view.LineZOffset(HandleOffset);
        // The selected parting shows all three handles, the others only their centre. DetectHandle
        // follows the same rule and refuses the ends of an unselected parting.
        for (int handle = Center; handle <= (i == selected ? MinusEnd : Center); ++handle) {
            const bool isHighlighted = view.GetHighlightHandle(op) == i * HandlesPerParting + handle;
            view.SetPen(isHighlighted ? GetViewColor(VIEWCOLOR_SELECTION_PREVIEW) : active);
            view.DrawHandle(partings_[i].handles[handle], DRAWHANDLE::BIG);
        }
    }
    view.LineZOffset(0);
}

// Returns the first handle under the cursor, or -1. It also prepares the drag: a hit on a centre
// selects that parting, and the parting is copied for MoveHandle.
int HairFromGuidesModifier::DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) {
    if ((int(qualifier) & int(QUALIFIER::CTRL)) != 0 || !IsInStack()) return -1;
    for (int handle = 0; handle < GetHandlesCount(); ++handle) {
        const int index = handle / HandlesPerParting;
        const PartingCoordinates parting = partings_[index];
        if (!parting.isPlaced || !view->PointInRange(op->GetMg() * parting.handles[handle % HandlesPerParting], x, y))
            continue;

        if (handle % HandlesPerParting == Center) SetNodeInt32(op, SelectedParting, index);
        if (GetNodeInt32(op, SelectedParting) != index) return -1;
        // MoveHandle works from this copy, because each step of a drag rewrites the stored parting
        // and `partings_` can be rebuilt meanwhile.
        draggedParting_ = parting;
        EventAdd();
        return handle;
    }
    return -1;
}

// Computes the new centre and plus end in world space from the parting as DetectHandle copied it,
// then stores them as if newly drawn. False when no placed parting was picked up or the mouse hits
// neither the mesh nor the plane.
bool HairFromGuidesModifier::MoveHandle(BaseObject* op, BaseObject*, const Vector& mousePosition, int handle, QUALIFIER,
                                        BaseDraw* view) {
    TriangleMeshAccess* mesh = roots_.GetDistributionMesh();
    if (!mesh || handle < 0 || !draggedParting_.isPlaced) return false;
    BaseDocument* doc = op->GetDocument();
    const Matrix meshToWorld = mesh->GetMatrix(doc);
    Vector center = meshToWorld * draggedParting_.handles[Center], end = meshToWorld * draggedParting_.handles[PlusEnd];

    const int kind = handle % HandlesPerParting;
    Vector hit;
    // The centre slides over the mesh; the ends, and a centre that has left it, move in the parting's tangent plane.
    const bool isOnMesh = kind == Center && GetMeshIntersection(doc, view, mesh, mousePosition.x, mousePosition.y, hit);
    if (!isOnMesh &&
        !GetPlaneIntersection(view, mousePosition.x, mousePosition.y, meshToWorld, center, draggedParting_.normal, hit))
        return false;

    if (kind == Center) {
        // The end shifts along with the centre, so length and direction are kept: on one axis,
        // centre 10, end 14 and a hit at 12 give an end of 16. It must be computed before `center`
        // is overwritten.
        end = end - center + hit;
        center = hit;
    } else {
        // Only the plus end is stored, and the minus end mirrors it.
        end = kind == PlusEnd ? hit : center - (hit - center);
    }
    SurfaceToolUpdateComponent(doc, handle / HandlesPerParting, center, end, 0);
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
