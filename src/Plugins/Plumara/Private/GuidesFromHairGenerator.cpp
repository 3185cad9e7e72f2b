/*
 * Makes guides out of hair along two separate paths. The instance path plants roots on the
 * distribution mesh, stores them with their ids in the guides, finds the guide nearest in texture
 * space to each mesh vertex, and gives each strand the guides found at its triangle's corners. The
 * nearest-guide search therefore runs per mesh vertex, not per strand. These steps share the
 * borrowed guides and hair, so `Initialize` must come first. The static path uses none of that
 * state: it copies the hair over and then writes each strand's point range explicitly.
 */
#include "Plugins/Plumara/Private/GuidesFromHairGenerator.h"

#include <algorithm>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/Plumara/Private/IGuides.h"
#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plugins::Plumara {
namespace {

constexpr std::uint16_t PlantingStream = 2048;

/// Where a guide whose root is off its triangle is put in texture space, so that no point is nearest to it.
constexpr float FarAway = 9999999;

using Geometry::Vector3i;

/// The nearest guide, in texture space, to each vertex of the mesh at its first corner in triangle order; -1 for a
/// vertex that no triangle reaches, or when there are no guides.
std::vector<int> GetVertexGuides(const IPolygonMeshSA& mesh, int channel, const std::vector<Vector3f>& guideUv) {
    // The -1 doubles as the "not reached yet" mark that the corner loop tests, so it must stay
    // distinct from every guide index.
    std::vector<int> vertexGuides(std::max(mesh.GetVertexCount(), 0), -1);
    if (guideUv.empty()) return vertexGuides;
    const Geometry::NearestNeighbourFinderCommon<3> finder(guideUv.data(), unsigned(guideUv.size()));
    const int coordinateCount = mesh.GetTextureCoordinateCount(channel);
    for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
        const Vector3i coordinates = mesh.GetTriangleTextureCoordinateIndices(channel, triangle);
        Vector3i vertices;
        mesh.GetTriangleVerticesIndices(triangle, 1, &vertices);
        for (int corner = 0; corner < 3; ++corner) {
            const int vertex = vertices[corner], coordinate = coordinates[corner];
            // A vertex on a texture seam has several coordinates; the first usable one in triangle
            // order decides, which keeps the result independent of later triangles.
            if (vertex < 0 || vertex >= int(vertexGuides.size()) || vertexGuides[vertex] != -1) continue;
            // Skipping leaves the vertex at -1, so a later triangle with a usable coordinate can
            // still set it.
            if (coordinate < 0 || coordinate >= coordinateCount) continue;
            Vector3f uv;
            mesh.GetTextureCoordinates(channel, coordinate, 1, &uv);
            vertexGuides[vertex] = int(finder.FindClosest(uv));
        }
    }
    return vertexGuides;
}

/// The guides of the corners of a strand's triangle, an unset one replaced by the first that is set.
GuideDependency BindStrand(const IPolygonMeshSA& mesh, const MeshSurfacePosition& root,
                           const std::vector<int>& vertexGuides) {
    // Guide k is weighted by the root's barycentric weight for corner k. The record is returned in
    // this state, without guides, when the root's face is not a triangle of the mesh.
    GuideDependency record{
        {GuideDependency::NoGuide, GuideDependency::NoGuide, GuideDependency::NoGuide},
        {root.barycentricCoordinate[0], root.barycentricCoordinate[1], root.barycentricCoordinate[2]}};
    if (root.faceIndex < 0 || root.faceIndex >= mesh.GetTriangleCount()) return record;
    Vector3i vertices;
    mesh.GetTriangleVerticesIndices(root.faceIndex, 1, &vertices);
    int firstSet = GuideDependency::NoGuide;
    for (int corner = 0; corner < 3; ++corner) {
        const int vertex = vertices[corner];
        const bool known = vertex >= 0 && vertex < int(vertexGuides.size());
        record.guideIndices[corner] = known ? vertexGuides[vertex] : GuideDependency::NoGuide;
        if (firstSet == GuideDependency::NoGuide) firstSet = record.guideIndices[corner];
    }
    // This needs a second pass because the first set guide may sit at a later corner than the
    // unset one: {NoGuide, 7, 4} becomes {7, 7, 4}. The weights stay as they are, so guide 7
    // simply counts twice. With no corner set, all three remain NoGuide.
    for (std::int32_t& guide : record.guideIndices)
        if (guide == GuideDependency::NoGuide) guide = firstSet;
    return record;
}

}  // namespace

const Core::OperatorDefinition& GuidesFromHairGenerator::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition(OperatorName, Quorvel::Plumara::OperatorType::GuidesFromHair);
    return definition;
}

GuidesFromHairGenerator::GuidesFromHairGenerator()
    : RootGenerator(Quorvel::Plumara::OperatorType::GuidesFromHair, GetOperatorDefinition()) {}

void GuidesFromHairGenerator::Initialize(IGuides& guides, IHair& hair) {
    guides_ = &guides;
    hair_ = &hair;
}

// Needs `Initialize` to have run. The reference cast throws `std::bad_cast` when the guides are
// not a hair of this layer.
IHair& GuidesFromHairGenerator::GuidesAsHair() const {
    QV_REQUIRE(guides_ != nullptr);
    return dynamic_cast<IHair&>(*guides_->AsHair());
}

bool GuidesFromHairGenerator::GenRoots() {
    if (!distributionMesh_) return true;
    QV_PROFILE_FUNCTION();
    QV_REQUIRE(hair_ != nullptr);
    IHair& guides = GuidesAsHair();

    // Restarting the generator on a fixed stream before planting keeps the roots from depending on
    // random numbers drawn earlier.
    ResetRandomGenerator(PlantingStream);
    // Rounds down: 7 strands ask for 3 guides, and a single strand asks for none.
    rootCount_ = int(double(hair_->GetStrandCount()) * 0.5);
    Roots roots;
    if (!GenRootsRandom(roots, nullptr)) return false;

    // A method may plant fewer roots than it was asked for; the guides are those that it planted.
    const int count = std::min(rootCount_, int(roots.size()));
    // The ids are switched on and the strand count set before the arrays below are written. The
    // binding at the end relies on these ids too.
    guides.SetUseStrandIds(true);
    guides.SetStrandCount(count);
    if (count > 0) {
        std::vector<MeshSurfacePosition> positions(count);
        std::vector<StrandId> ids(count);
        for (int i = 0; i < count; ++i) positions[i] = roots[i].position, ids[i] = roots[i].id;
        guides.SetSurfaceDependencies(0, count, positions.data());
        guides.SetStrandIds(0, count, ids.data());
    }
    // Runs last because it reads back the roots and ids just stored in the guides. It also runs
    // when no root was planted, and the strands are then bound to no guide. If it fails, the new
    // guides stay in place.
    return GenerateHairGuideDependencies(distributionMesh_);
}

void GuidesFromHairGenerator::GetGuideUvCoordinates(std::vector<Vector3f>& out) const {
    const IHair& guides = GuidesAsHair();
    const int count = guides.GetStrandCount();
    // Without a mesh the caller gets one zero coordinate per guide, not an empty vector.
    out.assign(count, Vector3f{});
    if (out.empty() || !distributionMesh_) return;
    dynamic_cast<const Quorvel::Plumara::HairBaseSA&>(guides).GetDistributionMeshTextureCoordinates(
        *distributionMesh_, mappingChannel_, 0, count, out.data());
    std::vector<MeshSurfacePosition> roots(count);
    if (!guides.GetSurfaceDependencies(0, count, roots.data())) return;
    // Weights such as (0.7, 0.6, -0.3) put the root beyond the triangle's edge. Its entry is moved
    // rather than removed, because the position in `out` is the guide's index.
    for (int guide = 0; guide < count; ++guide)
        if (roots[guide].barycentricCoordinate[2] < 0) out[guide] = {FarAway, FarAway, FarAway};
}

bool GuidesFromHairGenerator::GenerateHairGuideDependencies(const IPolygonMeshSA* mesh) {
    QV_REQUIRE(hair_ != nullptr);
    // The binding reads `distributionMesh_` throughout; the `mesh` argument only goes to the
    // validation of the guides' frames below.
    if (!distributionMesh_ || !distributionMesh_->HasTextureChannel(mappingChannel_)) {
        QV_LOG_WARNING(
            "Cannot interpolate in UV space because mesh does not contain texture coordinates. Turn \"Use UV Coords\" "
            "option off to fix.");
        return false;
    }
    QV_PROFILE_FUNCTION();
    std::vector<Vector3f> guideUv;
    GetGuideUvCoordinates(guideUv);
    const std::vector<int> vertexGuides = GetVertexGuides(*distributionMesh_, mappingChannel_, guideUv);

    IHair& guides = GuidesAsHair();
    guides.SetPropertyValues(IHair::ValidateTransformsProperty, 1, 0, mesh);
    // Left empty when the guides have no ids, in which case the translation in the loop below
    // changes nothing.
    const std::vector<StrandId> guideIds = guides.HasStrandIds() ? guides.GetStrandIds() : std::vector<StrandId>();

    const int strandCount = hair_->GetStrandCount();
    std::vector<MeshSurfacePosition> roots(strandCount);
    // Unreadable roots become face -1, for which `BindStrand` returns a record without guides.
    if (!hair_->GetSurfaceDependencies(0, strandCount, roots.data())) roots.assign(strandCount, {-1, {}});
    std::vector<GuideDependency> records(strandCount);
    // Each iteration writes only its own element of `records`, while the mesh, roots, vertex
    // guides and ids are only read, so the strands need no locking.
    ParallelForEach(0, strandCount, [&](int strand) {
        GuideDependency record = BindStrand(*distributionMesh_, roots[strand], vertexGuides);
        // Turns a guide's index into its id: with ids {10, 11, 15}, guide 2 is stored as 15. A
        // negative entry is no index and passes through. `HairBase::GetFirstGuideIndex` makes the
        // reverse step.
        for (std::int32_t& guide : record.guideIndices)
            if (guide >= 0 && guide < int(guideIds.size())) guide = std::int32_t(guideIds[guide]);
        records[strand] = record;
    });
    hair_->SetUsesGuideDependency(true);
    hair_->SetGuideDependencies(0, strandCount, records.data());
    return true;
}

void GuidesFromHairGenerator::Evaluate(const IHair& hair, IGuides& guides) {
    IHair__deprecated& target = *guides.AsHair();
    // The cast is evaluated before the call, so a hair of a foreign class throws while the target
    // is still unchanged.
    target.CopyFrom__deprecated(dynamic_cast<const IHair__deprecated&>(hair), true, true, true, true);
    target.UsesStrandTopology(true);
    if (guides.GetVertexDataCount() == 0) guides.SetVertexDataCount(1, true);
    if (guides.GetRootDataCount() == 0) guides.SetRootDataCount(1, true);

    const int count = hair.GetStrandCount();
    target.SetStrandCount__deprecated(count, false);
    std::vector<int> firstVertices(count), pointCounts(count);
    // A failed read gives every strand -1 instead of leaving zeros, which would look like a real
    // first vertex.
    if (!hair.GetStrandFirstVertexIndices(0, count, firstVertices.data())) firstVertices.assign(count, -1);
    if (!hair.GetStrandPointCounts(0, count, pointCounts.data())) pointCounts.assign(count, -1);
    for (int strand = 0; strand < count; ++strand)
        target.SetStrandTopology(unsigned(strand), {firstVertices[strand], pointCounts[strand]});
    // From here on the point counts come from the topologies written above, not from one count
    // shared by all strands.
    target.UsesGlobalPerStrandPointCount(false);
}

}  // namespace Quorvel::Plugins::Plumara
