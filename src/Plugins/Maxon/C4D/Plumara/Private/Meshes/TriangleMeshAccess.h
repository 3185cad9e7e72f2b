#pragma once

#include <atomic>

#include "NativeTools/Noncopyable.h"
#include "NativeTools/Span.h"
#include "Plugins/HostMesh.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMesh.h"

class GeRayCollider;

namespace Quorvel::Plugins {

/// What a mesh handle points to: it reads and edits the mesh that a wrapper held when the handle was opened, and keeps
/// that alive. Reads outside the mesh give zero and writes there do nothing. Many threads may use the const operations.
///
/// A mesh is read as it was parsed until `SetFaceCount` or `CopyMeshData` starts to build one. All faces of a built
/// mesh have the same size. Copied polygons are held as their triangles, but the setters still address them whole.
class TriangleMeshAccess : Noncopyable {
public:
    TriangleMeshAccess(const PolygonObjectWrapper& wrapper, bool readOnly);
    /// Commits, unless that has been done, the access is read-only or an error unwinds it. Never throws.
    ~TriangleMeshAccess();

    // The count starts at 1. `EndEditing`, not `Release`, deletes the access.
    void Retain() { ++refCount_; }
    /// The count that remains.
    int Release() { return --refCount_; }
    int GetRefCount() const { return refCount_; }

    // The object

    const PolygonObjectWrapper& GetMesh() const { return wrapper_; }
    PolygonObject* GetPolygon() const { return wrapper_.GetPolygon(); }
    /// The world matrix and the local one of the object whose space the mesh lies in.
    Matrix GetMatrix(const BaseDocument* doc) const { return wrapper_.GetMatrix(doc); }
    Matrix GetLocalMatrix(const BaseDocument* doc) const;
    /// Differs between any two parses.
    unsigned GetParseTime() const { return mesh_.parseTime_; }
    const Geometry::Box3f& GetBoundingBox() const { return mesh_.boundingBox_; }

    /// Casts rays in the mesh's space. It is made on first use; null when there is no polygon object.
    GeRayCollider* GetRayCollider();

    /// The first triangle that the point touches, or else the nearest, with the weights of its corners.
    /// False, and the results unchanged, when there is none.
    bool GetClosestPoint(const Vector& point, Vector& weights, int& triangle) const;

    // Vertices

    int GetVertexCount() const { return int(mesh_.vertices_.size()); }
    void SetVertexCount(int count);
    Vector GetVertex(int vertex) const { return EntryOr(mesh_.vertices_, vertex); }
    void SetVertex(int vertex, const Vector& position);
    Vector GetVertexNormal(int vertex) const { return EntryOr(mesh_.vertexNormals_, vertex); }
    void SetVertexNormal(int vertex, const Vector& normal);

    // Faces

    /// The polygons of a parsed mesh, or the faces of a built one.
    int GetFaceCount() const { return IsBuilt() ? faceCount_ : GetListedPolygonCount(); }
    void SetFaceCount(int count, int faceSize);
    /// The size of all built faces; 3 for a parsed mesh.
    int GetFaceVertexCount() const { return IsBuilt() ? faceVertexCount_ : 3; }
    /// Sets as many corners as there are indices.
    void SetFaceVertices(int face, Span<const int> vertices);
    void SetFaceVertex(int face, int corner, int vertex);
    int GetFacePointIndex(int corner) const { return mesh_.GetCornerVertex(corner); }
    int GetFaceMaterialId(int face) const { return EntryOr(mesh_.faceMaterialIds_, face); }
    void SetFaceMaterialId(int face, int id);
    const std::vector<int>& GetFaceMaterialIds() const { return mesh_.faceMaterialIds_; }

    /// Adds the faces, material ids and texture channels of another mesh after the first `firstFace` polygons and all
    /// that were copied before. The faces keep their vertex indices, and no vertices are copied.
    void CopyMeshData(const TriangleMeshAccess& source, int firstFace);

    /// Writes a built mesh into the wrapper's polygon object, with a UVW tag for each texture channel and, when there
    /// are several material ids, a selection tag for each.
    void Commit();
    bool IsCommitted() const { return committed_; }

    // Triangles. A "vertex index" is that of a corner, and a "point index" that of the corner's vertex.

    int GetTriangleFaceCount() const { return int(mesh_.trianglePolygons_.size()); }
    int GetTriangleVertexIndex(int triangle, int corner) const {
        return EntryOr(mesh_.triangleCorners_, GetSlot(triangle, corner));
    }
    int GetTrianglePointIndex(int triangle, int corner) const {
        return GetFacePointIndex(GetTriangleVertexIndex(triangle, corner));
    }
    Vector GetTriangleVertex(int triangle, int corner) const {
        return GetVertex(GetTrianglePointIndex(triangle, corner));
    }
    /// The normal of its polygon.
    Vector GetTriangleNormal(int triangle) const { return GetPolygonNormal(GetTrianglePolygon(triangle).first); }
    void GetTrianglePolygonIndex(int triangle, int& polygon, int& triangleInPolygon) const;

    // Polygons

    int GetPolygonVertexCount(int polygon) const {
        return IsBuilt() ? faceVertexCount_ : EntryOr(mesh_.polygonVertexCounts_, polygon);
    }
    int GetPolygonVertexIndex(int polygon, int corner) const;
    int GetPolygonPointIndex(int polygon, int corner) const {
        return GetFacePointIndex(GetPolygonVertexIndex(polygon, corner));
    }
    int GetPolygonTriangleCount(int polygon) const;
    int GetPolygonTriangleIndex(int polygon, int triangleInPolygon) const;
    Vector GetPolygonNormal(int polygon) const { return EntryOr(mesh_.polygonNormals_, polygon); }

    // Texture coordinates

    std::vector<HostTextureChannel>& GetTextureChannels() { return mesh_.textureChannels_; }
    const std::vector<HostTextureChannel>& GetTextureChannels() const { return mesh_.textureChannels_; }
    int GetTextureChannelCount() const { return int(mesh_.textureChannels_.size()); }
    void SetTextureChannelCount(int count);
    /// "Invalid" for a channel that does not exist.
    std::string GetTextureCoordinateName(int channel) const;
    int GetTextureCoordinateCount(int channel) const;
    void SetTextureCoordinateCount(int channel, int count);
    Vector GetTextureCoordinate(int channel, int index) const;
    void SetTextureCoordinate(int channel, int index, const Vector& uvw);
    /// The same in every channel.
    int GetPolygonTextureCoordinateIndex(int /*channel*/, int polygon, int corner) const {
        return GetPolygonVertexIndex(polygon, corner);
    }
    int GetFaceTextureCoordinateIndex(int channel, int face, int corner) const;
    /// Sets as many corners as there are indices.
    void SetFaceTextureVertexIndices(int channel, int face, Span<const int> indices);

    // This host has none of the following. All but the first two say so on the console.

    std::vector<bool> VertexSelection() const { return {}; }
    bool WasVertexSelectionModified() const { return false; }
    void ValidateVertexSelection() const;
    void SetVertexSelection(int vertex, bool on);
    int GetTriangleFaceIndex(int triangle) const;

private:
    static constexpr int NotBuilt = -1;

    bool IsBuilt() const { return faceCount_ != NotBuilt; }
    /// The polygons whose triangles are listed. Any face after those is a polygon by itself.
    int GetListedPolygonCount() const { return int(mesh_.polygonFirstTriangles_.size()); }
    std::pair<int, int> GetTrianglePolygon(int triangle) const {
        return EntryOr(mesh_.trianglePolygons_, triangle, {triangle, 0});
    }
    /// The place of a corner in the lists that hold one entry for each corner of each face.
    std::size_t GetSlot(int face, int corner) const { return std::size_t(face) * GetFaceVertexCount() + corner; }
    HostTextureChannel* FindChannel(int channel) const;

    void WriteCorners(int polygon, Span<const int> values, std::vector<int>& slots) const;
    void ListPolygon(int triangleCount);
    void CopyTextureChannels(const TriangleMeshAccess& source, std::size_t firstSlot);

    PolygonObjectWrapper wrapper_;
    TriangleMesh& mesh_;
    bool readOnly_;
    bool committed_ = false;
    /// Errors that were unwinding when the access was made: one more at its end says that it is left by an error.
    int unwindingErrorCount_;
    bool hasRefusedSelection_ = false;
    int faceCount_ = NotBuilt;
    int faceVertexCount_ = NotBuilt;
    std::atomic<int> refCount_ = 1;
    std::unique_ptr<GeRayCollider> rayCollider_;
};

}  // namespace Quorvel::Plugins
