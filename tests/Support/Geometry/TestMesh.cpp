/*
 * Keeps an editable polygon mesh as positions, fixed-size corner arrays and texture corners for
 * each channel, and derives two caches from them on demand: a fan triangulation and the vertex
 * normals. Triangle queries read the first cache and normal queries the second. Setters that
 * change vertex indices or corner counts drop both, while those that change positions or given
 * normals drop only the normals. Polygons and the corner lists of every texture channel run in
 * parallel, so they are resized together.
 */
#include "Support/Geometry/TestMesh.h"

#include <algorithm>

#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Testing {

using namespace Geometry;

namespace {

// T is deduced from the out pointer alone, because type_identity_t keeps the source out of
// deduction; that lets callers pass a vector where a Span is expected. A count of zero or less
// reads nothing, whatever first is.
template <class T>
void Read(std::type_identity_t<Span<const T>> source, int first, int count, T* out) {
    if (count == 1)
        *out = source[first];
    else if (count > 0)
        std::ranges::copy(source.subspan(first, count), out);
}

// The counterpart of Read: a count of zero or less leaves the target alone and does not touch the
// values pointer.
template <class T>
void Write(std::type_identity_t<Span<T>> target, int first, int count, const T* values) {
    if (count > 0) std::copy_n(values, count, target.subspan(first, count).begin());
}

/// Looks up the values of some of the corners of a face in an array that has one for each vertex.
void Gather(Span<const Vector3f> values, Span<const int> corners, int firstCorner, int count, Vector3f* out) {
    for (int k = 0; k < count; ++k) out[k] = values[corners[firstCorner + k]];
}

// Every triangle of the fan starts at corner 0. For corners 4, 5, 6, 7, ordinal 0 gives 4, 5, 6
// and ordinal 1 gives 4, 6, 7. The caller keeps the ordinal below the polygon's triangle count,
// since unused slots are not told apart here.
Vector3i FanTriangle(Span<const int> corners, int ordinal) {
    return {corners[0], corners[ordinal + 1], corners[ordinal + 2]};
}

// Tries each triangle in turn. With no triangles the result keeps the index -1.
MeshSurfacePosition FindClosest(Span<const Vector3f> vertices, Span<const Vector3i> triangles, const Vector3f& point) {
    MeshSurfacePosition closest{-1, {}};
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < triangles.size(); ++i) {
        const Vector3i& corners = triangles[i];
        Vector2f st;
        const float distance =
            GetDistanceToTriangleSquared(point, vertices[corners[0]], vertices[corners[1]], vertices[corners[2]], &st);
        // The strict comparison lets the lowest triangle index win a tie, for instance on an edge
        // that two triangles share.
        if (distance < best) {
            best = distance;
            // st holds the weights of the second and third corners, and the first gets the
            // remainder: st of 0.25 and 0.5 gives weights 0.25, 0.25 and 0.5.
            closest = {i, {1 - st.x() - st.y(), st.x(), st.y()}};
        }
    }
    return closest;
}

}  // namespace

// givenNormals_ takes its size from vertices_ after the move, which works because vertices_ is
// declared first. It starts with no normal set for any vertex.
TestMesh::TestMesh(std::vector<Vector3f> vertices, const std::vector<std::vector<int>>& polygons)
    : vertices_(std::move(vertices)), givenNormals_(vertices_.size()) {
    for (const std::vector<int>& polygon : polygons) AddPolygon(polygon);
}

// Corner slots are a fixed array, hence the limit on the size. The resize also adds an entry to
// each existing texture channel, whose corners stay zero until they are set.
void TestMesh::AddPolygon(Span<const int> vertexIndices) {
    QV_REQUIRE_RANGE(vertexIndices.size() <= MaxCornerCount);
    ResizePolygons(GetPolygonCount() + 1);
    polygons_.back().cornerCount = vertexIndices.size();
    std::ranges::copy(vertexIndices, polygons_.back().vertices.begin());
}

int TestMesh::AddTextureChannel(std::vector<Vector3f> vertexCoordinates) {
    TextureChannel& channel = textureChannels_.emplace_back();
    channel.coordinates = std::move(vertexCoordinates);
    // Texture corners start as copies of the vertex indices, which fits one coordinate for each
    // vertex. Only polygons present at this moment are covered.
    for (const Polygon& polygon : polygons_) channel.polygons.push_back(polygon.vertices);
    return GetTextureChannelCount() - 1;
}

int TestMesh::AddVertexColorChannel(std::vector<Vector3f> vertexColors) {
    colorChannels_.push_back(std::move(vertexColors));
    return GetVertexColorChannelCount() - 1;
}

void TestMesh::SelectFace(int face, bool select) {
    polygons_.at(face).isSelected = select;
}

void TestMesh::Transform(const Xform3f& transform) {
    for (Vector3f& vertex : vertices_) vertex = transform * vertex;
    // The triangulation stays, as it holds indices and no positions.
    normals_.Reset();
}

// Reads come from this mesh and writes go to the copy, so polygons overwritten early in the loop
// are still available as sources. A quad and a triangle become three polygons. The coordinate
// arrays are kept, and only the corners that point into them are rewritten.
TestMesh TestMesh::Triangulated() const {
    TestMesh result = *this;
    result.SetPolygonCount(GetTriangleCount(), 3);
    for (int triangle = 0; triangle < GetTriangleCount(); ++triangle) {
        // Copying the whole owner polygon carries its material and selection over to each of its
        // triangles.
        result.polygons_[triangle] = polygons_[GetTriangulation().polygons[triangle][0]];
        // The corner count must be 3 before the index setters run, because they limit their writes
        // to it.
        result.polygons_[triangle].cornerCount = 3;
        result.SetPolygonVertexIndices(triangle, 0, 3, GetTriangleVertexIndices(triangle).data());
        for (int channel = 0; channel < GetTextureChannelCount(); ++channel) {
            const Vector3i indices = GetTriangleTextureCoordinateIndices(channel, triangle);
            result.SetPolygonTextureVertexIndices(channel, triangle, 0, 3, indices.data());
        }
    }
    return result;
}

PolygonMesh TestMesh::ToPolygonMesh() const {
    PolygonMesh mesh;
    ConvertToNativeMesh(mesh, true, true, true, false, false);
    return mesh;
}

// Builds three tables on first use. A quad followed by a triangle gives the owner pairs (0, 0),
// (0, 1), (1, 0) and the first triangles 0 and 2.
const TestMesh::Triangulation& TestMesh::GetTriangulation() const {
    return triangulation_.GetValue([&](std::unique_ptr<Triangulation>& slot) {
        slot = std::make_unique<Triangulation>();
        for (int polygon = 0; polygon < GetPolygonCount(); ++polygon) {
            // Recorded even for a polygon with fewer than three corners, so that this table can be
            // indexed by polygon.
            slot->firstTriangleOfPolygon.push_back(int(slot->vertices.size()));
            for (int ordinal = 0; ordinal < GetPolygonTriangleCount(polygon); ++ordinal) {
                slot->vertices.push_back(FanTriangle(polygons_[polygon].vertices, ordinal));
                slot->polygons.emplace_back(polygon, ordinal);
            }
        }
    });
}

// Sums face vectors at the vertices and normalizes at the end. The cached result has one entry for
// each vertex.
const std::vector<Vector3f>& TestMesh::GetNormals() const {
    return normals_.GetValue([&](std::unique_ptr<std::vector<Vector3f>>& slot) {
        std::vector<Vector3f> normals(vertices_.size());
        for (const Polygon& polygon : polygons_) {
            const auto corner = [&](int k) { return vertices_.at(polygon.vertices[k]); };
            Vector3f area;
            // A cross product is twice as long as its triangle's area, so leaving it unnormalized
            // gives the area weighting. A unit square in the XY plane sums to (0, 0, 2).
            for (int k = 2; k < polygon.cornerCount; ++k)
                area += Cross(corner(k - 1) - corner(0), corner(k) - corner(0));
            // Each corner receives the vector of the whole polygon, so the diagonals of the fan do
            // not affect the weights.
            for (int k = 0; k < polygon.cornerCount; ++k) normals.at(polygon.vertices[k]) += area;
        }
        for (std::size_t i = 0; i < normals.size(); ++i)
            normals[i] = givenNormals_[i].value_or(normals[i].normalized());
        slot = std::make_unique<std::vector<Vector3f>>(std::move(normals));
    });
}

// Keeps each channel's corner lists as long as polygons_; the texture accessors rely on that.
void TestMesh::ResizePolygons(int count) {
    polygons_.resize(count);
    for (TextureChannel& channel : textureChannels_) channel.polygons.resize(count);
    OnTopologyChanged();
}

void TestMesh::OnTopologyChanged() {
    triangulation_.Reset();
    normals_.Reset();
}

// Added vertices have no given normal. The triangulation is kept, since it depends on polygons
// alone.
void TestMesh::SetVertexCount(int count) {
    vertices_.resize(count);
    givenNormals_.resize(count);
    normals_.Reset();
}

void TestMesh::GetVertices(int first, int count, Vector3f* out) const {
    Read(vertices_, first, count, out);
}

void TestMesh::SetVertices(int first, int count, const Vector3f* positions) {
    Write(vertices_, first, count, positions);
    normals_.Reset();
}

void TestMesh::SelectVertex(int vertex, bool select) {
    // Checked by hand because a set would accept any number.
    QV_REQUIRE_RANGE(0 <= vertex && vertex < GetVertexCount());
    if (select)
        selectedVertices_.insert(vertex);
    else
        selectedVertices_.erase(vertex);
}

int TestMesh::GetTriangleCount() const {
    return int(GetTriangulation().vertices.size());
}

void TestMesh::GetTriangleVerticesIndices(int first, int count, Vector3i* out) const {
    Read(GetTriangulation().vertices, first, count, out);
}

// Applies the fan ordinal to the texture corners, so they line up with the triangle's vertex
// indices: the second triangle of a quad takes corners 0, 2 and 3 in both.
Vector3i TestMesh::GetTriangleTextureCoordinateIndices(int channel, int triangle) const {
    const Vector2i& owner = GetTriangulation().polygons.at(triangle);
    return FanTriangle(textureChannels_.at(channel).polygons[owner[0]], owner[1]);
}

void TestMesh::GetTrianglePolygonIndices(int first, int count, Vector2i* out) const {
    Read(GetTriangulation().polygons, first, count, out);
}

// Gives every polygon the same corner count, including those already there, whose stored indices
// stay.
void TestMesh::SetPolygonCount(int polygonCount, int polygonVertexCount) {
    QV_REQUIRE_RANGE(0 <= polygonVertexCount && polygonVertexCount <= MaxCornerCount);
    ResizePolygons(polygonCount);
    for (Polygon& polygon : polygons_) polygon.cornerCount = polygonVertexCount;
}

void TestMesh::GetPolygonVertexIndices(int polygon, int firstCorner, int count, int* out) const {
    // The span is cut to the corner count, which leaves the unused slots of the fixed array
    // outside it.
    Read(Span(polygons_.at(polygon).vertices).first(polygons_.at(polygon).cornerCount), firstCorner, count, out);
}

void TestMesh::SetPolygonVertexIndices(int polygon, int firstCorner, int count, const int* indices) {
    // Only corners below the current corner count can be written, so the count has to be set
    // first.
    Write(Span(polygons_.at(polygon).vertices).first(polygons_.at(polygon).cornerCount), firstCorner, count, indices);
    OnTopologyChanged();
}

int TestMesh::GetPolygonTriangleCount(int polygon) const {
    // Five corners give three triangles; fewer than three give none, where the plain subtraction
    // could go negative.
    return std::max(polygons_.at(polygon).cornerCount - 2, 0);
}

void TestMesh::GetPolygonTriangleIndices(int polygon, int first, int count, int* out) const {
    // The range is relative to the polygon. Without this check a larger one would run on into the
    // triangles of the next polygon.
    QV_REQUIRE_RANGE(count <= 0 || (0 <= first && first + count <= GetPolygonTriangleCount(polygon)));
    // A polygon's triangles are numbered consecutively, so its first one plus an offset is enough.
    for (int i = 0; i < count; ++i) out[i] = GetTriangulation().firstTriangleOfPolygon[polygon] + first + i;
}

void TestMesh::SetTextureChannelCount(int count) {
    textureChannels_.resize(count);
    // New channels begin without coordinates but need a corner list for every polygon.
    for (TextureChannel& channel : textureChannels_) channel.polygons.resize(polygons_.size());
}

int TestMesh::GetTextureCoordinateCount(int channel) const {
    return int(textureChannels_.at(channel).coordinates.size());
}

void TestMesh::SetTextureCoordinateCount(int channel, int count) {
    textureChannels_.at(channel).coordinates.resize(count);
}

void TestMesh::GetPolygonTextureCoordinateIndices(int channel, int polygon, int firstCorner, int count,
                                                  int* out) const {
    const Span corners(textureChannels_.at(channel).polygons.at(polygon));
    // The corner count is kept with the polygon, not the channel. The unchecked index is in range
    // because at() has just passed for a list of equal length.
    Read(corners.first(polygons_[polygon].cornerCount), firstCorner, count, out);
}

// Drops no cache, since neither the triangulation nor the normals depend on texture corners.
void TestMesh::SetPolygonTextureVertexIndices(int channel, int polygon, int firstCorner, int count,
                                              const int* indices) {
    const Span corners(textureChannels_.at(channel).polygons.at(polygon));
    Write(corners.first(polygons_[polygon].cornerCount), firstCorner, count, indices);
}

void TestMesh::GetTextureCoordinates(int channel, int first, int count, Vector3f* out) const {
    Read(textureChannels_.at(channel).coordinates, first, count, out);
}

void TestMesh::SetTextureCoordinates(int channel, int first, int count, const Vector3f* values) {
    Write(textureChannels_.at(channel).coordinates, first, count, values);
}

int TestMesh::GetSelectedFaceCount() const {
    return int(std::ranges::count(polygons_, true, &Polygon::isSelected));
}

void TestMesh::GetVertexColors(int triangle, int channel, int firstCorner, int count, Vector3f* out) const {
    // Colours are stored by vertex, so the triangle's vertex indices serve as the lookup.
    Gather(colorChannels_.at(channel), {GetTriangulation().vertices.at(triangle).data(), 3}, firstCorner, count, out);
}

void TestMesh::GetVertexNormals(int first, int count, Vector3f* out) const {
    Read(GetNormals(), first, count, out);
}

// Computed from the positions alone, without regard to given normals. Corners (0, 0, 0), (1, 0,
// 0), (0, 1, 0) give +Z.
Vector3f TestMesh::GetTriangleNormalDirection(int triangle) const {
    const auto [a, b, c] = GetTriangleVertices(triangle);
    return Cross(b - a, c - a).normalized();
}

void TestMesh::SetVertexNormal(int vertex, const Vector3f& normal) {
    // Stored apart from the computed normals, so it outlasts later rebuilds of that cache.
    givenNormals_.at(vertex) = normal;
    normals_.Reset();
}

void TestMesh::GetTriangleVertexNormals(int triangle, int firstCorner, int count, Vector3f* out) const {
    Gather(GetNormals(), {GetTriangulation().vertices.at(triangle).data(), 3}, firstCorner, count, out);
}

void TestMesh::GetPolygonVertexNormals(int polygon, int firstCorner, int count, Vector3f* out,
                                       GetPolygonVertexNormalsContext&) const {
    const Polygon& face = polygons_.at(polygon);
    Gather(GetNormals(), Span(face.vertices).first(face.cornerCount), firstCorner, count, out);
}

bool TestMesh::ConvertToNativeMesh(IPolygonMesh& mesh, bool vertices, bool faces, bool textureCoordinates,
                                   bool vertexNormals, bool triangles) const {
    if (vertexNormals) mesh.GetVertexNormals() = GetNormals();
    // The normals were written above from the original polygons, so the triangulated copy is told
    // to skip them. Passing false for triangles ends the recursion after one step.
    if (triangles) return Triangulated().ConvertToNativeMesh(mesh, vertices, faces, textureCoordinates, false, false);

    // Only channel 0 is converted; without it the mesh gets null texture pointers.
    const TextureChannel* texture = textureCoordinates && HasTextureChannel(0) ? &textureChannels_[0] : nullptr;
    std::vector<int> counts, textureIndices;
    for (int polygon = 0; polygon < GetPolygonCount(); ++polygon) {
        counts.push_back(polygons_[polygon].cornerCount);
        // Takes just the corners in use, so the flat list follows the counts: a quad and a
        // triangle give counts 4 and 3 and seven indices.
        if (texture) std::copy_n(texture->polygons[polygon].begin(), counts.back(), std::back_inserter(textureIndices));
    }
    return mesh.Set(vertices ? vertices_.data() : nullptr, GetVertexCount(), faces ? counts.data() : nullptr,
                    GetPolygonCount(), GetFlatVertexIndices().data(), texture ? texture->coordinates.data() : nullptr,
                    texture ? unsigned(texture->coordinates.size()) : 0, texture ? textureIndices.data() : nullptr);
}

void TestMesh::GetSurfaceDependenciesFromPositions(const std::vector<Vector3f>& positions,
                                                   std::vector<MeshSurfacePosition>& result, void*) const {
    // Fetched before the parallel loop, so the cache is built once here and the workers only read
    // it.
    const std::vector<Vector3i>& triangles = GetTriangulation().vertices;
    const std::size_t start = result.size();
    // Results are appended after what the caller already has: with three entries present, position
    // 0 goes to entry 3. Sizing the vector up front lets each iteration write its own element
    // without reallocation.
    result.resize(start + positions.size());
    ParallelForEach(0, int(positions.size()),
                    [&](int i) { result[start + i] = FindClosest(vertices_, triangles, positions[i]); });
}

void TestMesh::CopyFacesFromMesh(const IPolygonMeshSA& source, int firstPolygon) {
    // Throws std::bad_cast when the source is not a TestMesh.
    const std::vector<Polygon>& faces = dynamic_cast<const TestMesh&>(source).polygons_;
    const int count = int(faces.size());
    // Grows but never shrinks: three polygons copied to position 2 of a mesh of four make it five.
    // Material and selection come along with the corners, while texture corners do not.
    if (firstPolygon + count > GetPolygonCount()) ResizePolygons(firstPolygon + count);
    Write(polygons_, firstPolygon, count, faces.data());
    // Needed even after a resize, because the indices change after it.
    OnTopologyChanged();
}

}  // namespace Quorvel::Testing
