#include "Plumara/Private/Strands/Searches/NearestTriangleFinder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/Log.h"
#include "NativeTools/Span.h"

namespace Quorvel::Plumara {
namespace {

constexpr int FirstCandidateCount = 64;
constexpr int FirstBoundedCandidateCount = 4;
constexpr int MaxCandidateCount = 1024;

bool RepeatsAVertex(const Geometry::Vector3i& corners) {
    return corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0];
}

}  // namespace

/// The best triangle so far for one point.
class NearestTriangleFinder::Query {
public:
    /// Only triangles strictly nearer than the bound can win.
    Query(const NearestTriangleFinder& finder, const Vector3f& point, float boundSquared)
        : distanceSquared(boundSquared),
          finder_(finder),
          point_(point),
          reach_(boundSquared < FLT_MAX ? std::sqrt(boundSquared) * RoundingAllowance : FLT_MAX) {}

    /// Measures a triangle, unless its sphere lies farther off than the best one so far.
    void Consider(int candidate, float centerDistance) {
        if (centerDistance - finder_.sphereRadii_[candidate] > reach_) return;
        const Geometry::Vector3i& corners = finder_.triangles_[candidate];
        if (RepeatsAVertex(corners)) {
            // Meshes often hold such triangles, and the search is sound without them: no failure of the compute.
            QV_LOG_WARNING("Strand grounder detected a degenerate triangle ({}), skipping it", candidate);
            return;
        }
        const std::vector<Vector3f>& vertices = finder_.vertices_;
        Vector2f st;
        const float measured = Geometry::GetDistanceToTriangleSquared(point_, vertices[corners[0]],
                                                                      vertices[corners[1]], vertices[corners[2]], &st);
        if (!(measured < distanceSquared)) return;
        triangle = candidate;
        barycentric = {1 - st.x() - st.y(), st.x(), st.y()};
        distanceSquared = measured;
        reach_ = std::sqrt(measured) * RoundingAllowance;
    }

    /// Goes through the whole mesh, passing over the triangles that have had their turn. Sorts those.
    void ConsiderAllBut(Span<size_t> considered) {
        std::ranges::sort(considered);
        auto next = considered.begin();
        for (size_t candidate = 0; candidate < finder_.triangles_.size(); ++candidate) {
            if (next != considered.end() && *next == candidate) {
                ++next;
            } else {
                Consider(static_cast<int>(candidate), Distance(point_, finder_.sphereCenters_[candidate]));
            }
        }
    }

    /// Whether no triangle with its centre this far off, or farther, can win.
    bool IsSettledAt(float centerDistance) const { return centerDistance - finder_.maxBoundingSphereRadius_ > reach_; }

    int triangle = -1;
    Vector3f barycentric;
    float distanceSquared;

private:
    static constexpr float RoundingAllowance = 1.0001f;

    const NearestTriangleFinder& finder_;
    Vector3f point_;
    float reach_;
};

NearestTriangleFinder::NearestTriangleFinder(const IPolygonMeshSA& mesh, const Xform3f& meshTransform)
    : vertices_(mesh.GetVertexCount()), triangles_(mesh.GetTriangleCount()) {
    mesh.GetVertices(0, mesh.GetVertexCount(), vertices_.data());
    for (Vector3f& vertex : vertices_) vertex = meshTransform * vertex;

    mesh.GetTriangleVerticesIndices(0, mesh.GetTriangleCount(), triangles_.data());
    for (const Geometry::Vector3i& corners : triangles_) {
        const Geometry::Vector4f sphere =
            GetMinimumBoundingSphere(vertices_[corners[0]], vertices_[corners[1]], vertices_[corners[2]]);
        sphereCenters_.emplace_back(sphere.x(), sphere.y(), sphere.z());
        sphereRadii_.push_back(sphere.w());
        maxBoundingSphereRadius_ = std::max(maxBoundingSphereRadius_, sphere.w());
    }
    if (!triangles_.empty()) centerFinder_.Set(sphereCenters_.data(), static_cast<unsigned>(sphereCenters_.size()));
}

bool NearestTriangleFinder::FindNearestTriangle(const Vector3f& point, Vector3f& barycentric, float& distanceSquared,
                                                int& triangle) const {
    return FindNearestTriangleWithin(point, FLT_MAX, barycentric, distanceSquared, triangle);
}

bool NearestTriangleFinder::FindNearestTriangleWithin(const Vector3f& point, float boundSquared, Vector3f& barycentric,
                                                      float& distanceSquared, int& triangle) const {
    const int triangleCount = static_cast<int>(triangles_.size());
    Query query(*this, point, boundSquared);
    bool isSettled = triangleCount == 0 || !point.IsFinite();

    size_t candidates[MaxCandidateCount];
    float centerDistancesSquared[MaxCandidateCount];
    int done = 0;
    // A tight bound usually settles the search at the first few centres.
    const int firstWanted = boundSquared < FLT_MAX ? FirstBoundedCandidateCount : FirstCandidateCount;
    for (int wanted = firstWanted; !isSettled && wanted <= MaxCandidateCount; wanted *= 2) {
        const int found = centerFinder_.FindClosest(point, wanted, candidates, centerDistancesSquared);
        for (; done < found && !isSettled; ++done) {
            const float centerDistance = std::sqrt(centerDistancesSquared[done]);
            query.Consider(static_cast<int>(candidates[done]), centerDistance);
            isSettled = query.IsSettledAt(centerDistance) || done + 1 == triangleCount;
        }
    }
    if (!isSettled) query.ConsiderAllBut({candidates, done});

    distanceSquared = query.distanceSquared;
    if (query.triangle < 0) return false;
    triangle = query.triangle;
    barycentric = query.barycentric;
    return true;
}

namespace {

/// The centre of the circle through the corners of a triangle whose longest edge has that squared length. It is found
/// on the triangle brought to about a unit's size by a power of two, which changes no bit of the result while nothing
/// leaves a float's range, so that the fifth powers of the lengths that it takes neither underflow for a small
/// triangle nor overflow for a large one.
Vector3f GetCircumcenter(const Vector3f& a, const Vector3f& b, const Vector3f& c, float longestSquared) {
    int exponent = 0;
    std::frexp(std::sqrt(longestSquared), &exponent);
    const Vector3f u = std::ldexp(1.0f, -exponent) * (a - c), v = std::ldexp(1.0f, -exponent) * (b - c),
                   normal = Cross(u, v);
    const Vector3f offset = Cross(v * u.lengthSquared() - u * v.lengthSquared(), normal) / (2 * normal.lengthSquared());
    return c + std::ldexp(1.0f, exponent) * offset;
}

}  // namespace

Geometry::Vector4f NearestTriangleFinder::GetMinimumBoundingSphere(const Vector3f& a, const Vector3f& b,
                                                                   const Vector3f& c) {
    const float ab = DistanceSquared(a, b), bc = DistanceSquared(b, c), ca = DistanceSquared(c, a);
    if (bc > ab && bc >= ca) return GetMinimumBoundingSphere(b, c, a);
    if (ca > ab && ca > bc) return GetMinimumBoundingSphere(c, a, b);

    // AB is the longest edge. Unless the angle at C is acute, it is the diameter; otherwise the sphere passes through
    // C.
    // An angle this near a right one, as a share of AB's squared length, keeps AB as the diameter: the circumcentre of
    // a nearly right triangle is found badly, and lies nearly at AB's middle anyway. A share, so that a triangle and
    // its copy at another size have the same sphere, scaled, and the search meets them in the same order.
    constexpr float RightAngleShare = 1e-5f;
    Vector3f center = (a + b) / 2;
    if (ab + RightAngleShare * ab < bc + ca) center = GetCircumcenter(a, b, c, ab);
    return {center.x(), center.y(), center.z(), std::max(Distance(center, a), Distance(center, c))};
}

}  // namespace Quorvel::Plumara
