/*
 * Makes guides in two steps that share the hair given to the constructor. GenRoots plants roots on
 * the distribution mesh and stores their surface positions and ids, leaving the strands without
 * vertices. UpdateState then gives each strand its points on a straight line and has the mesh
 * supply the strand transformations. It takes the strand count from the hair, so it can be run
 * again after a change of length or point count without planting anew.
 */
#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Planting and lengths draw from separate streams, so a guide's length is not tied to the numbers
// that placed it.
constexpr std::uint16_t PlantingStream = 2048;
constexpr std::uint16_t LengthStream = 2049;
/// A smaller length randomness is taken for none.
constexpr float NegligibleRandomness = 1e-5f;

}  // namespace

const Core::OperatorDefinition& GuidesFromMeshGenerator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built once, on the first call. The entries stand in the order of the Parameter enum and must
    // be kept in step with it.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::GuidesFromMesh,
        {{"distribution",
          Even,
          {L"Uniform", L"RandomUV", L"RandomArea", L"RandomFace", L"Vertex", L"Unused", L"FaceCenter", L"Even"}},
         {"count", Type::Int, DefaultCountValue},
         {"length", Type::Float, DefaultLengthValue, Units::Distance},
         {"lengthRandomness", Type::Float, DefaultLengthRandomnessValue, Units::Fraction},
         {"pointCount", Type::Int, DefaultPointCountValue, Units::Count},
         {"randomSeed", Type::Int, 1, Units::Seed},
         {"topologyBasedOrientation", Type::Int, 1},
         {"detachRoots", Type::Int, 0},
         {"detachedRootPositions", Type::Vector3Array, {}, Units::Distance},
         {"detachedRootDirections", Type::Vector3Array},
         {"rememberRoots", Type::Int, 0}});
    return definition;
}

GuidesFromMeshGenerator::GuidesFromMeshGenerator(IHair* guides)
    : RootGenerator(OperatorType::GuidesFromMesh, GetOperatorDefinition()), guides_(guides) {
    QV_REQUIRE_ARGUMENT(guides_ != nullptr, "guides");
}

bool GuidesFromMeshGenerator::CanPlantRoot(const Vector3f& textureCoordinate, const MeshSurfacePosition& position,
                                           float& value, float random) const {
    // The density is handed back through `value` as well as tested. If `random` is spread evenly
    // from 0 to 1, a density of 0.25 keeps about a quarter of the candidates.
    value = ApplyDensity(1, textureCoordinate, position);
    return value >= random;
}

void GuidesFromMeshGenerator::ThrowNoUVs() {
    QV_LOG_ERROR("Mesh doesn't have UV coordinates.\n Please switch to a non-UV dependent method and try again");
}

bool GuidesFromMeshGenerator::GenRoots() {
    QV_PROFILE_FUNCTION();
    // This test and the next come before any change to the guides, so that an early return keeps
    // the old ones.
    if (!distributionMesh_ || distributionMesh_->GetPolygonCount() == 0 || distributionMesh_->GetVertexCount() == 0)
        return true;
    if (!HasRequiredTextureChannel()) {
        ThrowNoUVs();
        return true;
    }

    guides_->SetUseSurfaceDependency(true);
    guides_->SetUsesProperty(IHair::NoSurfaceDependency2Property);
    // From here on the old guides are gone: if planting fails or finds no place for a root, the
    // hair stays without strands.
    guides_->SetStrandCount(0);
    guides_->SetVertexCount(0);

    ResetRandomGenerator(PlantingStream);
    densityMap_.InitializeTiles();
    densityChannel_.PrepareVertexColors(*distributionMesh_);
    Roots roots;
    if (!PlantRoots(rootGenerationMethod_, roots, -1)) return false;
    if (!roots.empty()) StoreRoots(roots);

    // A failure here is only logged; the roots are kept and the result is still true. The cast
    // throws `std::bad_cast` if the guides are of another class.
    if (!dynamic_cast<HairBaseSA&>(*guides_).SetAllTextureCoordinatesFromDistributionMesh(*distributionMesh_))
        QV_LOG_INFO("Cannot set texture coordinates from mesh");
    return true;
}

void GuidesFromMeshGenerator::StoreRoots(const Roots& roots) {
    const int count = static_cast<int>(roots.size());
    guides_->SetUseStrandIds(true);
    // The count is set first because the calls below fill the range from 0 to count. Position i
    // and id i must come from the same root.
    guides_->SetStrandCount(count);
    guides_->SetSurfaceDependencies(0, count, Tabulate(count, [&](int i) { return roots[i].position; }).data());
    guides_->SetStrandIds(0, count, Tabulate(count, [&](int i) { return roots[i].id; }).data());
    // Comes after the positions are stored, as it converts those that the hair holds.
    if (useNgonSurfaceDependency_)
        dynamic_cast<HairBaseSA&>(*guides_).ConvertToNgonSurfaceDependency(*distributionMesh_);
}

int GuidesFromMeshGenerator::UpdateState() {
    QV_PROFILE_FUNCTION();
    const int strandCount = guides_->GetStrandCount();
    const int pointCount = std::max(pointCount_, 2);
    // Dividing avoids the overflow that the product could have: 10 points allow at most
    // 214,748,364 strands. Nothing has been changed yet when this returns 0.
    if (!QV_VERIFY(strandCount <= INT_MAX / pointCount, "The guides would have too many points")) return 0;

    guides_->SetVertexCount(strandCount * pointCount);
    guides_->SetGlobalStrandPointCount(pointCount);
    // The points below are relative to each root, with Z along the guide, so changing a length
    // needs no knowledge of the mesh.
    guides_->SetCoordinateSpaceInternal(IHair::Strand);
    const Span<StrandTopology> topologies = guides_->WriteStrandTopologies();
    const Span<Vector3f> vertices = guides_->WriteVertices();

    const StrandKeys keys(*guides_);
    const RandomGeneratorContext lengthStream = GetRandomContext(LengthStream);
    const float randomness = std::abs(lengthRandomness_) > NegligibleRandomness ? lengthRandomness_ : 0;
    const float spacing = 1 / static_cast<float>(pointCount - 1);
    ParallelForEach(0, strandCount, [&](int strand) {
        // The span may be empty, in which case there are no topologies to fill; the vertices are
        // laid out the same way regardless.
        if (!topologies.empty()) topologies[strand] = {strand * pointCount, pointCount};
        // With length 50, randomness 0.2 and a random number of 0.5 the factor is 0.9. Ten points
        // then lie 5 apart, from 0 at the root to 45 at the tip.
        const float factor =
            1 - UniformRandomGenerator::GetFloatValueFromIndex(lengthStream, keys[strand]) * randomness;
        for (int point = 0; point < pointCount; ++point)
            vertices[strand * pointCount + point] = {0, 0, static_cast<float>(point) * spacing * length_ * factor};
    });

    // Copied roots, and a mesh without triangles or vertices, leave the strand transformations as
    // they are.
    if (distributionMesh_ && rootGenerationMethod_ != CopyInput && strandCount > 0 &&
        distributionMesh_->GetTriangleCount() > 0 && distributionMesh_->GetVertexCount() > 0) {
        dynamic_cast<HairBaseSA&>(*guides_).UpdateStrandTransformationsFromDistributionMesh(distributionMesh_);
    }
    // Must follow the writes above, which go straight into the hair's arrays through spans.
    guides_->InvalidateGeometryCache();
    return 1;
}

}  // namespace Quorvel::Plumara
