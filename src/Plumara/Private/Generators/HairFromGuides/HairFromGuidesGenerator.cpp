// The settings, and the planting of roots.

#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/RenderDynamicPolygonMesh.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Generators/Roots/TriangleRoots.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

constexpr std::uint16_t PlantingStream = 2048;

}  // namespace

// Made only when `SelectGuideFaces` has to spread beyond the guides' own faces, and then kept for
// later calls until `SetDistributionMesh` drops it. `links` is set up on `triangles`, so the two
// are built and discarded together.
struct HairFromGuidesGenerator::MeshAdjacency {
    Geometry::PolygonMesh triangles;
    Geometry::RenderDynamicPolygonMesh links;
};

const Core::OperatorDefinition& HairFromGuidesGenerator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    // Built on the first call and shared by all generators of this type from then on.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::HairFromGuides,
        {{DistributionParameterName,
          Even,
          {L"Uniform", L"RandomUV", L"RandomArea", L"RandomFace", L"Vertex", L"CopyInput", L"FaceCenter", L"Even"}},
         {ViewCountParameterName, Type::Int, 1000},
         {RenderCountParameterName, Type::Int, 10000},
         {GuideAreaTypeParameterName, int(GuideArea::Circle), {L"NClosestGuides", L"Barycentric", L"Circle"}},
         {GuideAreaBarycentricTriangulationTypeParameterName,
          int(Triangulation::DistributionMesh),
          {L"DistributionMesh", L"NearestNeighbourTriangulation", L"ManualTriangulation"}},
         {GuideAreaCircleThroughNearestParameterName, Type::Bool, true},
         // The circles lie in the texture's space while the guides are interpolated there.
         Core::ParameterDefinition(GuideAreaCircleRadiusParameterName, Type::Float, DefaultGuideAreaCircleRadiusValue,
                                   Core::ParameterUnits::Distance)
             .MeasuredWhile(InterpolateGuidesInUvSpaceParameterName, false),
         {InterpolationTypeParameterName, int(Interpolation::Affine), {L"Polar", L"Affine", L"Segment"}},
         {OldInterpolationTypeParameterName,
          int(OldInterpolationMethod::Barycentric),
          {L"Polar", L"Affine", L"Barycentric", L"Segment", L"Unused"}},
         {OldInterpolationGuideCountParameterName, Type::Int, 3},
         {TopologyBasedOrientationParameterName, Type::Bool, true},
         {UseGuideProximityParameterName, Type::Bool, false},
         {GuideProximityDistanceParameterName, Type::Float, GuideProximityDistanceDefaultValue,
          Core::ParameterUnits::Distance},
         {UseGuideFacesParameterName, Type::Bool, false},
         {GuideFacesIterationCountParameterName, Type::Int, 1},
         {InterpolateGuidesInUvSpaceParameterName, Type::Bool, false},
         {GeneratePerStrandDataParameterName, Type::Bool, true},
         {GeneratePerVertexDataParameterName, Type::Bool, false},
         {DisplacementMapMinimumValueParameterName, Type::Float, DisplacementMapMinimumValueDefaultValue},
         {TextureGenerationMethodParameterName,
          int(TextureGenerationMethod::InheritFromBase),
          {L"None", L"InheritFromBase", L"FlatMap"}},
         {GenerateRotationsParameterName, Type::Bool, true}});
    return definition;
}

HairFromGuidesGenerator::HairFromGuidesGenerator()
    : RootGenerator(OperatorType::HairFromGuides, GetOperatorDefinition()) {
    // A share of the roots must carry the ids that all of them carry, in the viewport as in the render.
    uniqueRootIds_ = true;
}

// Defined here, where `MeshAdjacency` is complete: a `unique_ptr` can delete its object only where
// the full type is known.
HairFromGuidesGenerator::~HairFromGuidesGenerator() = default;

void HairFromGuidesGenerator::SetTarget(const IHair& guides, IHair& outputHair, IHair& roots) {
    guides_ = &guides;
    outputHair_ = &outputHair;
    roots_ = &roots;
}

void HairFromGuidesGenerator::SetDistributionMesh(const IPolygonMeshSA* mesh) {
    // The adjacency describes the faces of the mesh set before, and its face indices mean nothing
    // on another one. It is dropped even when the same mesh is set again.
    distributionRenderMesh_.reset();
    distributionMesh_ = mesh;
}

void HairFromGuidesGenerator::SetOldInterpolationMethod(OldInterpolationMethod method) {
    using enum OldInterpolationMethod;
    // One old value sets two of the present settings. Barycentric becomes the Barycentric area
    // with Affine interpolation; Segment becomes the closest guides with Segment interpolation.
    // The Circle area is never chosen here.
    QV_REQUIRE(method >= Polar && method <= Segment, "Assert failed");
    guideArea = method == Barycentric ? GuideArea::Barycentric : GuideArea::NClosestGuides;
    interpolationType = method == Polar     ? Interpolation::Polar
                        : method == Segment ? Interpolation::Segment
                                            : Interpolation::Affine;
}

bool HairFromGuidesGenerator::CanPlantRoot(const Vector3f& textureCoordinate, const MeshSurfacePosition& position,
                                           float& value, float random) const {
    const float threshold = random + DensityMargin;
    // Set before the first return, so that the caller gets a value for a refused root as well.
    value = plantFraction_;
    if (threshold > plantFraction_) return false;
    if (HasDensity()) value = ApplyDensity(value, textureCoordinate, position);
    return value >= threshold;
}

bool HairFromGuidesGenerator::GenerateRoots(RootGenerationMethod method, Roots& roots) {
    if (method != Even) return PlantRoots(method, roots, -1);

    // A prefix of evenly spaced roots is evenly spaced too, which a random share of them would not be.
    const float fraction = std::exchange(plantFraction_, 1);
    // The share is taken through the limit: a count of 1000 at a fraction of 0.25 asks for 250
    // roots. `plantFraction_` is 1 meanwhile, or `CanPlantRoot` would apply the share to those 250
    // a second time.
    PlantRoots(Even, roots, TruncateOr(static_cast<float>(rootCount_) * fraction, -1));
    // Put back before anything else reads it, such as `SayWhyNothingIsPlanted`, which judges by
    // the real share.
    plantFraction_ = fraction;
    return true;
}

bool HairFromGuidesGenerator::GenRoots(bool keepRoots) {
    QV_PROFILE_FUNCTION();
    // Without a mesh or the texture channel the call succeeds and leaves the roots as they are.
    // CopyInput goes on even without a mesh; `BindRoots` then clears the roots and returns false.
    if (rootGenerationMethod_ != CopyInput && (!distributionMesh_ || !HasRequiredTextureChannel())) return true;
    if (!UseVariableGuideDependencies() && !QV_VERIFY(guideCount_ >= 1 && guideCount_ <= 3)) return false;
    // Binding the whole last planting again lets roots return that had no guide before, for
    // instance after the proximity distance was raised. `GenerateHairGuideDependencies` can only
    // work from the roots still stored, so it serves when those are no longer the ones bound last.
    if (keepRoots && rootGenerationMethod_ != CopyInput)
        return HoldsBoundPlanting() ? BindPlantedRoots(plantedRoots_, rootCount_) : GenerateHairGuideDependencies();

    // Even plants from a multiple of the count that it was asked for.
    const int askedRootCount = rootCount_;
    Roots roots;
    if (distributionMesh_ && !PlantRootsOnMesh(roots)) return false;
    return BindPlantedRoots(roots, askedRootCount);
}

bool HairFromGuidesGenerator::GenRoots(const Roots& planted) {
    QV_PROFILE_FUNCTION();
    if (rootGenerationMethod_ == CopyInput || !distributionMesh_) return GenRoots(false);
    if (!HasRequiredTextureChannel()) return true;
    if (!UseVariableGuideDependencies() && !QV_VERIFY(guideCount_ >= 1 && guideCount_ <= 3)) return false;
    // Nothing is planted on this path, so the cells are laid out from the roots handed in. They
    // are emptied first, so that none remain from earlier when the method is not FlatMap.
    rootTextureCells_ = {};
    if (Get<TextureGenerationMethod>(TextureGenerationMethodParameter) == TextureGenerationMethod::FlatMap)
        LayOutRootTextureCells(planted);
    return BindPlantedRoots(planted, rootCount_);
}

// Only plants: neither `roots_` nor the record of the last bound planting changes. The result is
// empty where there is nothing to plant on or planting fails.
RootGenerator::Roots HairFromGuidesGenerator::PlantAllRoots() {
    Roots roots;
    if (rootGenerationMethod_ == CopyInput || !distributionMesh_ || !HasRequiredTextureChannel()) return roots;
    // Planting may change the count it was asked for; the planting that follows asks again.
    const float fraction = std::exchange(plantFraction_, 1);
    const int rootCount = rootCount_;
    if (!PlantRootsOnMesh(roots)) roots = {};
    plantFraction_ = fraction;
    rootCount_ = rootCount;
    return roots;
}

// As `PlantAllRoots`, but at the given fraction: Even takes a prefix of the roots, while the other
// methods leave the share to `CanPlantRoot`.
RootGenerator::Roots HairFromGuidesGenerator::PlantShareOfRoots(float fraction) {
    Roots roots;
    if (rootGenerationMethod_ == CopyInput || !distributionMesh_ || !HasRequiredTextureChannel()) return roots;
    const float planting = std::exchange(plantFraction_, fraction);
    const int rootCount = rootCount_;
    if (!PlantRootsOnMesh(roots)) roots = {};
    plantFraction_ = planting;
    rootCount_ = rootCount;
    return roots;
}

bool HairFromGuidesGenerator::PlantRootsOnMesh(Roots& roots) {
    // Comes first, since it settles which faces may take roots.
    if (!SelectGuideFaces()) return false;
    densityChannel_.PrepareVertexColors(*distributionMesh_);
    densityMap_.InitializeTiles();
    // Each planting starts from the same random sequence, so that a share and the whole draw
    // alike.
    ResetRandomGenerator(PlantingStream);
    InitializeRootTextureCoordinates();
    if (!GenerateRoots(rootGenerationMethod_, roots)) return false;
    densityMap_.Cleanup();
    return true;
}

bool HairFromGuidesGenerator::BindPlantedRoots(const Roots& roots, int askedRootCount) {
    const int count = static_cast<int>(roots.size());
    const auto positions = Tabulate(count, [&](int i) { return roots[i].position; });
    const auto ids = Tabulate(count, [&](int i) { return roots[i].id; });
    if (roots.empty())
        if (const std::string reason = SayWhyNothingIsPlanted(askedRootCount); !reason.empty())
            QV_LOG_ERROR("Hair from Guides grows no strands: {}", reason);
    const bool isBound = BindRoots(positions, {}, ids);
    // When the stored planting itself is being bound again, there is nothing to copy.
    if (&roots != &plantedRoots_) plantedRoots_ = roots;
    const StrandKeys kept(*roots_);
    // Read back from `roots_`, as binding drops the roots without guides: of 1000 planted, perhaps
    // 940 are listed here. This is recorded before the failure return, so that after a binding
    // that kept none, `HoldsBoundPlanting` still holds and the next call can try all 1000 again.
    keptPlantedIds_ = Tabulate(roots_->GetStrandCount(), [&](int root) { return kept[root]; });
    if (!isBound) return false;
    // The reference cast throws unless the roots are a `HairBaseSA`, so this setting requires that
    // type.
    if (useNgonSurfaceDependency_)
        dynamic_cast<HairBaseSA&>(*roots_).ConvertToNgonSurfaceDependency(*distributionMesh_);
    return true;
}

std::string HairFromGuidesGenerator::SayWhyNothingIsPlanted(int askedRootCount) const {
    // A share of the count that comes to less than one root asks for none, as Even truncates it: no failure.
    const bool isCounted = rootGenerationMethod_ != Vertex && rootGenerationMethod_ != FaceCenter;
    // For example, 3 roots at a fraction of 0.25 come to 0.75, which asks for none.
    if (!distributionMesh_ || distributionMesh_->GetTriangleCount() == 0 || plantFraction_ <= 0 ||
        (isCounted && static_cast<float>(askedRootCount) * plantFraction_ < 1))
        return {};
    if (useFaceSubset_ && std::find(faceSubset_.begin(), faceSubset_.end(), true) == faceSubset_.end())
        return isFaceSubsetOfGuides_
                   ? "none of its guides stands on a face of the mesh, so that Use Guide Faces leaves "
                     "no face to plant on"
                   : "";
    // Density is blamed only once the count and the faces are ruled out, and only if a map or a
    // vertex color channel is in use.
    const bool usesMap = densityMap_.HasMap(), usesChannel = densityChannel_.type == StrandChannelType::VertexColor;
    if (!usesMap && !usesChannel) return {};
    return fmt::format("its {} {} too low everywhere on the mesh for a root to stand; raise {} where hair is to grow",
                       usesMap && usesChannel ? "Distribution Map and Distribution Channel"
                       : usesMap              ? "Distribution Map"
                                              : "Distribution Channel",
                       usesMap && usesChannel ? "are" : "is", usesMap && usesChannel ? "them" : "it");
}

bool HairFromGuidesGenerator::HoldsBoundPlanting() const {
    // Equal counts also keep the index into `keptPlantedIds_` below within range.
    if (plantedRoots_.empty() || roots_->GetStrandCount() != std::ssize(keptPlantedIds_)) return false;
    const StrandKeys keys(*roots_);
    for (int root = 0; root < roots_->GetStrandCount(); ++root)
        if (keys[root] != keptPlantedIds_[root]) return false;
    return true;
}

bool HairFromGuidesGenerator::SelectGuideFaces() {
    if (!Get<bool>(UseGuideFaces)) {
        // The flag tells a subset made here from one set elsewhere, which must stay in force when
        // Use Guide Faces is off.
        if (std::exchange(isFaceSubsetOfGuides_, false)) useFaceSubset_ = false;
        return true;
    }
    useFaceSubset_ = isFaceSubsetOfGuides_ = true;
    faceSubset_.assign(distributionMesh_->GetTriangleCount(), false);

    std::vector<int> frontier;
    // Marks a face and queues it once, however many guides or neighbours lead to it.
    const auto reach = [&](int face) {
        if (faceSubset_[face]) return;
        faceSubset_[face] = true;
        frontier.push_back(face);
    };
    // A guide that is not rooted on the mesh has no face index that could be used in
    // `faceSubset_`.
    for (const MeshSurfacePosition& root : GetRootsOnTriangles(*guides_, *distributionMesh_))
        if (IsRootedOnMesh(root, distributionMesh_->GetTriangleCount())) reach(root.faceIndex);

    // A count of 1 means the guides' own faces, and 2 already two rings around them.
    const int ringCount = Get<int>(GuideFacesIterationCount);
    if (ringCount < 2) return true;
    if (!distributionRenderMesh_) {
        auto adjacency = std::make_unique<MeshAdjacency>();
        // On failure the half-made adjacency is discarded and the member stays null, so the next
        // call builds it afresh.
        if (!distributionMesh_->ConvertToNativeMesh(adjacency->triangles, true, true, false, false, true) ||
            !adjacency->links.SetBaseMesh(adjacency->triangles))
            return false;
        distributionRenderMesh_ = std::move(adjacency);
    }
    const Geometry::RenderDynamicPolygonMesh& links = distributionRenderMesh_->links;
    for (int ring = 0; ring < ringCount && !frontier.empty(); ++ring) {
        // Taking the faces out leaves `frontier` empty for the next ring; `reach` would otherwise
        // append to the vector being looped over. A negative face across an edge means that there
        // is no neighbour.
        for (const int face : std::exchange(frontier, {})) {
            for (const int edge : links.GetFaceEdges(face))
                if (const int other = links.GetOtherEdgeFace(edge, face); other >= 0) reach(other);
        }
    }
    return true;
}

}  // namespace Quorvel::Plumara
