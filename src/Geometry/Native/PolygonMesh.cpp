/*
 * Stores a mesh of polygons in flat arrays and answers questions about it: its triangles, its
 * convexity, its closest point, and the mapping between positions and texture coordinates. `Set`
 * fills the arrays in a fixed order, since the normals need both faces and vertices. Faces lie end
 * to end in one index array, and a second array holds where each starts. The coordinate queries go
 * from face to face and may remember the last hit in a context, which the caller owns.
 */
#include "Geometry/Native/PolygonMesh.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <numbers>

#include "Geometry/Native/Polygon.h"
#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/HashCombine.h"

namespace Quorvel::Geometry {
namespace {

// A distance in the mesh's units, by which a vertex may stand in front of a face's plane.
constexpr float ConvexityTolerance = 1e-5f;
constexpr float TextureEdgeTolerance = 1e-5f;
// In radians, so a little under 6 degrees.
constexpr float AngleSumTolerance = 0.1f;

/// A point whose distances to the ends of an edge multiply to no more than this counts as lying at a corner.
constexpr float CornerDistanceProduct = 0.1f;

/// One value for each corner of a face.
template <class T>
using CornerValues = boost::container::small_vector<T, 8>;

template <class T>
const T* DataOrNull(const std::vector<T>& values) {
    // An empty vector may still return a pointer that is not null, so absence is made explicit for
    // callers that test for it.
    return values.empty() ? nullptr : values.data();
}

/// A new array rather than an assignment, since the caller may hand a mesh its own arrays back.
template <class T>
std::vector<T> CopyOf(const T* values, std::size_t count) {
    // A null pointer gives an empty array whatever the count.
    return values ? std::vector<T>(values, values + count) : std::vector<T>();
}

/// Seen from a point of a face, its edges add up to a full turn.
bool FaceSurrounds(const PolygonMesh& mesh, unsigned face, const Vector3f& point) {
    const unsigned count = mesh.GetFaceVertexCount(face);
    float angleSum = 0;
    for (unsigned k = 0; k < count; ++k) {
        const Vector3f a = mesh.GetFaceVertex(face, k) - point, b = mesh.GetFaceVertex(face, (k + 1) % count) - point;
        const float lengths = a.length() * b.length();
        // This also keeps a zero length out of the division below.
        if (lengths <= CornerDistanceProduct) return true;
        // On an edge, rounding can take the cosine below -1.
        angleSum += std::acos(std::clamp(Dot(a, b) / lengths, -1.0f, 1.0f));
    }
    // At the center of a square the four edges take up a right angle each, 2 pi in all. A point
    // outside the face or well above its plane sees less. A face without corners sums to 0 and
    // surrounds nothing.
    return std::abs(angleSum - 2 * std::numbers::pi) < AngleSumTolerance;
}

/// Blends `valueAtCorner(k)` by the weights that `point` has in `polygon`.
template <class Point, class ValueAtCorner>
Vector3f BlendCorners(const CornerValues<Point>& polygon, const Point& point, ValueAtCorner valueAtCorner) {
    const unsigned count = unsigned(polygon.size());
    // Weight k belongs to corner k of `polygon`, so `valueAtCorner` must count the corners in the
    // same order.
    CornerValues<float> weights(count);
    GetBarycentricCoordinateFromCartesian(polygon.data(), count, point, weights.data());
    Vector3f sum;
    for (unsigned k = 0; k < count; ++k) sum += valueAtCorner(k) * weights[k];
    return sum;
}

/// The result of the first face for which `query(face, result)` succeeds, starting with the one that did last time.
template <class Query>
Vector3f QueryFaces(unsigned faceCount, IGeometryEvaluationContext* context, Query query) {
    // The cast is unchecked: a context must be null or come from `CreateEvaluationContext` of this
    // class. A hit writes to it, so threads that query one mesh at once need a context each.
    auto* memory = static_cast<PolygonMesh::GeometryEvaluationContext*>(context);
    Vector3f result;
    // As unsigned, a negative index is larger than any face count and is passed over, as is one
    // left from a mesh with more faces. Where faces overlap, the remembered one wins over an
    // earlier one, so the answer can depend on the query before.
    if (memory && unsigned(memory->lastFaceIndex_) < faceCount && query(memory->lastFaceIndex_, result)) return result;
    for (unsigned face = 0; face < faceCount; ++face) {
        // A query that fails must leave `result` alone, as it is returned even when no face
        // succeeds.
        if (!query(face, result)) continue;
        if (memory) memory->lastFaceIndex_ = int(face);
        break;
    }
    return result;
}

}  // namespace

// Recognized by its address, not its value, so it must be passed on by reference; a copy would
// look like an ordinary vertex.
const Vector3f PolygonMesh::InvalidVertex;

OwnerPtr<IGeometry> PolygonMesh::Clone() const {
    return MakeOwnerPtr<IGeometry, PolygonMesh>(*this);
}

std::unique_ptr<IGeometryEvaluationContext> PolygonMesh::CreateEvaluationContext() const {
    return std::make_unique<GeometryEvaluationContext>();
}

const Vector3f* PolygonMesh::GetVertices() const {
    return DataOrNull(vertices_);
}

const Vector3f* PolygonMesh::GetVertexVelocities() const {
    return DataOrNull(vertexVelocities_);
}

// Reads one velocity for each vertex the mesh has now, so the vertices must be set first. Null
// removes the velocities.
void PolygonMesh::SetVertexVelocities(const Vector3f* velocities) {
    vertexVelocities_ = CopyOf(velocities, vertices_.size());
}

bool PolygonMesh::Set(const Vector3f* vertices, unsigned vertexCount, const int* faceVertexCounts, unsigned faceCount,
                      const int* faceVertexIndices, const Vector3f* textureCoordinates, unsigned textureCoordinateCount,
                      const int* textureCoordinateIndices) {
    // `SetFaces` checks its input before it stores anything, so a failure here leaves the mesh as
    // it was. Null counts mean no faces.
    if (!SetFaces(faceVertexCounts, faceVertexCounts ? faceCount : 0, faceVertexIndices, textureCoordinateIndices))
        return false;
    vertices_ = CopyOf(vertices, vertexCount);
    faceNormals_.clear();
    // The normals read the faces and vertices just stored. Without vertices there is nothing to
    // compute, and the normals stay empty.
    if (!vertices_.empty() && !QV_VERIFY(CalculateFaceNormals())) return false;
    SetTextureCoordinates(textureCoordinates, textureCoordinateCount);
    return true;
}

// Turns the counts into running starts: faces of 4 and 3 corners start at 0 and 4, with 7 corners
// in all. `vertexIndices`, and `textureIndices` if given, must hold that many.
bool PolygonMesh::SetFaces(const int* vertexCounts, unsigned faceCount, const int* vertexIndices,
                           const int* textureIndices) {
    std::vector<int> starts(faceCount);
    int cornerCount = 0;
    for (unsigned face = 0; face < faceCount; ++face) {
        const int count = vertexCounts[face];
        // Written as a subtraction, since adding first could overflow the int that the check
        // protects. A face with no corners is allowed.
        if (!QV_VERIFY(0 <= count && count <= std::numeric_limits<int>::max() - cornerCount)) return false;
        starts[face] = cornerCount;
        cornerCount += count;
    }
    if (!QV_VERIFY(vertexIndices != nullptr || cornerCount == 0)) return false;
    faceStartIndices_ = std::move(starts);
    faceTextureCoordinateIndices_ = CopyOf(textureIndices, cornerCount);
    faceVertexIndices_ = CopyOf(vertexIndices, cornerCount);
    return true;
}

// Runs after `SetFaces`, which has stored the texture indices by then; without coordinates these
// are dropped again, so that no index is left pointing at nothing.
void PolygonMesh::SetTextureCoordinates(const Vector3f* textureCoordinates, unsigned textureCoordinateCount) {
    if (!textureCoordinates) {
        textureCoordinates_.clear();
        faceTextureCoordinateIndices_.clear();
    } else if (textureCoordinates == textureCoordinates_.data()) {
        // The mesh's own array was handed back, so it is already in place and no copy is needed.
        QV_ASSERT(textureCoordinates_.size() == textureCoordinateCount);
    } else {
        textureCoordinates_ = CopyOf(textureCoordinates, textureCoordinateCount);
    }
}

void PolygonMesh::Clear() {
    Set(nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr);
}

bool PolygonMesh::CalculateFaceNormals() {
    // Faces with fewer than three corners keep this zero normal, so the normals still match the
    // faces by index.
    faceNormals_.assign(GetFaceCount(), Vector3f::Zero());
    for (unsigned face = 0; face < GetFaceCount(); ++face) {
        if (GetFaceVertexCount(face) < 3) continue;
        const Vector3f& vertex1 = GetFaceVertex(face, 0);
        const Vector3f& vertex2 = GetFaceVertex(face, 1);
        const Vector3f& vertex3 = GetFaceVertex(face, 2);
        // The references are compared with the address that `GetFaceVertex` returns for a bad
        // index.
        if (!QV_VERIFY(&vertex1 != &InvalidVertex && &vertex2 != &InvalidVertex && &vertex3 != &InvalidVertex))
            return false;
        // The normal comes from the first three corners alone and points to where they run
        // counterclockwise: (0, 0, 0), (1, 0, 0), (1, 1, 0) gives (0, 0, 1).
        faceNormals_[face] = Cross(vertex1 - vertex2, vertex2 - vertex3).normalized();
    }
    return true;
}

// Gives starts where `Set` takes counts, so they can't be passed back as they are. The pointers
// lead into the mesh's own arrays and last only until those are replaced; an empty array gives
// null.
void PolygonMesh::GetFaces(unsigned& faceCount, const int*& faceStartIndices, const int*& faceVertexIndices,
                           const int*& textureCoordinateIndices, unsigned& faceVertexIndexCount) const {
    faceCount = GetFaceCount();
    faceStartIndices = DataOrNull(faceStartIndices_);
    faceVertexIndices = DataOrNull(faceVertexIndices_);
    textureCoordinateIndices = DataOrNull(faceTextureCoordinateIndices_);
    faceVertexIndexCount = unsigned(faceVertexIndices_.size());
}

unsigned PolygonMesh::GetFaceVertexCount(unsigned face) const {
    // A face ends where the next one starts, and the last at the end of the index array: with
    // starts 0 and 4 and 7 indices, the counts are 4 and 3. `face` itself is not checked.
    const int end = face + 1 < GetFaceCount() ? faceStartIndices_[face + 1] : int(faceVertexIndices_.size());
    return end - faceStartIndices_[face];
}

// A view into the mesh's array, to be dropped before the faces are set again.
Span<const int> PolygonMesh::GetFaceVertexIndices(unsigned face) const {
    return {faceVertexIndices_.data() + faceStartIndices_[face], int(GetFaceVertexCount(face))};
}

unsigned PolygonMesh::GetFaceVertexIndex(unsigned face, unsigned corner) const {
    // The limit is the whole index array, not the face, so callers must keep `corner` below the
    // face's own count; past it lie the corners of the next face.
    const std::size_t vertexIndex = std::size_t(faceStartIndices_[face]) + corner;
    return QV_VERIFY(vertexIndex < faceVertexIndices_.size()) ? faceVertexIndices_[vertexIndex] : 0;
}

const Vector3f& PolygonMesh::GetFaceVertex(unsigned face, unsigned corner) const {
    const unsigned vertexIndex = GetFaceVertexIndex(face, corner);
    // A negative stored index turns into a large unsigned one and ends at `InvalidVertex` too.
    return QV_VERIFY(vertexIndex < vertices_.size()) ? vertices_[vertexIndex] : InvalidVertex;
}

// Gives the position within the face, the first if the vertex occurs twice, and -1 if it is not
// there.
int PolygonMesh::GetVertexIndexOnFace(unsigned face, unsigned vertexIndex) const {
    const Span<const int> corners = GetFaceVertexIndices(face);
    const auto found = std::find(corners.begin(), corners.end(), int(vertexIndex));
    return found == corners.end() ? -1 : int(found - corners.begin());
}

// Appends to `triangles` without clearing it.
void PolygonMesh::GetTriangles(std::vector<Vector3i>& triangles) const {
    for (unsigned face = 0; face < GetFaceCount(); ++face) {
        const Span<const int> corners = GetFaceVertexIndices(face);
        // Corners 5, 6, 7, 8 give (5, 6, 7) and (5, 7, 8); a face of fewer than three gives
        // nothing.
        for (int j = 1; j + 1 < corners.size(); ++j) triangles.emplace_back(corners[0], corners[j], corners[j + 1]);
    }
}

void PolygonMesh::GetTrianglesAndQuads(std::vector<Vector3i>& triangles, std::vector<Vector4i>& quads) const {
    for (unsigned face = 0; face < GetFaceCount(); ++face) {
        const Span<const int> corners = GetFaceVertexIndices(face);
        int j = 1;
        // Each quad takes two triangles of the fan, and an odd one is left for the line below:
        // five corners give the quad 0, 1, 2, 3 and the triangle 0, 3, 4, while six give two
        // quads.
        for (; j + 2 < corners.size(); j += 2)
            quads.emplace_back(corners[0], corners[j], corners[j + 1], corners[j + 2]);
        if (j + 1 < corners.size()) triangles.emplace_back(corners[0], corners[j], corners[j + 1]);
    }
}

// Holds if no vertex stands in front of any face's plane, so the normals must point outward: a
// cube turned inside out fails. Each vertex is tested against each face that has corners, which is
// slow on large meshes.
bool PolygonMesh::IsConvex() const {
    const unsigned faceCount = GetFaceCount();
    if (!QV_VERIFY(faceCount == faceNormals_.size())) return false;
    if (vertices_.empty()) return true;
    for (unsigned face = 0; face < faceCount; ++face) {
        if (GetFaceVertexCount(face) == 0) continue;
        const Vector3f& origin = GetFaceVertex(face, 0);
        for (const Vector3f& vertex : vertices_)
            if (Dot(vertex - origin, faceNormals_[face]) > ConvexityTolerance) return false;
    }
    return true;
}

// From a position to texture space: the weights are taken among the face's corners in space and
// applied to their texture coordinates. It fails without touching `result` if the mesh has no
// texture or the face does not surround the point.
bool PolygonMesh::GetSurfaceCoordinate(const Vector3f& point, unsigned face, Vector3f& result) const {
    if (faceTextureCoordinateIndices_.empty() || textureCoordinates_.empty()) return false;
    if (!FaceSurrounds(*this, face, point)) return false;
    CornerValues<Vector3f> polygon;
    for (unsigned k = 0; k < GetFaceVertexCount(face); ++k) polygon.push_back(GetFaceVertex(face, k));
    result = BlendCorners(polygon, point, [&](unsigned k) { return GetTextureCoordinate(face, k); });
    // Only x and y carry a texture coordinate, which are also the two that `GetObjectCoordinate`
    // reads.
    result.z() = 0;
    return true;
}

// The way back: the weights are taken in the plane of the texture and applied to the corners'
// positions. The z of `point` is ignored.
bool PolygonMesh::GetObjectCoordinate(const Vector3f& point, unsigned face, Vector3f& result) const {
    if (faceTextureCoordinateIndices_.empty() || textureCoordinates_.empty()) return false;
    CornerValues<Vector2f> polygon;
    for (unsigned k = 0; k < GetFaceVertexCount(face); ++k) {
        const Vector3f& coordinate = GetTextureCoordinate(face, k);
        polygon.emplace_back(coordinate.x(), coordinate.y());
    }
    const Vector2f uv(point.x(), point.y());
    // The test comes before the blend because a point outside could get no weights, and the blend
    // would then pass for a real position.
    if (!IsPointInsidePolygon({polygon.data(), int(polygon.size())}, uv, TextureEdgeTolerance)) return false;
    result = BlendCorners(polygon, uv, [&](unsigned k) { return GetFaceVertex(face, k); });
    return true;
}

Vector3f PolygonMesh::GetSurfaceCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const {
    return QueryFaces(GetFaceCount(), context,
                      [&](unsigned face, Vector3f& result) { return GetSurfaceCoordinate(point, face, result); });
}

Vector3f PolygonMesh::GetObjectCoordinate(const Vector3f& point, IGeometryEvaluationContext* context) const {
    return QueryFaces(GetFaceCount(), context,
                      [&](unsigned face, Vector3f& result) { return GetObjectCoordinate(point, face, result); });
}

// Tries every triangle of every face's fan, so the time grows with the mesh, and the context goes
// unused.
Vector3f PolygonMesh::GetClosestPoint(const Vector3f& point, IGeometryEvaluationContext*) const {
    Vector3f closest;
    float bestDistanceSquared = std::numeric_limits<float>::max();
    for (unsigned face = 0; face < GetFaceCount(); ++face) {
        for (unsigned j = 2; j < GetFaceVertexCount(face); ++j) {
            const Vector3f &a = GetFaceVertex(face, 0), &b = GetFaceVertex(face, j - 1), &c = GetFaceVertex(face, j);
            Vector2f st;
            const float distanceSquared = GetDistanceToTriangleSquared(point, a, b, c, &st);
            // Of triangles equally near, the first is kept. A NaN distance compares false and is
            // never taken.
            if (distanceSquared < bestDistanceSquared) {
                bestDistanceSquared = distanceSquared;
                // `st` gives the shares along the two edges from `a`: (0.5, 0) is the middle of
                // the edge to `b`.
                closest = a + (b - a) * st.x() + (c - a) * st.y();
            }
        }
    }
    return closest;
}

// Positions and texture coordinates stay out of it, so a mesh that only deforms keeps its hash.
// The starts must go in: two triangles and one hexagon can have the same six indices.
std::uint32_t PolygonMesh::GetTopologyHash() const {
    std::uint64_t hash = 0;
    for (const int start : faceStartIndices_) HashCombine(hash, start);
    for (const int vertex : faceVertexIndices_) HashCombine(hash, vertex);
    return std::uint32_t(hash);
}

// Makes one rectangle in the plane z = 0, centered on the origin. For positive sizes the corners
// run clockwise seen from +z, so `PolygonMesh` gives it the normal (0, 0, -1).
void GeneratePlane(float width, float length, IPolygonMesh& mesh) {
    const float x = width / 2, y = length / 2;
    const Vector3f vertices[] = {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}};
    const int cornerCount = 4;
    const int corners[] = {0, 1, 2, 3};
    // `cornerCount` serves both as the number of vertices and, by its address, as the array of
    // counts for the single face.
    mesh.Set(vertices, cornerCount, &cornerCount, 1, corners, nullptr, 0, nullptr);
}

}  // namespace Quorvel::Geometry
