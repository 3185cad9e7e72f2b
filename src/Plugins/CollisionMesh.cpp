#include "Plugins/CollisionMesh.h"

#include <array>
#include <vector>

#include "NativeTools/System/FloatingPointExceptionsScope.h"

namespace Quorvel::Plugins {

void CollisionMesh::Init() {
    model_.emplace();
    built_ = false;
    lastTriangle_ = CollisionMeshContext::NoTriangle;
}

const Geometry::ProximityModel* CollisionMesh::GetQueryModel() const {
    return IsBuilt() && !model_->IsEmpty() ? &*model_ : nullptr;
}

bool CollisionMesh::Close(Span<const Vector3f> vertices, Span<const int> indices) {
    // The model is empty without triangles, and then built all the same.
    if (indices.size() >= 3 && !model_->Build(vertices, indices)) return false;
    built_ = true;
    return true;
}

bool CollisionMesh::InitFromData(Span<const Vector3f> vertices, Span<const int> indices, int triangleCount) {
    if (built_ || !model_) return true;
    if (triangleCount < 0 || indices.size() / 3 < triangleCount) return false;
    return Close(vertices, indices.first(3 * triangleCount));
}

bool CollisionMesh::InitFromMesh(HostTriangleMeshAccessHandle mesh) {
    if (built_ || !model_) return true;
    const int triangleCount = IsBeingEdited(mesh) ? GetTriangleFaceCount(mesh) : 0;
    if (triangleCount <= 0) return false;

    std::vector<Vector3f> vertices(GetVertexCount(mesh));
    for (int vertex = 0; vertex < int(vertices.size()); ++vertex)
        vertices[vertex] = GetCommonValue(GetVertex(mesh, vertex));
    std::vector<int> indices(std::size_t(triangleCount) * 3);
    for (int triangle = 0; triangle < triangleCount; ++triangle)
        for (int corner = 0; corner < 3; ++corner)
            indices[triangle * 3 + corner] = GetFaceVertex(mesh, triangle, corner);
    return Close(vertices, indices);
}

bool CollisionMesh::Collide(const CollisionMesh& other, unsigned& triangle, unsigned& otherTriangle) const {
    const Geometry::ProximityModel *model = GetQueryModel(), *otherModel = other.GetQueryModel();
    if (!model || !otherModel) return false;
    const auto contact = model->FindContact(placement, *otherModel, other.placement);
    triangle = contact ? unsigned((*contact)[0]) : NoTriangle;
    otherTriangle = contact ? unsigned((*contact)[1]) : NoTriangle;
    return contact.has_value();
}

bool CollisionMesh::DistTolerance(const CollisionMesh& other, float tolerance, Vector3f* point, Vector3f* otherPoint,
                                  float* distance) const {
    const Geometry::ProximityModel *model = GetQueryModel(), *otherModel = other.GetQueryModel();
    if (!model || !otherModel) return false;
    const auto separation = model->GetSeparation(placement, *otherModel, other.placement);
    if (!separation || !(separation->distance < tolerance)) return false;
    if (point) *point = separation->points[0];
    if (otherPoint) *otherPoint = separation->points[1];
    if (distance) *distance = separation->distance;
    return true;
}

void CollisionMesh::InitializeContext(CollisionMeshContext& context) const {
    context.lastTriangle = GetQueryModel() ? lastTriangle_ : CollisionMeshContext::NoTriangle;
}

float CollisionMesh::GetDistance(const CollisionMesh& other, CollisionMeshContext context,
                                 CollisionMeshContext otherContext, bool* separated, Vector3f* point,
                                 Vector3f* otherPoint, int* triangle, int* otherTriangle) const {
    const Geometry::ProximityModel *model = GetQueryModel(), *otherModel = other.GetQueryModel();
    if (!model || !otherModel) return 0;
    const FloatingPointExceptionsScope noTraps(false);
    const auto separation = model->GetSeparation(placement, *otherModel, other.placement, 0.01f, 0.001f,
                                                 std::array{context.lastTriangle, otherContext.lastTriangle});
    if (!separation) return 0;
    lastTriangle_ = separation->triangles[0];
    other.lastTriangle_ = separation->triangles[1];
    if (separated) *separated = separation->distance != 0;
    if (point) *point = separation->points[0];
    if (otherPoint) *otherPoint = separation->points[1];
    if (triangle) *triangle = separation->triangles[0];
    if (otherTriangle) *otherTriangle = separation->triangles[1];
    return separation->distance;
}

}  // namespace Quorvel::Plugins
