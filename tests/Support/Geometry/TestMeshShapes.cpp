/*
 * Builds polygon meshes with texture coordinates for tests, either computed (a plane, a box, a
 * sphere) or read from an OBJ file. Each builder fills a TexturedShape and ends in ToMesh, which
 * turns it into a TestMesh. Vertices and texture coordinates are indexed separately, so corners
 * that share a vertex can differ in texture coordinate. The two polygon lists therefore have to
 * run in parallel, with the same polygons and corner counts in the same order.
 */
#include <algorithm>
#include <fstream>
#include <sstream>

#include "Support/Geometry/TestMesh.h"

namespace Quorvel::Testing {

using namespace Geometry;

namespace {

/// Polygons, with the texture coordinate of each corner, on their way into a mesh.
struct TexturedShape {
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> coordinates;
    std::vector<std::vector<int>> polygons;
    std::vector<std::vector<int>> texturePolygons;

    // Without coordinates the mesh gets no texture channel and texturePolygons is not read.
    // Otherwise it needs an entry for each polygon of the mesh.
    TestMesh ToMesh() const {
        TestMesh mesh(vertices, polygons);
        if (coordinates.empty()) return mesh;
        mesh.AddTextureChannel(coordinates);
        for (int i = 0; i < mesh.GetPolygonCount(); ++i)
            mesh.SetPolygonTextureVertexIndices(0, i, 0, int(texturePolygons[i].size()), texturePolygons[i].data());
        return mesh;
    }
};

/// Quads that cover the unit square of the texture, row after row. They have no vertices yet.
TexturedShape MakeTextureGrid(int columns, int rows) {
    TexturedShape grid;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            // This index equals row * (columns + 1) + column, so the point one row on is columns +
            // 1 further. With 2 columns and 1 row the quads are {0, 1, 4, 3} and {1, 2, 5, 4}.
            const int corner = int(grid.coordinates.size());
            grid.coordinates.emplace_back(float(column) / columns, float(row) / rows, 0);
            if (row < rows && column < columns)
                grid.texturePolygons.push_back({corner, corner + 1, corner + columns + 2, corner + columns + 1});
        }
    }
    return grid;
}

/// Reads corners of the form "vertex", "vertex/texture", "vertex//normal" or "vertex/texture/normal".
void ReadObjFace(std::istream& fields, TexturedShape& shape) {
    std::vector<int>& vertices = shape.polygons.emplace_back();
    std::vector<int>& coordinates = shape.texturePolygons.emplace_back();
    for (std::string corner; fields >> corner;) {
        const std::size_t slash = corner.find('/');
        const bool isTextured = slash != std::string::npos && corner[slash + 1] != '/';
        // OBJ counts from 1, and stoi stops at the slash: "7/3/2" gives vertex 6 and texture 2.
        // "7" and "7//2" get texture 0 as a filler, which keeps both lists the same length.
        vertices.push_back(std::stoi(corner) - 1);
        coordinates.push_back(isTextured ? std::stoi(corner.substr(slash + 1)) - 1 : 0);
    }
}

}  // namespace

TestMesh TestMesh::Plane(float width, float height, int columns, int rows) {
    TexturedShape plane = MakeTextureGrid(columns, rows);
    for (const Vector3f& uv : plane.coordinates)
        plane.vertices.emplace_back((uv.x() - 0.5f) * width, (uv.y() - 0.5f) * height, 0);
    // Each grid point has one vertex, in the same order, so the same indices serve both lists.
    plane.polygons = plane.texturePolygons;
    return plane.ToMesh();
}

TestMesh TestMesh::Box(const Vector3f& size) {
    constexpr float IslandMargin = 0.01f;
    TexturedShape box;
    const Box3f bounds(Vector3f::Zero(), size, true);
    for (int corner = 0; corner < bounds.numCorners(); ++corner) box.vertices.push_back(bounds[corner]);
    // Neighbouring corners of a quad differ in one bit of their index, so the outline follows the
    // edges and does not cross itself. Opposite faces are listed in opposite directions, so that
    // all six wind alike when seen from outside.
    box.polygons = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int face = 0; face < 6; ++face) {
        // The islands lie in 3 columns and 2 rows, and the integer division face / 3 picks the
        // row. Face 4 gets u from 1/3 to 2/3 and v from 1/2 to 1, before the margin.
        Box2f island({face % 3 / 3.0f, face / 3 / 2.0f}, {(face % 3 + 1) / 3.0f, (face / 3 + 1) / 2.0f});
        island.enlarge(-IslandMargin);
        for (const int corner : {0, 2, 3, 1}) box.coordinates.emplace_back(island[corner].x(), island[corner].y(), 0);
        box.texturePolygons.push_back({4 * face, 4 * face + 1, 4 * face + 2, 4 * face + 3});
    }
    return box.ToMesh();
}

TestMesh TestMesh::Sphere(float radius, int segments, int rings) {
    TexturedShape sphere = MakeTextureGrid(segments, rings);
    sphere.vertices.emplace_back(0, -radius, 0);
    for (int ring = 1; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const float polar = Pi * ring / rings, azimuth = 2 * Pi * segment / segments;
            const float ringRadius = radius * std::sin(polar);
            sphere.vertices.emplace_back(ringRadius * std::sin(azimuth), -radius * std::cos(polar),
                                         ringRadius * std::cos(azimuth));
        }
    }
    sphere.vertices.emplace_back(0, radius, 0);

    // The texture's left and right borders meet at the seam, and its bottom and top rows shrink to the poles.
    const auto vertexAt = [&](int gridPoint) {
        // A ring has segments + 1 grid points but only segments vertices, and a pole has one
        // vertex. With 4 segments and 3 rings, points 5 and 9 both give vertex 1, and points 15 to
        // 19 give vertex 9.
        const int ring = gridPoint / (segments + 1), segment = gridPoint % (segments + 1);
        if (ring == 0) return 0;
        return 1 + (ring - 1) * segments + (ring == rings ? 0 : segment % segments);
    };
    for (std::vector<int>& corners : sphere.texturePolygons) {
        const auto isRepeated = [&](int first, int second) { return vertexAt(first) == vertexAt(second); };
        // Next to a pole two neighbouring corners share a vertex, so the quad becomes a triangle:
        // with 4 segments, {0, 1, 6, 5} becomes {0, 6, 5}. This comes before the transform, so
        // that both lists lose the same corner.
        corners.erase(std::unique(corners.begin(), corners.end(), isRepeated), corners.end());
        std::ranges::transform(corners, std::back_inserter(sphere.polygons.emplace_back()), vertexAt);
    }
    return sphere.ToMesh();
}

TestMesh TestMesh::ReadObj(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("Cannot open " + path);
    TexturedShape shape;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        // The numbers have a decimal point, whatever the global locale uses.
        fields.imbue(std::locale::classic());
        std::string kind;
        fields >> kind;
        if (kind == "f") {
            ReadObjFace(fields, shape);
        } else if (kind == "v" || kind == "vt") {
            Vector3f& value = (kind == "v" ? shape.vertices : shape.coordinates).emplace_back();
            fields >> value.x() >> value.y() >> value.z();
        }
    }
    return shape.ToMesh();
}

}  // namespace Quorvel::Testing
