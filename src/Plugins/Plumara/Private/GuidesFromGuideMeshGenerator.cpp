#include "Plugins/Plumara/Private/GuidesFromGuideMeshGenerator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plugins::Plumara {
namespace {

/// Where guide g's point count and root triangle are, and where its root's weights are.
constexpr int CountAndTriangleSlot = 0;
constexpr int WeightsSlot = 1;

/// What the texture coordinates of a guide mesh say of one guide.
struct GuideRecord {
    int pointCount;
    MeshSurfacePosition root;
};

/// A component truncated towards zero, or nothing when it is not a number that fits.
std::optional<int> Truncate(float value) {
    if (!std::isfinite(value) || value <= float(INT_MIN) || value >= float(INT_MAX)) return std::nullopt;
    return int(value);
}

Vector3f GetVertex(const IPolygonMeshSA& mesh, int vertex) {
    Vector3f position;
    mesh.GetVertices(vertex, 1, &position);
    return position;
}

/// The centre of the cross-section of `count` vertices from `first`.
Vector3f GetCentre(const IPolygonMeshSA& mesh, int first, int count) {
    Vector3f sum;
    for (int k = 0; k < count; ++k) sum += GetVertex(mesh, first + k);
    return sum / float(count);
}

/// The guides that the texture coordinates describe, or nothing when their counts or triangles do not fit the mesh.
std::optional<std::vector<GuideRecord>> ReadGuides(const IPolygonMeshSA& guideMesh, const IPolygonMeshSA* distribution,
                                                   int crossSection) {
    const int guideCount = guideMesh.GetTextureCoordinateCount(0) / crossSection;
    const int pointCount = guideMesh.GetVertexCount() / crossSection;
    std::vector<GuideRecord> guides(guideCount);
    std::int64_t sum = 0;
    for (int guide = 0; guide < guideCount; ++guide) {
        Vector3f slots[2];
        guideMesh.GetTextureCoordinates(0, guide * crossSection, 2, slots);
        const std::optional<int> count = Truncate(slots[CountAndTriangleSlot].x());
        const std::optional<int> triangle = Truncate(slots[CountAndTriangleSlot].y());
        if (!count || *count < 1 || !triangle) return std::nullopt;
        if (distribution && (*triangle < 0 || *triangle >= distribution->GetTriangleCount())) return std::nullopt;
        const float u = slots[WeightsSlot].x(), v = slots[WeightsSlot].y();
        guides[guide] = {*count, {*triangle, {u, v, 1 - u - v}}};
        sum += *count;
    }
    if (sum != pointCount) return std::nullopt;
    return guides;
}

/// A frame at the first cross-section's centre that looks towards the second's, set up against Y, or against Z where it
/// looks along Y or within 1.4e-3 radians of it, so that which way a guide standing upright turns is never left to
/// rounding.
Xform3f GetRootFrame(const IPolygonMeshSA& mesh, int firstVertex, int pointCount, int crossSection) {
    const Vector3f root = GetCentre(mesh, firstVertex, crossSection);
    Vector3f direction(1, 0, 0);
    if (pointCount >= 2) {
        const Vector3f towards = GetCentre(mesh, firstVertex + crossSection, crossSection) - root;
        const float length = towards.length();
        if (length > 0 && std::isfinite(length)) direction = towards / length;
    }
    return Xform3f::LookAt(root, direction, Quorvel::Plumara::GetUpDirectionFor(direction));
}

/// Gives each guide its root and its run of points, and returns the runs.
std::vector<StrandTopology> SetRootsAndTopologies(const std::vector<GuideRecord>& records, IHair& guides) {
    const int guideCount = int(records.size());
    std::vector<MeshSurfacePosition> roots(guideCount);
    std::vector<StrandTopology> topologies(guideCount);
    for (int guide = 0, first = 0; guide < guideCount; first += records[guide++].pointCount) {
        roots[guide] = records[guide].root;
        topologies[guide] = {first, records[guide].pointCount};
    }
    guides.SetSurfaceDependencies(0, guideCount, roots.data());
    guides.SetStrandTopologies(0, guideCount, topologies.data());
    return topologies;
}

/// Gives each guide its frame, and returns the frames: the distribution mesh's at its root when there is one, else a
/// frame at its first cross-section that looks along the guide.
std::vector<Xform3f> SetGuideFrames(const IPolygonMeshSA& guideMesh, const IPolygonMeshSA* distributionMesh,
                                    const std::vector<StrandTopology>& topologies, int crossSection, IHair& guides) {
    const int guideCount = int(topologies.size());
    std::vector<Xform3f> transforms(guideCount);
    if (distributionMesh) {
        dynamic_cast<Quorvel::Plumara::HairBaseSA&>(guides).UpdateStrandTransformationsFromDistributionMesh(
            distributionMesh, 0, -1, true, true);
        guides.GetStrandToObjectTransforms(0, guideCount, transforms.data());
    } else {
        for (int guide = 0; guide < guideCount; ++guide) {
            transforms[guide] = GetRootFrame(guideMesh, topologies[guide].startingVertexIndex * crossSection,
                                             topologies[guide].vertexCount, crossSection);
        }
        guides.SetStrandToObjectTransforms(0, guideCount, transforms.data());
    }
    return transforms;
}

}  // namespace

bool GuidesFromGuideMeshGenerator::Apply(const IPolygonMeshSA& guideMesh, const IPolygonMeshSA* distributionMesh,
                                         IHair& guides) {
    if (!guideMesh.HasTextureChannel(int(mappingChannelIndex_)) || guideMesh.GetVertexCount() <= 0) {
        QV_LOG_WARNING("The provided mesh is not a valid guide mesh");
        return false;
    }
    if (crossSectionVertexCount_ == -1) crossSectionVertexCount_ = GetNumberOfCrossSectionVertices(guideMesh);
    const int crossSection = crossSectionVertexCount_;
    if (crossSection < 2) {
        QV_LOG_WARNING("Invalid guide mesh provided. It does not have valid cross-sections.");
        return false;
    }
    const std::optional<std::vector<GuideRecord>> records = ReadGuides(guideMesh, distributionMesh, crossSection);
    if (!records) {
        QV_LOG_WARNING(
            "Invalid guide mesh provided. Please make sure guide data export is enabled in MeshFromHair operator.");
        return false;
    }
    QV_PROFILE_FUNCTION();

    const int guideCount = int(records->size());
    const int pointCount = guideMesh.GetVertexCount() / crossSection;
    guides.SetUsesStrandTopology(true);
    guides.SetUseSurfaceDependency(true);
    guides.SetUseStrandToObjectTransforms(true);
    guides.SetStrandCount(guideCount);
    guides.SetVertexCount(pointCount);

    const std::vector<StrandTopology> topologies = SetRootsAndTopologies(*records, guides);
    const std::vector<Xform3f> transforms =
        SetGuideFrames(guideMesh, distributionMesh, topologies, crossSection, guides);

    // The centres are put in their guide's frame, and stored as points in that frame.
    std::vector<Vector3f> points(pointCount);
    for (int guide = 0; guide < guideCount; ++guide) {
        const Xform3f toStrand = Inverse(transforms[guide], true);
        const StrandTopology& topology = topologies[guide];
        for (int point = topology.startingVertexIndex; point < topology.startingVertexIndex + topology.vertexCount;
             ++point)
            points[point] = toStrand * GetCentre(guideMesh, point * crossSection, crossSection);
    }
    guides.SetVertices(0, pointCount, points.data(), IHair::Strand);
    guides.InvalidateGeometryCache();
    return true;
}

int GuidesFromGuideMeshGenerator::GetNumberOfCrossSectionVertices(const IPolygonMeshSA& mesh) {
    const int triangleCount = mesh.GetTriangleCount();
    const auto triangle = [&](int index) {
        Vector3i indices;
        mesh.GetTriangleVerticesIndices(index, 1, &indices);
        return indices;
    };
    if (triangleCount >= 1) {
        const Vector3i first = triangle(0);
        const auto isLow = [](int vertex) { return 0 <= vertex && vertex <= 3; };
        const bool isFlat = first[0] != first[1] && first[1] != first[2] && first[0] != first[2] && isLow(first[0]) &&
                            isLow(first[1]) && isLow(first[2]);
        if (isFlat) return 2;
    }
    if (triangleCount < 3) return -1;
    for (int index = 2; index < triangleCount; ++index) {
        const int other = GetTheSmallestVertexIndex(triangle(index), 0);
        if (other == -1) continue;
        if (index + 1 == triangleCount) return -1;
        int smallest = other;
        if (const int next = GetTheSmallestVertexIndex(triangle(index + 1), 0); next != -1)
            smallest = std::min(smallest, next);
        return smallest + 1;
    }
    return -1;
}

bool GuidesFromGuideMeshGenerator::AreAllIndicesPresent(const Vector3i& indices, int a, int b, int c) {
    std::array<int, 3> given{indices[0], indices[1], indices[2]}, wanted{a, b, c};
    std::ranges::sort(given);
    std::ranges::sort(wanted);
    return given == wanted;
}

int GuidesFromGuideMeshGenerator::GetTheSmallestVertexIndex(const Vector3i& indices, int vertex) {
    for (int k = 0; k < 3; ++k)
        if (indices[k] == vertex) return std::min(indices[(k + 1) % 3], indices[(k + 2) % 3]);
    return -1;
}

}  // namespace Quorvel::Plugins::Plumara
