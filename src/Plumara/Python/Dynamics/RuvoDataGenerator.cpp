/*
 * Answers point-in-mesh queries by building one projected grid per mesh and asking the grids in
 * mesh order. SetMeshes only drops the old grids; a single-point query builds them on first use,
 * while Evaluate rebuilds them at every call and then spreads the points over threads. Grid i
 * belongs to mesh i, and points are moved into that mesh's space before its grid is asked. The
 * mutex covers building, not searching, so the meshes must not be replaced while a query runs.
 */
#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Plumara {

namespace {

/// The meshes are seen along Y.
constexpr int ProjectionAxis = 1;
/// The grid's own choice.
constexpr int DefaultResolution = 0;

int ValuesPerPoint(RuvoDataGenerator::GenerationMethod method, int meshCount) {
    switch (method) {
        case RuvoDataGenerator::GenerationMethod::IsInsideAny: return 1;
        case RuvoDataGenerator::GenerationMethod::IsInsideEach: return meshCount;
        case RuvoDataGenerator::GenerationMethod::IsInsideDistanceAndNormal: return 5;
    }
    QV_THROW(Logic, "", "Assert failed");
}

}  // namespace

void RuvoDataGenerator::SetMeshes(Span<WorldSpacePolygonMesh> meshes) {
    const std::scoped_lock lock(gridsMutex_);
    meshes_ = meshes;
    gridsBuilt_ = false;
    grids_.clear();
}

// The caller must hold gridsMutex_: std::mutex is not recursive, so locking again here would hang.
// The inverse transforms are written into the borrowed meshes themselves.
void RuvoDataGenerator::BuildGrids() const {
    grids_.clear();
    grids_.resize(meshes_.size());
    for (int i = 0; i < meshes_.size(); ++i) {
        WorldSpacePolygonMesh& mesh = meshes_[i];
        grids_[i].Initialize(mesh, ProjectionAxis, DefaultResolution);
        mesh.pointsToMeshTransform = Inverse(mesh.meshToPointsTransform, true);
    }
    gridsBuilt_ = true;
}

void RuvoDataGenerator::EnsureGrids() const {
    const std::scoped_lock lock(gridsMutex_);
    if (!gridsBuilt_) BuildGrids();
}

bool RuvoDataGenerator::IsInsideAnyObject(const Vector3f& point) const {
    EnsureGrids();
    return InsideAny(point);
}

std::vector<float> RuvoDataGenerator::IsInsideEachObject(const Vector3f& point) const {
    EnsureGrids();
    std::vector<float> inside(meshes_.size(), 0.f);
    InsideEach(point, inside.data());
    return inside;
}

bool RuvoDataGenerator::GetInsideDistanceAndNormal(const Vector3f& point, float& distance, Vector3f& normal) const {
    EnsureGrids();
    return InsideDistanceAndNormal(point, distance, normal);
}

bool RuvoDataGenerator::InsideAny(const Vector3f& point) const {
    for (int i = 0; i < meshes_.size(); ++i) {
        if (grids_[i].IsInside(meshes_[i].pointsToMeshTransform * point)) return true;
    }
    return false;
}

void RuvoDataGenerator::InsideEach(const Vector3f& point, float* inside) const {
    for (int i = 0; i < meshes_.size(); ++i) {
        if (grids_[i].IsInside(meshes_[i].pointsToMeshTransform * point)) inside[i] = 1;
    }
}

// Mesh order decides, not depth: where two meshes overlap, the earlier one supplies the distance
// and normal.
bool RuvoDataGenerator::InsideDistanceAndNormal(const Vector3f& point, float& distance, Vector3f& normal) const {
    for (int i = 0; i < meshes_.size(); ++i) {
        if (grids_[i].IsInsideDistanceAndNormal(meshes_[i].pointsToMeshTransform * point, distance, normal))
            return true;
    }
    return false;
}

std::vector<float> RuvoDataGenerator::Evaluate(Span<const Vector3f> points, GenerationMethod method) {
    const int stride = ValuesPerPoint(method, GetObjectCount());
    {
        // Every call sees the meshes as they are now.
        const std::scoped_lock lock(gridsMutex_);
        BuildGrids();
    }
    std::vector<float> values(static_cast<size_t>(stride) * points.size(), 0.f);
    ParallelForEach(0, static_cast<int>(points.size()), [&](int i) {
        // Each index writes its own slice, so the threads need no lock. With a stride of 5, point
        // 2 starts at float 10.
        float* out = values.data() + static_cast<size_t>(i) * stride;
        const Vector3f& point = points[i];
        switch (method) {
            case GenerationMethod::IsInsideAny: out[0] = InsideAny(point) ? 1.f : 0.f; break;
            case GenerationMethod::IsInsideEach: InsideEach(point, out); break;
            case GenerationMethod::IsInsideDistanceAndNormal: {
                float distance = 0;
                // These defaults stay in the output when no mesh writes to them: the row is then
                // 0, 0, 0, 0, 1.
                Vector3f normal(0.f, 0.f, 1.f);
                out[0] = InsideDistanceAndNormal(point, distance, normal) ? 1.f : 0.f;
                out[1] = distance;
                std::copy(normal.data(), normal.data() + 3, out + 2);
                break;
            }
        }
    });
    return values;
}

}  // namespace Quorvel::Plumara
