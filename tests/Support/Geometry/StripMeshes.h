#pragma once

#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "Geometry/Native/PolygonMesh.h"

namespace Quorvel::Testing {

/// Polygons over vertices, built up piece by piece and turned into a library mesh. Texture coordinates are the
/// vertices' X and Y, one for each vertex; vertex normals are +Z unless given.
struct StripMeshBuilder {
    using Vector3f = Geometry::Vector3f;

    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> faces;
    std::vector<Vector3f> normals;
    std::vector<int> materialIds;

    /// A card of `columns` x `rows` quads of one unit in the XY plane, from `origin`, vertices row by row from the
    /// bottom. Returns its first vertex.
    int AddCard(int columns, int rows, const Vector3f& origin = {}, int materialId = 0) {
        const int first = int(vertices.size());
        for (int row = 0; row <= rows; ++row)
            for (int column = 0; column <= columns; ++column)
                Add(origin + Vector3f(float(column), float(row), 0), {0, 0, 1});
        const auto at = [&](int column, int row) { return first + row * (columns + 1) + column; };
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                faces.push_back({at(column, row), at(column + 1, row), at(column + 1, row + 1), at(column, row + 1)});
                materialIds.push_back(materialId);
            }
        return first;
    }

    /// An open tube of `segments` quads around Z and `rings` rings of vertices from `origin` up, one unit apart,
    /// radius 1, vertices ring by ring from the bottom.
    int AddTube(int segments, int rings, const Vector3f& origin = {}) {
        const int first = int(vertices.size());
        for (int ring = 0; ring < rings; ++ring)
            for (int k = 0; k < segments; ++k) {
                const float angle = 2 * std::numbers::pi_v<float> * float(k) / float(segments);
                const Vector3f out(std::cos(angle), std::sin(angle), 0);
                Add(origin + out + Vector3f(0, 0, float(ring)), out);
            }
        const auto at = [&](int k, int ring) { return first + ring * segments + k % segments; };
        for (int ring = 0; ring + 1 < rings; ++ring)
            for (int k = 0; k < segments; ++k) {
                faces.push_back({at(k, ring), at(k + 1, ring), at(k + 1, ring + 1), at(k, ring + 1)});
                materialIds.push_back(0);
            }
        return first;
    }

    /// A closed torus of `segments` x `rings` quads.
    void AddTorus(int segments, int rings) {
        const int first = int(vertices.size());
        for (int ring = 0; ring < rings; ++ring)
            for (int k = 0; k < segments; ++k) {
                const float a = 2 * std::numbers::pi_v<float> * float(k) / float(segments);
                const float b = 2 * std::numbers::pi_v<float> * float(ring) / float(rings);
                Add(Vector3f((3 + std::cos(a)) * std::cos(b), (3 + std::cos(a)) * std::sin(b), std::sin(a)), {0, 0, 1});
            }
        const auto at = [&](int k, int ring) { return first + (ring % rings) * segments + k % segments; };
        for (int ring = 0; ring < rings; ++ring)
            for (int k = 0; k < segments; ++k) {
                faces.push_back({at(k, ring), at(k + 1, ring), at(k + 1, ring + 1), at(k, ring + 1)});
                materialIds.push_back(0);
            }
    }

    /// Unit quads on grid cells, sharing the vertices of neighbouring cells; vertices in the order met.
    void AddCells(const std::vector<std::pair<int, int>>& cells) {
        std::map<std::pair<int, int>, int> indices;
        const auto at = [&](int x, int y) {
            const auto [found, isNew] = indices.try_emplace({x, y}, int(vertices.size()));
            if (isNew) Add(Vector3f(float(x), float(y), 0), {0, 0, 1});
            return found->second;
        };
        for (const auto& [x, y] : cells) {
            faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
            materialIds.push_back(0);
        }
    }

    void Add(const Vector3f& position, const Vector3f& normal) {
        vertices.push_back(position);
        normals.push_back(normal);
    }

    Geometry::PolygonMesh Build(bool withTexture = true, bool withNormals = true) const {
        std::vector<int> counts, corners;
        for (const std::vector<int>& face : faces) {
            counts.push_back(int(face.size()));
            corners.insert(corners.end(), face.begin(), face.end());
        }
        std::vector<Vector3f> coordinates;
        for (const Vector3f& vertex : vertices) coordinates.emplace_back(vertex.x(), vertex.y(), 0);
        Geometry::PolygonMesh mesh;
        mesh.Set(vertices.data(), unsigned(vertices.size()), counts.data(), unsigned(counts.size()), corners.data(),
                 withTexture ? coordinates.data() : nullptr, withTexture ? unsigned(coordinates.size()) : 0,
                 withTexture ? corners.data() : nullptr);
        if (withNormals) mesh.GetVertexNormals() = normals;
        mesh.GetFaceMaterialIds() = materialIds;
        return mesh;
    }
};

}  // namespace Quorvel::Testing
