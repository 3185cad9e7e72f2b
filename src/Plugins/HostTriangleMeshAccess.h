#pragma once

#include "NativeTools/Noncopyable.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins {

/// Keeps a host mesh open for as long as it lives.
class HostTriangleMeshAccess : Noncopyable {
public:
    explicit HostTriangleMeshAccess(const HostTriangleMesh& mesh, TriangleMeshComponents components = {})
        : HostTriangleMeshAccess(ownHandle_, mesh, components) {}

    /// Uses the caller's handle. One that is open already is neither opened nor closed.
    HostTriangleMeshAccess(HostTriangleMeshAccessHandle& handle, const HostTriangleMesh& mesh,
                           TriangleMeshComponents components = {})
        : handle_(handle), wasOpen_(IsBeingEdited(handle)) {
        if (!wasOpen_) BeginEditing(handle_, mesh, components);
    }

    ~HostTriangleMeshAccess() {
        if (!wasOpen_) EndEditing(handle_);
    }

    HostTriangleMeshAccessHandle* GetAccessHandle() const { return &handle_; }

    /// The position at a point of a triangle.
    Geometry::Vector3f GetVertex(int triangle, const Geometry::Vector3f& weights) const {
        const auto position = [&](int corner) {
            return Plugins::GetVertex(handle_, GetFaceVertex(handle_, triangle, corner));
        };
        return GetCommonValue(BlendCorners(GetHostValue(weights), position));
    }

    /// The blend of the vertex normals there; not normalised.
    Geometry::Vector3f GetVertexNormal(int triangle, const Geometry::Vector3f& weights) const {
        const auto normal = [&](int corner) { return GetVertexNormalDirection(handle_, triangle, corner); };
        return GetCommonValue(BlendCorners(GetHostValue(weights), normal));
    }

private:
    HostTriangleMeshAccessHandle ownHandle_ = nullptr;
    HostTriangleMeshAccessHandle& handle_;
    bool wasOpen_;
};

}  // namespace Quorvel::Plugins
