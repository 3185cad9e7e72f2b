// The tree is a complete binary tree in one array, with one face in each leaf. A search enters the child whose sphere
// has the nearer centre first, and that order decides between faces that are equally near within the tolerance.

#include <algorithm>
#include <bit>
#include <boost/container/small_vector.hpp>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/SphereTree/IDistanceData.h"
#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry::SphereTree {
namespace {

constexpr Real Infinity = std::numeric_limits<Real>::infinity();
constexpr Real AbsoluteTolerance = 0.001f;
constexpr Real RelativeToleranceFactor = 1 / 1.01;
constexpr int NoFace = -1;
constexpr int MinFacesForParallelBuild = 4096;

// The two kinds of mesh, as the tree sees them.

int RequireFaceCount(const Mesh& mesh) {
    QV_REQUIRE(!mesh.faces.empty());
    return int(mesh.faces.size());
}

int RequireFaceCount(const IPolygonMeshSA& mesh) {
    const int polygonCount = mesh.GetPolygonCount();
    QV_REQUIRE(polygonCount > 0);
    return polygonCount;
}

std::array<Vector3, 3> GetCorners(const Mesh& mesh, int face) {
    const Face& indices = mesh.faces[face];
    return {mesh.vertices[indices[0]], mesh.vertices[indices[1]], mesh.vertices[indices[2]]};
}

auto GetCorners(const IPolygonMeshSA& mesh, int face) {
    constexpr int UsualCornerCount = 8;
    boost::container::small_vector<int, UsualCornerCount> indices(mesh.GetPolygonVertexCount(face));
    mesh.GetPolygonVertexIndices(face, 0, int(indices.size()), indices.data());
    boost::container::small_vector<Vector3, UsualCornerCount> corners;
    for (const int index : indices) corners.push_back(mesh.GetVertex(index));
    return corners;
}

/// A node's sphere is the one through the corners of its box. The box is kept in its place, since it has the same
/// centre and rules out all that the sphere does and, on a surface, far more.
struct Node {
    Box3f box;
    int faceIndex = NoFace;

    Real DistanceSquaredToCenter(const Vector3& point) const { return DistanceSquared(point, box.center()); }

    Real DistanceSquaredToBox(const Vector3& point) const {
        return DistanceSquared(point, MinElements(MaxElements(point, box.pmin()), box.pmax()));
    }
};

constexpr std::size_t LeftChild(std::size_t node) {
    return 2 * node + 1;
}

/// A face with its first vertex, by which faces are sorted into the halves of a node.
struct KeyedFace {
    Vector3 key;
    int index;
};

template <class TMesh>
KeyedFace MakeKeyedFace(const TMesh& mesh, int face) {
    const auto corners = GetCorners(mesh, face);
    // NaN has no place in an order.
    return {corners.empty() || corners[0].HasNaNElements() ? Vector3::Zero() : corners[0], face};
}

/// Moves the smaller half of the keys on an axis to the front, and returns how many those are.
int SeparateFacesByAxis(Span<KeyedFace> faces, int axis) {
    const int middle = faces.size() / 2;
    std::nth_element(faces.begin(), faces.begin() + middle, faces.end(),
                     [axis](const KeyedFace& a, const KeyedFace& b) { return a.key[axis] < b.key[axis]; });
    return middle;
}

template <class TMesh>
void CreateTreeRecursive(std::vector<Node>& nodes, std::size_t node, const TMesh& mesh, Span<KeyedFace> faces,
                         int axis) {
    if (faces.size() == 1) {
        nodes[node] = {GetBoundsOfPoints(GetCorners(mesh, faces[0].index)), faces[0].index};
        return;
    }
    const int middle = SeparateFacesByAxis(faces, axis);
    const Span<KeyedFace> halves[] = {faces.first(middle), faces.subspan(middle)};
    const std::size_t left = LeftChild(node);
    const auto buildChild = [&](int side) {
        CreateTreeRecursive(nodes, left + side, mesh, halves[side], (axis + 1) % 3);
    };
    ParallelForEach(0, 2, buildChild, faces.size() >= MinFacesForParallelBuild);
    nodes[node].box = nodes[left].box;
    nodes[node].box += nodes[left + 1].box;
}

template <class TMesh>
std::vector<Node> CreateTree(const TMesh& mesh) {
    const int faceCount = RequireFaceCount(mesh);
    std::vector<KeyedFace> faces(faceCount);
    for (int face = 0; face < faceCount; ++face) faces[face] = MakeKeyedFace(mesh, face);
    std::vector<Node> nodes(2 * std::bit_ceil(faces.size()) - 1);
    CreateTreeRecursive(nodes, 0, mesh, faces, 0);
    return nodes;
}

/// A query and the best answer to it so far.
struct Search {
    Vector3 point;
    Vector3 closestPoint;
    int faceIndex = 0;
    Real distance = Infinity;

    /// Only what is nearer than this can improve the answer by more than the tolerance.
    Real radiusSquared = Infinity;
    Real absoluteTolerance = AbsoluteTolerance;
    Real relativeToleranceFactor = RelativeToleranceFactor;

    void TryTriangle(const Triangle& triangle, int face) {
        const auto& [a, b, c] = triangle;
        Vector2f st;
        const Real distanceSquared = GetDistanceToTriangleSquared(point, a, b, c, &st);
        if (!(distanceSquared < radiusSquared)) return;
        distance = std::sqrt(distanceSquared);
        const Real radius =
            std::min(std::max(distance - absoluteTolerance, Real(0)), distance * relativeToleranceFactor);
        radiusSquared = radius * radius;
        closestPoint = a + (b - a) * st.x() + (c - a) * st.y();
        faceIndex = face;
    }
};

template <class TMesh>
class DistanceData final : public IDistanceData<TMesh> {
public:
    explicit DistanceData(const TMesh& mesh) : mesh_(mesh), nodes_(CreateTree(mesh)) {}

    Real GetMeshDistance(const Vector3& point, const DistancePrecision& precision, Vector3& closestPoint,
                         std::size_t& faceIndex) const override {
        QV_REQUIRE(precision.maxAbsoluteError == -1 || precision.maxAbsoluteError >= 0);
        QV_REQUIRE(precision.maxRelativeError == -1 || precision.maxRelativeError == 0);
        Search search{point, closestPoint};
        if (precision.maxAbsoluteError >= 0) search.absoluteTolerance = precision.maxAbsoluteError;
        if (precision.maxRelativeError == 0) search.relativeToleranceFactor = 1;
        GetDistanceRecursive(0, search);
        closestPoint = search.closestPoint;
        faceIndex = search.faceIndex;
        return search.distance;
    }

private:
    void GetDistanceRecursive(std::size_t node, Search& search) const {
        while (nodes_[node].DistanceSquaredToBox(search.point) < search.radiusSquared) {
            if (const int face = nodes_[node].faceIndex; face != NoFace) return TryFace(face, search);
            const std::size_t left = LeftChild(node);
            const bool isRightNearer = nodes_[left].DistanceSquaredToCenter(search.point) >
                                       nodes_[left + 1].DistanceSquaredToCenter(search.point);
            GetDistanceRecursive(left + isRightNearer, search);
            node = left + !isRightNearer;
        }
    }

    void TryFace(int face, Search& search) const {
        const auto corners = GetCorners(mesh_, face);
        for (std::size_t k = 2; k < corners.size(); ++k)
            search.TryTriangle({corners[0], corners[k - 1], corners[k]}, face);
    }

    const TMesh& mesh_;
    const std::vector<Node> nodes_;
};

}  // namespace

template <class TMesh>
std::shared_ptr<IDistanceData<TMesh>> IDistanceData<TMesh>::CreateDistanceData(const TMesh& mesh) {
    return std::make_shared<DistanceData<TMesh>>(mesh);
}

template class IDistanceData<Mesh>;
template class IDistanceData<IPolygonMeshSA>;

}  // namespace Quorvel::Geometry::SphereTree
