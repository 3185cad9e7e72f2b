#include "Plumara/Private/Operators/Shaping/Symmetry.h"

#include <numeric>

#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/GatherStrands.h"
#include "Plumara/Private/Strands/InternalHairGrounder.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {
namespace {

/// The root on the mesh that a strand's chain of base strands starts from; none where the chain leads nowhere.
template <class Root>
Root FindRootOnMesh(Span<const Root> roots, Root root) {
    for (int step = 0; IsRootedOnStrand(root) && step < roots.size(); ++step) {
        if (root.faceIndex < 0 || root.faceIndex >= roots.size()) break;
        root = roots[root.faceIndex];
    }
    if (!IsRootedOnStrand(root)) return root;
    Root none{};
    none.faceIndex = NoRootFace;
    return none;
}

/// Lets images that grow on a strand grow on its image. `mirrored` lists, in ascending order, the strands that have
/// one. A strand that has none cannot carry an image: its frame, made again from the roots, would lay the image back
/// over the strand that it mirrors. Such an image stands on the mesh, at the root of its source's chain of base
/// strands, as the images of strands on the mesh keep their sources' roots, until it is attached to the mesh where it
/// stands.
template <class Root>
void AttachToImages(Span<Root> roots, Span<const int> mirrored) {
    if (roots.empty()) return;
    const int firstImage = roots.size() - mirrored.size();
    for (Root& root : roots.subspan(firstImage)) {
        if (!IsRootedOnStrand(root)) continue;
        const auto base = std::ranges::lower_bound(mirrored, root.faceIndex);
        if (base != mirrored.end() && *base == root.faceIndex)
            root.faceIndex = firstImage + static_cast<int>(base - mirrored.begin());
        else
            root = FindRootOnMesh(Span<const Root>(roots.first(firstImage)), root);
    }
}

/// Mirrors the strands from `first` on, by their frames if they have any.
void Reflect(IHair& hair, int first, const Xform3f& mirror) {
    if (hair.HasStrandToObjectTransforms()) {
        for (Xform3f& frame : hair.WriteStrandToObjectTransforms().subspan(first)) frame = mirror * frame;
        return;
    }
    const Span<Vector3f> vertices = hair.WriteVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    ParallelForEach(first, layout.GetStrandCount(), [&](int strand) {
        for (Vector3f& point : layout.Slice(vertices, strand)) point = mirror * point;
    });
}

}  // namespace

const Core::OperatorDefinition& Symmetry::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Symmetry,
        {{"useIgnoreDistance", Core::ParameterType::Bool, false},
         {"ignoreDistance", Core::ParameterType::Float, IgnoreDistanceDefaultValue, Core::ParameterUnits::Distance},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue}});
    return definition;
}

Vector3f Symmetry::GetSymmetryPlaneRotation(int axis) {
    using Geometry::Pi;
    constexpr Vector3f Rotations[] = {{0, -Pi / 2, 0}, {Pi / 2, Pi, 0}, {0, 0, 0}};
    if (axis < 0 || axis >= std::ssize(Rotations)) QV_THROW(Logic, "", "Assert failed");
    return Rotations[axis];
}

std::vector<int> Symmetry::ChooseStrands(const IHair& input) const {
    std::vector<int> strands;
    StrandGroupApplicationTester(input, strandGroupPattern.c_str()).GetApplicableStrandIndices(strands);
    if (!useIgnoreDistance || !(ignoreDistance > 0)) return strands;

    std::vector<Vector3f> roots(input.GetStrandCount());
    input.GetRootPositionsInObjectSpace(0, input.GetStrandCount(), roots.data());
    std::erase_if(strands, [&](int strand) {
        return !(std::abs(Dot(roots[strand] - planeTransform.translation(), planeTransform.column(2))) >
                 ignoreDistance);
    });
    return strands;
}

void Symmetry::Apply(const IHair& input, IHair& output, const IPolygonMeshSA* mesh, bool skipIfNone,
                     std::vector<int>* mirroredStrands) const {
    QV_PROFILE_FUNCTION();
    QV_REQUIRE(&input != &output);
    if (mirroredStrands) mirroredStrands->clear();
    absentAfter = absent;
    input.ValidateStrandToObjectTransforms(mesh, true);
    const std::vector<int> mirrored = ChooseStrands(input);
    if (input.GetVertexCount() == 0 || (skipIfNone && mirrored.empty())) return;
    if (mirroredStrands) *mirroredStrands = mirrored;

    const int firstImage = input.GetStrandCount();
    std::vector<int> sources(firstImage);
    std::iota(sources.begin(), sources.end(), 0);
    sources.insert(sources.end(), mirrored.begin(), mirrored.end());
    RepeatStrands(input, sources, output);
    output.SetCoordinateSpace(IHair::Strand);

    if (input.HasStrandIds()) {
        std::vector<StrandId> ids;
        for (const int strand : mirrored) ids.push_back(HashMix32(input.ReadStrandIds()[strand]));
        const auto absentImages = [&] {
            std::vector<AbsentStrand> images;
            images.reserve(absent->inOrder.size());
            for (const AbsentStrand& strand : absent->inOrder) images.push_back({strand.slot, HashMix32(strand.id)});
            return images;
        };
        NewStrandIdCache once;
        absentAfter = (imageIds ? *imageIds : once).Set(output, firstImage, mirrored, ids, absent, {}, absentImages);
    }
    AttachToImages(output.WriteSurfaceDependencies(), mirrored);
    AttachToImages(output.WriteSurfaceDependencies2(), mirrored);
    Reflect(output, firstImage,
            planeTransform * Xform3f(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0) * Inverse(planeTransform));
    if (reGround) InternalHairGrounder::UpdateSurfaceDependencies(output, mesh, {firstImage, false, true, {}});
}

}  // namespace Quorvel::Plumara
