#include "Plumara/Private/Operators/Collision/CollisionScene.h"

#include <embree3/rtcore.h>

#include <algorithm>

#include "Geometry/Native/IPolygonMeshSA.h"

namespace Quorvel::Plumara {
namespace {

template <class T>
void SetBuffer(RTCGeometry geometry, RTCBufferType type, RTCFormat format, const std::vector<T>& values) {
    void* const buffer = rtcSetNewGeometryBuffer(geometry, type, 0, format, sizeof(T), values.size());
    if (!buffer) throw std::bad_alloc();
    std::ranges::copy(values, static_cast<T*>(buffer));
}

/// Whether the transform mirrors, so that it turns a mesh's triangles inside out: its axes make a left hand.
bool Mirrors(const Xform3f& transform) {
    return Dot(Cross(transform.column(0), transform.column(1)), transform.column(2)) < 0;
}

}  // namespace

CollisionScene::CollisionScene(Span<const PolygonMeshWithTransform> meshes, RayTree rayTree) {
    for (const auto& [mesh, transform] : meshes) {
        const int firstVertex = static_cast<int>(vertices_.size());
        for (int vertex = 0; vertex < mesh->GetVertexCount(); ++vertex)
            vertices_.push_back(transform * mesh->GetVertex(vertex));
        // A mirrored mesh keeps its outside out: its triangles are wound the other way round.
        const bool mirrors = Mirrors(transform);
        for (int triangle = 0; triangle < mesh->GetTriangleCount(); ++triangle) {
            Geometry::Vector3i corners =
                mesh->GetTriangleVertexIndices(triangle) + Geometry::Vector3i::Filled(firstVertex);
            if (mirrors) std::swap(corners[1], corners[2]);
            triangles_.push_back(corners);
        }
        firstTriangles_.push_back(static_cast<int>(triangles_.size()));
    }
    if (rayTree == RayTree::Skip) return;

    const std::shared_ptr<RTCDeviceTy> device(rtcNewDevice(nullptr), rtcReleaseDevice);
    QV_REQUIRE(device, "Embree cannot run on this processor");
    scene_.reset(rtcNewScene(device.get()), rtcReleaseScene);
    // Rays that gather every triangle met along a stretch of them turn each hit down in a filter of their own.
    rtcSetSceneFlags(scene_.get(), RTC_SCENE_FLAG_ROBUST | RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
    if (!triangles_.empty()) {
        const std::shared_ptr<RTCGeometryTy> geometry(rtcNewGeometry(device.get(), RTC_GEOMETRY_TYPE_TRIANGLE),
                                                      rtcReleaseGeometry);
        SetBuffer(geometry.get(), RTC_BUFFER_TYPE_VERTEX, RTC_FORMAT_FLOAT3, vertices_);
        SetBuffer(geometry.get(), RTC_BUFFER_TYPE_INDEX, RTC_FORMAT_UINT3, triangles_);
        rtcCommitGeometry(geometry.get());
        rtcAttachGeometry(scene_.get(), geometry.get());
    }
    rtcCommitScene(scene_.get());
}

}  // namespace Quorvel::Plumara
