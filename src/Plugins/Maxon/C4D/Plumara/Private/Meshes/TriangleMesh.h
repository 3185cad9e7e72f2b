#pragma once

#include <string>
#include <utility>
#include <vector>

#include "NativeTools/Lazy.h"
#include "Platform/Host/Values/Vector.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/ClosestTriangleTree.h"

namespace Quorvel::Plugins {

class PolygonObjectWrapper;

/// An entry of a list, or `fallback` outside it.
template <class T>
T EntryOr(const std::vector<T>& list, std::size_t index, const T& fallback = {}) {
    return index < list.size() ? list[index] : fallback;
}

/// One set of texture coordinates.
struct HostTextureChannel {
    /// Appends the other's coordinates, and its indices raised to match.
    void AppendChannelData(const HostTextureChannel& other);

    std::string name;
    std::vector<Vector> coordinates;
    /// The coordinate of each face corner of a built mesh. A parsed mesh has none: it has one coordinate a corner.
    std::vector<int> faceIndices;
};

/// A polygon object parsed into flat arrays, or a mesh that is being built. `TriangleMeshAccess` reads and edits it.
struct TriangleMesh {
    /// Parses the wrapper's clone, and moves that into the space of its source. The mesh is empty when there are no
    /// polygons, or when one of them names a point that does not exist. Throws, naming the source, when a point is not
    /// finite where it is placed.
    explicit TriangleMesh(const PolygonObjectWrapper& wrapper);

    /// Becomes the mesh of an object without polygons, as parsed, but keeps the memory of its lists.
    void Empty();
    /// As many texture channels, the new ones empty. They reuse the memory of those that `Empty` let go of.
    void SetTextureChannelCount(std::size_t count);
    /// Makes each triangle a polygon of its own, unless all polygons have the same number of corners.
    void ConvertToTriangles();

    /// The vertex of a corner. A built mesh has no corners: its faces name vertices directly.
    int GetCornerVertex(int corner) const {
        return cornerVertexIndices_.empty() ? corner : EntryOr(cornerVertexIndices_, corner);
    }

    // For each vertex
    std::vector<Vector> vertices_;
    std::vector<Vector> vertexNormals_;

    // For each polygon
    std::vector<int> polygonFirstCorners_;
    std::vector<int> polygonVertexCounts_;
    std::vector<int> polygonFirstTriangles_;
    std::vector<Vector> polygonNormals_;
    /// Empty in a parsed mesh.
    std::vector<int> faceMaterialIds_;

    /// The vertex of each corner, polygon after polygon.
    std::vector<int> cornerVertexIndices_;

    /// For each triangle: its polygon, and its place among that polygon's triangles.
    std::vector<std::pair<int, int>> trianglePolygons_;
    /// The three corners of each triangle; in a built mesh, the vertices of each face. A quad is split from a to c.
    std::vector<int> triangleCorners_;

    std::vector<HostTextureChannel> textureChannels_;

    /// Channels let go of, kept for their memory.
    std::vector<HostTextureChannel> spareChannels_;
    /// Holds the parsed vertices, and reaches at least one unit around the first.
    Geometry::Box3f boundingBox_;
    bool hasMixedPolygonSizes_ = false;

    /// Differs between any two parses, and is 0 for an empty mesh.
    unsigned parseTime_ = 0;

    /// Whoever changes the vertices or faces resets it.
    Lazy<ClosestTriangleTree> closestTriangles_;
};

}  // namespace Quorvel::Plugins
