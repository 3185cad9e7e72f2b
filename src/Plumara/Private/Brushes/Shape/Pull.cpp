/*
 * Pulls guides relative to the normal at their roots by an amount taken from the drag. Freehand
 * moves and the end of a line both let the base handle the move, assign weights unless the vertex
 * weights are to be respected, and then pull both sides. PullGuides takes each guide from its own
 * space into the brush's, lets ShapeEdits bend it there and brings it back.
 */
#include "Plumara/Private/Brushes/Shape/Pull.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Plumara/Private/Brushes/Shape/ShapeEdits.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {

bool Pull::PreCompute(const Vector2f& cursor) {
    BeginLineStroke(cursor);
    return Base::PreCompute(cursor);
}

void Pull::PullBothSides(const Vector2f& previous, const Vector2f& current) const {
    const float amount = GetDragAmount(previous, current);
    PullGuides(affected_, brushToWorld_, amount);
    // The mirrored guides get the same amount in a mirrored brush frame, so that they move as a
    // mirror image of the others.
    if (parameters_.IsMirroringBrushChanges())
        PullGuides(mirrorAffected_, parameters_.GetBrushMirrorPlaneObjectTransform() * brushToWorld_, amount);
}

void Pull::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current, buttons)) return;
    Base::BrushMoved(previous, current, buttons);
    if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
    PullBothSides(previous, current);
}

void Pull::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        Base::BrushMoved(BrushLinePointStart, BrushLinePointEnd, BrushLineModifierButtons);
        if (!parameters_.GetRespectVertexWeights()) AssignWeights(false);
        PullBothSides(BrushLinePointStart, BrushLinePointEnd);
    }
    Base::PostCompute();
}

// Gives the normal in object space: the z axis of the strand's frame if the hair has such frames,
// else the surface mesh's normal at the root. False when there is no mesh, no root position or a
// face index outside the mesh, and PullGuides then leaves the guide alone.
bool Pull::GetRootNormal(const IHair& hair, int strand, const Xform3f& strandToObject, Vector3f& normal) const {
    if (hair.HasStrandToObjectTransforms()) {
        normal = strandToObject.column(2);
        return true;
    }
    const IPolygonMeshSA* mesh = parameters_.SurfaceMesh;
    MeshSurfacePosition root;
    if (!mesh || !hair.GetSurfaceDependencies(strand, 1, &root)) return false;
    if (root.faceIndex < 0 || root.faceIndex >= mesh->GetTriangleCount()) return false;
    normal = mesh->GetVertexNormal(root.faceIndex, root.barycentricCoordinate, false).normalized();
    return true;
}

void Pull::PullGuides(const std::vector<int>& strands, const Xform3f& frame, float amount) const {
    IGuidesEditor* editor = Editor();
    if (!editor) return;
    IHair& hair = editor->GetEditableGuides();
    // Read from right to left: object to world, then world to brush.
    const Xform3f objectToBrush = Inverse(frame) * GetObjectToWorld();
    std::vector<Vector3f> points;
    std::vector<float> weights;
    for (const int strand : strands) {
        const int count = hair.GetStrandPointCount(strand);
        // A guide with fewer than two points has nothing beyond its root to pull.
        if (count < 2) continue;
        Xform3f strandToObject = Xform3f::Identity();
        if (hair.HasStrandToObjectTransforms() && !hair.GetStrandToObjectTransforms(strand, 1, &strandToObject))
            strandToObject = Xform3f::Identity();
        Vector3f normal;
        if (!GetRootNormal(hair, strand, strandToObject, normal)) continue;

        // The factors multiply: strength 0.5, amount 2 and a selection factor of 1 give 1, and a
        // selection factor of 0 gives no pull.
        const float k = parameters_.GetStrength(true) * amount * GetSelectionFactor(hair, strand);
        const Xform3f strandToBrush = objectToBrush * strandToObject;
        const Xform3f brushToStrand = Inverse(strandToBrush);
        points.resize(count);
        weights.assign(count, 0.0f);
        if (!hair.GetStrandPoints(strand, 0, count, points.data(), IHair::Strand)) continue;
        editor->GetVertexWeights(strand, 0, count, weights.data());
        // Kept in strand space, before the points are overwritten with their brush space
        // positions.
        const Vector3f root = points[0];
        for (Vector3f& point : points) point = strandToBrush * point;
        // The normal and the strand's x axis are directions, so they are transformed as vectors,
        // and from object space, while the points came from strand space.
        ShapeEdits::PullStrand(points, weights, TransformVector(objectToBrush, normal), k,
                               TransformVector(objectToBrush, strandToObject.column(0)));
        for (Vector3f& point : points) point = brushToStrand * point;
        // Puts back the exact root, as the way to brush space and back can shift it by rounding
        // and repeated moves would let it drift off the surface.
        points[0] = root;
        hair.SetStrandPoints(strand, 0, count, points.data(), IHair::Strand);
    }
}

}  // namespace Quorvel::Plumara::Brushes
