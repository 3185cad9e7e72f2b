// What the methods share, and the two that plant on the mesh's own elements.

#include "Plumara/Private/Generators/Roots/RootGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/Rounding.h"
#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Generators/Roots/FacePlanter.h"
#include "Plumara/Private/Generators/Roots/TriangleRoots.h"

#include <numeric>

namespace Quorvel::Plumara {
namespace {

Vector3f GetMean(const std::vector<Vector3f>& values) {
    return std::accumulate(values.begin(), values.end(), Vector3f()) / static_cast<float>(values.size());
}

Vector3f GetPolygonCenter(const IPolygonMeshSA& mesh, int polygon) {
    std::vector<int> corners(mesh.GetPolygonVertexCount(polygon));
    mesh.GetPolygonVertexIndices(polygon, 0, static_cast<int>(corners.size()), corners.data());
    std::vector<Vector3f> points;
    for (const int corner : corners) points.push_back(mesh.GetVertex(corner));
    return GetMean(points);
}

/// How many float steps of the corners' coordinates a polygon's centre may lie off the edge between two of its
/// triangles by rounding alone.
constexpr float CenterRoundingSteps = 8;

/// The squared distance to the nearest point of a triangle without area, which lies on one of its sides, and that
/// point's weights of the corners.
double GetDistanceToSidesSquared(const Geometry::Vector3d& point, const std::array<Geometry::Vector3d, 3>& corners,
                                 Geometry::Vector3d& weights) {
    double nearest = std::numeric_limits<double>::infinity();
    for (int from = 0; from < 3; ++from) {
        const int to = (from + 1) % 3;
        const Geometry::Vector3d side = corners[to] - corners[from];
        const double length = side.lengthSquared();
        const double along = length > 0 ? std::clamp(Dot(point - corners[from], side) / length, 0.0, 1.0) : 0.0;
        const double distance = (corners[from] + side * along - point).lengthSquared();
        if (!(distance < nearest)) continue;
        nearest = distance;
        weights = {};
        weights[from] = 1 - along;
        weights[to] = along;
    }
    return nearest;
}

/// Where a polygon's centre lies on its triangles. It often lies on the edge between two of them, as a
/// parallelogram's lies on its diagonal, where rounding of the corners sets it on the one or the other at each scale;
/// and the root's frame turns with its triangle's first edge. So the first triangle takes it unless another is nearer
/// by more than that rounding; measured in double, as a float measure to a sliver rounds by far more.
MeshSurfacePosition FindCenterOnTriangles(const IPolygonMeshSA& mesh, Span<const int> triangles,
                                          const Vector3f& center) {
    const Geometry::Vector3d point(center);
    float farthest = Geometry::GetFarthestCoordinate(center);
    for (const int triangle : triangles)
        for (const Vector3f& corner : mesh.GetTriangleVertices(triangle))
            farthest = std::max(farthest, Geometry::GetFarthestCoordinate(corner));
    const double tie = Geometry::GetRoundingAt(farthest, CenterRoundingSteps);
    MeshSurfacePosition nearest{triangles[0], {1, 0, 0}};
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const int triangle : triangles) {
        const std::array<Geometry::Vector3d, 3> corners = mesh.GetTriangleVerticesInDouble(triangle);
        Geometry::Vector2d st;
        double distance =
            std::sqrt(Geometry::GetDistanceToTriangleSquared(point, corners[0], corners[1], corners[2], &st));
        Geometry::Vector3d weights(1 - st.x() - st.y(), st.x(), st.y());
        // Whether the corners of a polygon in a line make triangles without area or slivers goes by rounding, and so
        // by scale: on either, the centre lies on the line.
        if (std::isnan(distance)) distance = std::sqrt(GetDistanceToSidesSquared(point, corners, weights));
        if (!(distance + tie < nearestDistance)) continue;
        nearest = {triangle, Vector3f(weights)};
        nearestDistance = distance;
    }
    return nearest;
}

/// Where the centre of a polygon lies on it. A triangle's is a third of each corner's, whatever its shape: found
/// again from its point, it would move on a sliver or a face without area with the rounding of the mesh's points,
/// and so with its scale.
MeshSurfacePosition GetPolygonCenterPosition(const IPolygonMeshSA& mesh, int polygon, Span<const int> triangles) {
    if (triangles.size() == 1) return {triangles[0], Vector3f::Filled(1.0f / 3)};
    return FindCenterOnTriangles(mesh, triangles, GetPolygonCenter(mesh, polygon));
}

}  // namespace

RootGenerator::RootGenerator(const Core::OperatorDefinition& definition, ProjectId projectId, AlgorithmId algorithmId)
    : ParameterContainer(definition), projectId_(projectId), algorithmId_(algorithmId) {}

RootGenerator::RootGenerator(OperatorType type, const Core::OperatorDefinition& definition)
    : RootGenerator(definition, ProjectId::Operators, static_cast<AlgorithmId>(type)) {}

bool RootGenerator::CanPlantRoot(const Vector3f&, const MeshSurfacePosition&, float& value, float) const {
    value = 1;
    return true;
}

void RootGenerator::SetRandomSeed(int value) {
    if (QV_VERIFY(value >= 1)) randomSeed_ = value;
}

RandomGeneratorContext RootGenerator::GetRandomContext(std::uint16_t subId) const {
    return {projectId_, algorithmId_, subId, static_cast<std::uint32_t>(randomSeed_)};
}

void RootGenerator::ResetRandomGenerator(std::uint16_t subId) {
    if (!QV_VERIFY(randomSeed_ > 0)) return;
    int count = std::max(rootCount_, 0);
    if (distributionMesh_ && rootGenerationMethod_ == Vertex) count = distributionMesh_->GetVertexCount();
    if (distributionMesh_ && rootGenerationMethod_ == FaceCenter) count = distributionMesh_->GetPolygonCount();
    randomValues_.Initialize(GetRandomContext(subId), count);
}

bool RootGenerator::IsAreaValid(double area, bool isInTextureSpace, double sizeSquared) {
    // Each triangle's share of the roots is its area over the total. A total that is not a number comes from a damaged
    // mesh, and a smaller one than this from a mesh with no surface to plant on. A surface in the scene may be of any
    // size, as a groom may be grown at any scale, so there the least area is a share of the sum of its triangles'
    // squared sizes: a small face alone selected takes roots at any scale, while triangles flattened onto a line keep
    // only an area of rounding, about a ten-millionth of their size squared, and take none.
    // Texture space has a size of its own: a larger total there is taken for coordinates in the wrong units.
    constexpr double LargestAreaInTextureSpace = 1e10;
    constexpr double SmallestAreaInTextureSpace = 1e-5;
    constexpr double SmallestAreaShare = 1e-6;
    if (!std::isfinite(area) || (isInTextureSpace && area > LargestAreaInTextureSpace)) {
        QV_LOG_WARNING("UVW tri area is too big. Not generating...");
        return false;
    }
    if (area <= (isInTextureSpace ? SmallestAreaInTextureSpace : SmallestAreaShare * sizeSquared)) {
        QV_LOG_WARNING("Surface area is too small. Not generating...");
        return false;
    }
    return true;
}

bool RootGenerator::CanPlantOnFace(int polygon, bool noFacesSelected) const {
    return !useFaceSelection_ || noFacesSelected || distributionMesh_->IsFaceSelected(polygon);
}

bool RootGenerator::IsPolygonEligible(int polygon, bool noFacesSelected) const {
    if (useMaterialId_ && distributionMesh_->GetFaceMaterialId(polygon) != materialId_) return false;
    return CanPlantOnFace(polygon, noFacesSelected);
}

Core::Array<bool> RootGenerator::FilterTriangles() const {
    const bool noFacesSelected = distributionMesh_->GetSelectedFaceCount() == 0;
    return Tabulate(distributionMesh_->GetTriangleCount(), [&](int triangle) {
        Geometry::Vector2i polygon;
        distributionMesh_->GetTrianglePolygonIndices(triangle, 1, &polygon);
        return IsPolygonEligible(polygon.x(), noFacesSelected);
    });
}

bool RootGenerator::IsInFaceSubset(int triangle) const {
    return !useFaceSubset_ || (triangle < std::ssize(faceSubset_) && faceSubset_[triangle]);
}

bool RootGenerator::HasRequiredTextureChannel() const {
    const bool needsChannel = rootGenerationMethod_ == Uniform || rootGenerationMethod_ == RandomUV;
    return !needsChannel || (distributionMesh_ && distributionMesh_->HasTextureChannel(mappingChannel_));
}

float RootGenerator::ApplyDensity(float value, const Vector3f& textureCoordinate,
                                  const MeshSurfacePosition& position) const {
    if (densityMap_.HasMap()) {
        const Vector3f point =
            distributionMesh_ ? position.Interpolate(distributionMesh_->GetTriangleVertices(position.faceIndex).data())
                              : Vector3f();
        value *= densityMap_.GetValue(textureCoordinate, &point);
    }
    if (densityChannel_.type == StrandChannelType::VertexColor && distributionMesh_ && densityChannel_.index >= 0 &&
        densityChannel_.index < distributionMesh_->GetVertexColorChannelCount()) {
        Vector3f colors[3];
        distributionMesh_->GetVertexColors(position.faceIndex, densityChannel_.index, 0, 3, colors);
        value *= GetGreyValue(position.Interpolate(colors));
    }
    return value;
}

bool RootGenerator::PlantRoots(RootGenerationMethod method, Roots& roots, int evenCount) {
    switch (method) {
        case Uniform: GenRootsUniform(roots); break;
        case RandomUV:
        case RandomArea:
        case RandomFace: return GenRootsRandom(roots, nullptr);
        case Vertex: GenRootsVertex(roots); break;
        case FaceCenter: GenRootsFaceCenter(roots); break;
        case Even: GenRootsEven(roots, evenCount); break;
        case CopyInput: break;
    }
    return true;
}

void RootGenerator::PlantOnFaces(Roots& roots, std::uint16_t subId, const std::function<void(FacePlanter&)>& plant,
                                 std::vector<int>* offered) const {
    constexpr int BlockCount = 256;
    const RandomGeneratorContext context = GetRandomContext(subId);
    const Core::Array<bool> passesFilters = FilterTriangles();
    const int triangleCount = static_cast<int>(passesFilters.size());
    const bool parallel =
        !densityMap_.HasMap() || densityMap_.IsSampledOnce() || densityMap_.GetMap()->IsTextureMappingThreadSafe();

    if (offered) offered->assign(triangleCount, 0);
    const auto plantTriangle = [&](int triangle, std::vector<Root>& out) {
        if (!passesFilters[triangle] || !IsInFaceSubset(triangle)) return;
        FacePlanter face(*this, context, triangle, out);
        plant(face);
        if (offered) (*offered)[triangle] = face.GetOfferedCount();
    };
    Roots planted =
        ListArray<Root>::Build(triangleCount, triangleCount / BlockCount + 1, plantTriangle, parallel).entries;
    if (sequentialRootIds_) {
        for (size_t i = 0; i < planted.size(); ++i) planted[i].id = static_cast<StrandId>(roots.size() + i);
    }
    if (roots.empty()) {
        roots = std::move(planted);
    } else {
        roots.insert(roots.end(), planted.begin(), planted.end());
    }
}

void RootGenerator::NameRoots(Roots& roots, size_t first, const std::vector<int>& offered) const {
    if (sequentialRootIds_ || !uniqueRootIds_ || roots.size() <= first) return;
    const RootIds ids(offered);
    ParallelForEach(static_cast<int>(first), static_cast<int>(roots.size()),
                    [&](int i) { roots[i].id = ids.Get(roots[i].position.faceIndex, roots[i].id); });
}

void RootGenerator::GenRootsVertex(Roots& roots) const {
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return;
    const IPolygonMeshSA& mesh = *distributionMesh_;
    const Core::Array<bool> passesFilters = FilterTriangles();
    const bool hasCoordinates = mesh.HasTextureChannel(mappingChannel_);

    std::vector<bool> isVisited(mesh.GetVertexCount());
    for (int triangle = 0; triangle < std::ssize(passesFilters); ++triangle) {
        if (!passesFilters[triangle] || !IsInFaceSubset(triangle)) continue;
        const Geometry::Vector3i vertices = mesh.GetTriangleVertexIndices(triangle);
        for (int corner = 0; corner < 3; ++corner) {
            const int vertex = vertices[corner];
            if (isVisited[vertex]) continue;
            isVisited[vertex] = true;

            Root root{static_cast<StrandId>(sequentialRootIds_ ? roots.size() : vertex), {triangle, {}}, 0};
            root.position.barycentricCoordinate[corner] = 1;
            const Vector3f coordinate =
                hasCoordinates ? mesh.GetTriangleTextureCoordinates(mappingChannel_, triangle)[corner] : Vector3f();
            if (CanPlantRoot(coordinate, root.position, root.value, GetRandomReal(vertex))) roots.push_back(root);
        }
    }
}

void RootGenerator::GenRootsFaceCenter(Roots& roots) const {
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return;
    const IPolygonMeshSA& mesh = *distributionMesh_;
    const bool noFacesSelected = mesh.GetSelectedFaceCount() == 0;
    const bool hasCoordinates = mesh.HasTextureChannel(mappingChannel_);

    std::vector<int> triangles;
    for (int polygon = 0; polygon < mesh.GetPolygonCount(); ++polygon) {
        triangles.resize(mesh.GetPolygonTriangleCount(polygon));
        if (triangles.empty() || !IsPolygonEligible(polygon, noFacesSelected)) continue;
        mesh.GetPolygonTriangleIndices(polygon, 0, static_cast<int>(triangles.size()), triangles.data());
        if (!std::ranges::all_of(triangles, [&](int triangle) { return IsInFaceSubset(triangle); })) continue;

        Root root{static_cast<StrandId>(polygon), GetPolygonCenterPosition(mesh, polygon, triangles), 0};
        const Vector3f coordinate =
            hasCoordinates ? GetMean(mesh.GetPolygonTextureCoordinates(mappingChannel_, polygon)) : Vector3f();
        if (CanPlantRoot(coordinate, root.position, root.value, GetRandomReal(polygon))) roots.push_back(root);
    }
}

}  // namespace Quorvel::Plumara
