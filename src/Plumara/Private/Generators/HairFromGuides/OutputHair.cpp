// Building the output from the stored roots: its layout, roots, frames and texture coordinates.

#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/HairFromGuides/RootsContainer.h"
#include "Plumara/Private/Generators/HairFromGuides/StrandGrower.h"
#include "Plumara/Private/Generators/Roots/TriangleRoots.h"
#include "Plumara/Private/Hair/CommonHairSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

// ThinRoots hands this fixed number to the random generator before it draws, so its draws do not
// follow on from whatever was drawn before it.
constexpr std::uint16_t ThinningStream = 2049;

// UpdateState leaves through here when nothing can be grown, so that the output does not go on
// showing the strands of the evaluation before.
void Clear(IHair& hair) {
    hair.SetStrandCount(0);
    hair.SetVertexCount(0);
    hair.InvalidateGeometryCache();
}

bool HasRoots(const IHair& hair) {
    return hair.HasSurfaceDependency() || hair.HasSurfaceDependency2();
}

/// The hair takes the roots in the form that they are stored in.
void CopySurfaceDependencies(const IHair& roots, Span<const int> sourceRoots, IHair& hair) {
    // The form is chosen and the strand count set before anything is written, because the writable
    // span below has to hold one entry for each strand.
    const int count = sourceRoots.size();
    hair.SetUseSurfaceDependency2Impl(roots.HasSurfaceDependency2());
    hair.SetUseSurfaceDependency(!roots.HasSurfaceDependency2());
    hair.SetStrandCount(count);
    if (roots.HasSurfaceDependency2()) {
        hair.SetSurfaceDependencies2Impl(0, count, Gather(roots.ReadSurfaceDependencies2(), sourceRoots).data());
    } else if (roots.HasSurfaceDependency()) {
        const Span<MeshSurfacePosition> target = hair.WriteSurfaceDependencies();
        const Span<const MeshSurfacePosition> source = roots.ReadSurfaceDependencies();
        // `sourceRoots` maps a strand to its stored root: with {0, 2, 5}, strand 1 takes root 2.
        // Each pass writes its own strand alone, so the passes can run in parallel.
        ParallelForEach(0, count, [&](int strand) { target[strand] = source[sourceRoots[strand]]; });
    }
}

void CopyGuideLists(const IHair& roots, Span<const int> sourceRoots, IHair& hair) {
    constexpr int BlockSize = 8192;
    const GuideLists stored = roots.ReadGuideLists();
    // Equal counts mean that thinning dropped nothing, so strand and root indices agree and the
    // stored lists are taken whole. This relies on `sourceRoots` naming each root at most once and
    // in ascending order; a reordered selection of the same size would get the wrong guides.
    if (sourceRoots.size() == stored.starts.size()) return SetGuideLists(hair, stored.starts, stored.entries);

    // Lists differ in length, so the starts must be built anew with the entries. Where the stored
    // lists have 3, 1 and 2 entries and roots 0 and 2 are kept, the result has starts 0 and 3 and
    // five entries.
    const auto lists = ListArray<GuideDependency2>::Build(sourceRoots.size(), BlockSize, [&](int strand, auto& out) {
        const Span<const GuideDependency2> list = stored[sourceRoots[strand]];
        out.insert(out.end(), list.begin(), list.end());
    });
    SetGuideLists(hair, lists.starts, lists.entries);
}

}  // namespace

// Needs SetTarget and bound roots first. ThinRoots picks the roots that become strands, and every
// later step uses that one selection, so strand i means the same root throughout. Layout comes
// first because it resets ids and counts; roots, texture coordinates, frames and channels follow,
// and the grower then fills strands that are already laid out.
void HairFromGuidesGenerator::UpdateState() {
    QV_PROFILE_FUNCTION();
    auto& hair = dynamic_cast<HairBaseSA&>(*outputHair_);
    if (!CheckGuides()) return Clear(hair);

    // Rotations start from zero on every update.
    const bool rotates =
        Get<bool>(GenerateRotations) && guides_->HasStrandToObjectTransforms() && guides_->HasStrandRotations();
    // Switching rotations off discards the old values, and the next line brings them back empty.
    // With Direct they are dropped even without the option, since SetRelativeRotations sets them
    // at the end. In the other cases the output keeps the setting that it came with.
    if (rotates || interpolationType == Interpolation::Direct) hair.SetUseStrandRotations(false);
    if (rotates) hair.SetUseStrandRotations(true);
    hair.SetDisplacementMapMinimumValue(Get<float>(DisplacementMapMinimumValue));
    guides_->ValidateStrandToObjectTransforms(distributionMesh_, true);

    const StrandGrower grower(*this);
    const Core::Array<int> sourceRoots = ThinRoots(grower);
    // An empty selection is blamed on the density only if there were roots to thin. With no stored
    // roots it is just as empty, but this message would mislead; either way LayOutStrands then
    // answers false and the output is cleared.
    if (sourceRoots.empty() && roots_->GetStrandCount() > 0)
        QV_LOG_ERROR(
            "Hair from Guides grows no strands: its Distribution Channel is too low on every guide for a root to "
            "stand; raise it on the guides where hair is to grow");
    if (!LayOutStrands(grower, sourceRoots)) return Clear(hair);
    // This must come before the texture coordinates: the flat map finds a strand's cell by the id
    // that is copied here.
    CopyRoots(sourceRoots);
    GenerateTextureCoordinates(&hair, Get<TextureGenerationMethod>(TextureGenerationMethodParameter));
    UpdateTransforms(sourceRoots);
    CopyChannelLayout();

    // This only reports; the strands are still grown.
    if (interpolationType == Interpolation::Polar && !hair.HasStrandToObjectTransforms())
        QV_LOG_ERROR("Polar interpolation method requires hair to have strand to object transforms to work properly.");
    grower.Grow(hair, sourceRoots);
    // The strands are measured against the longest guide, which every share of the roots grows from alike.
    hair.SetReferenceLength(StrandLengths(*guides_).longest);
    if (interpolationType == Interpolation::Direct) grower.SetRelativeRotations(hair, sourceRoots);
}

bool HairFromGuidesGenerator::CheckGuides() const {
    if (const int count = guides_->GetStrandCount(); count < RequiredGuideCount()) {
        // Hair is blended from a few guides each: what the stack lacks comes first, then what this operator may give
        // up.
        std::string remedy = fewGuidesAdvice_;
        // Lowering the count helps only if there is at least one guide and the guide area heeds
        // the count, which `Circle` does not. With one guide, a count of 3 and no advice from the
        // owner, the error ends in "needs at least 3 to blend between: lower the Guide Count of
        // Hair from Guides".
        if (!UseVariableGuideDependencies() && count > 0)
            remedy += (remedy.empty() ? "" : ", or ") + std::string("lower the Guide Count of Hair from Guides");
        QV_LOG_ERROR("Hair from Guides has {} guide{} and needs at least {} to blend between{}{}", count,
                     count == 1 ? "" : "s", RequiredGuideCount(), remedy.empty() ? "" : ": ", remedy);
        return false;
    }
    // Without a topology all guides share one point count, so zero there means that none has
    // points. Guides with a topology but no points are caught by the last line, without a message.
    if (!guides_->HasStrandTopology() && guides_->GetGlobalStrandPointCount() == 0) {
        QV_LOG_ERROR("Incoming guides contain no vertex information.");
        return false;
    }
    return guides_->GetVertexCount() > 0 && guides_->GetStrandCount() > 0;
}

// Returns the stored root for each future strand. Unless the density is a per-strand channel and
// the output keeps guide dependencies, that is every root in order.
Core::Array<int> HairFromGuidesGenerator::ThinRoots(const StrandGrower& grower) {
    const int rootCount = roots_->GetStrandCount();
    if (densityChannel_.type != StrandChannelType::PerStrand || !outputHair_->HasGuideDependency())
        return Tabulate(rootCount, [](int root) { return root; });

    ResetRandomGenerator(ThinningStream);
    const Span<const float> densities = guides_->ReadStrandChannel(IHair::PerStrand, densityChannel_.index);
    // A root is judged by the density of its first guide: at 0.3, a draw of 0.2 keeps it and one
    // of 0.5 drops it. At 0 even a draw of 0 fails, because of the margin. The draw is taken by
    // root index, and a root without a guide, or whose guide lies beyond the channel, is dropped.
    return SelectIndices(rootCount, [&](int root) {
        const int guide = grower.GetFirstGuide(root);
        return guide >= 0 && guide < densities.size() && GetRandomReal(root) + DensityMargin <= densities[guide];
    });
}

// Gives each strand as many points as its first guide. It answers false before touching the
// output, so the caller has to clear it.
bool HairFromGuidesGenerator::LayOutStrands(const StrandGrower& grower, Span<const int> sourceRoots) const {
    IHair& hair = *outputHair_;
    const StrandLayout guideLayout = guides_->GetStrandLayout();
    Core::Array<StrandTopology> topologies = Tabulate(sourceRoots.size(), [&](int strand) {
        // An output without a topology has one point count for all strands, so all take that of
        // guide 0. A root without a guide falls back to it too.
        const int guide = hair.HasStrandTopology() ? std::max(grower.GetFirstGuide(sourceRoots[strand]), 0) : 0;
        return guideLayout[guide];
    });

    int vertexCount = 0;
    for (StrandTopology& topology : topologies) {
        // The room left is compared before adding, so the sum itself cannot overflow an int.
        if (!QV_VERIFY(topology.vertexCount <= INT_MAX - vertexCount, "The hair would have too many points"))
            return false;
        // Strands lie end to end: point counts of 5, 3 and 4 give starts 0, 5 and 8, and 12 points
        // in all.
        topology.startingVertexIndex = vertexCount;
        vertexCount += topology.vertexCount;
    }
    // An empty selection ends here too, which is what makes reading `topologies[0]` below valid.
    if (vertexCount == 0) return false;

    // Every id and point is about to be written, so the old ones need neither copying nor converting.
    hair.SetUseStrandIds(false);
    hair.SetVertexCount(0);
    hair.SetCoordinateSpaceInternal(IHair::Strand);
    hair.SetUsesStrandGroups(guides_->HasStrandGroups());
    if (!hair.HasStrandTopology()) hair.SetGlobalStrandPointCount(topologies[0].vertexCount);
    hair.SetVertexCount(vertexCount);
    hair.SetStrandCount(sourceRoots.size());
    if (hair.HasStrandTopology()) hair.SetStrandTopologies(0, sourceRoots.size(), topologies.data());
    return true;
}

void HairFromGuidesGenerator::CopyRoots(Span<const int> sourceRoots) const {
    IHair& hair = *outputHair_;
    if (HasRoots(hair)) CopySurfaceDependencies(*roots_, sourceRoots, hair);
    if (hair.HasGuideDependency()) CopyGuideLists(*roots_, sourceRoots, hair);

    // Ids can be shared only when no root was dropped; otherwise they would be matched to the
    // wrong strands.
    if (roots_->HasStrandIds() && sourceRoots.size() == roots_->GetStrandCount())
        return dynamic_cast<CommonHairSA&>(hair).ShareStrandIds(dynamic_cast<const CommonHairSA&>(*roots_));

    // After thinning, each strand keeps the key of its own root: roots 0, 2 and 5 pass on their
    // keys and are not renumbered 0, 1, 2. Whatever is looked up by id, such as a flat map cell,
    // therefore stays with the strand.
    const StrandKeys keys(*roots_);
    const auto ids = Tabulate(sourceRoots.size(), [&](int strand) { return keys[sourceRoots[strand]]; });
    hair.SetUseStrandIds(true);
    hair.SetStrandIds(0, sourceRoots.size(), ids.data());
}

void HairFromGuidesGenerator::UpdateTransforms(Span<const int> sourceRoots) const {
    IHair& hair = *outputHair_;
    if (!hair.HasStrandToObjectTransforms()) return;

    // A hair that keeps no roots borrows them for as long as it takes.
    const bool borrowsRoots = !HasRoots(hair);
    if (borrowsRoots) CopySurfaceDependencies(*roots_, sourceRoots, hair);
    // The roots may have changed since the last update, so the old frames are marked stale before
    // validation, which then works from the roots just copied.
    dynamic_cast<HairBaseSA&>(hair).InvalidateSurfaceTransforms();
    hair.ValidateStrandToObjectTransforms(distributionMesh_, true);
    if (borrowsRoots) {
        // The borrowed roots may have come in either form, so both are switched off.
        hair.SetUseSurfaceDependency(false);
        hair.SetUseSurfaceDependency2Impl(false);
    }
}

// Sets only the number and names of the channels. A kind whose parameter is off keeps the layout
// that the output already has.
void HairFromGuidesGenerator::CopyChannelLayout() const {
    for (const auto& [type, parameter] :
         {std::pair(IHair::PerStrand, GeneratePerStrandData), std::pair(IHair::PerVertex, GeneratePerVertexData)}) {
        if (!Get<bool>(parameter)) continue;
        const std::vector<StrandChannelName> names = guides_->GetStrandChannelNames(type);
        outputHair_->SetStrandChannelCount(type, static_cast<int>(names.size()));
        outputHair_->SetStrandChannelNames(type, 0, static_cast<int>(names.size()), names.data());
    }
}

void HairFromGuidesGenerator::InitializeRootTextureCoordinates() {
    // Cells of an earlier layout are dropped even when another method is chosen now.
    rootTextureCells_ = {};
    if (Get<TextureGenerationMethod>(TextureGenerationMethodParameter) != TextureGenerationMethod::FlatMap) return;

    // The share is set to 1 for this planting, so that a strand has the same cell in a light
    // viewport hair as in the full one. Planting may change `rootCount_` as well, so both are put
    // back afterwards.
    const float fraction = std::exchange(plantFraction_, 1);
    const int rootCount = rootCount_;
    Roots roots;
    GenerateRoots(rootGenerationMethod_, roots);
    plantFraction_ = fraction;
    rootCount_ = rootCount;
    LayOutRootTextureCells(std::move(roots));
}

void HairFromGuidesGenerator::LayOutRootTextureCells(Roots roots) {
    if (roots.empty()) return;
    const int count = static_cast<int>(roots.size());
    // Sorting by id makes a root's cell independent of the order in which planting delivered the
    // roots.
    std::ranges::sort(roots, {}, &Root::id);
    // Rows are rounded down and columns up, so there is a cell for every root: 10 roots give 3
    // rows of 4, with two cells left empty. The early return for no roots keeps the row count at 1
    // or more, and so the division valid.
    rootTextureRowCount_ = static_cast<int>(std::sqrt(count));
    rootTextureColumnCount_ = (count + rootTextureRowCount_ - 1) / rootTextureRowCount_;
    rootTextureCells_.Reserve(count);
    for (int cell = 0; cell < count; ++cell) rootTextureCells_.Set(roots[cell].id, cell);
}

void HairFromGuidesGenerator::GenerateTextureCoordinates(IHair* hair, TextureGenerationMethod method) const {
    using enum TextureGenerationMethod;
    // Old channels go first, so `None` leaves the hair without texture coordinates.
    hair->SetTextureCoordinateChannelCount(0);
    QV_REQUIRE(method == None || method == InheritFromBase || method == FlatMap, "Assert failed");
    if (method == FlatMap) GenerateFlatMap(*hair);
    // A missing mesh and a failed transfer end in the same error, and the update goes on.
    if (method == InheritFromBase &&
        !(distributionMesh_ &&
          dynamic_cast<HairBaseSA&>(*hair).SetAllTextureCoordinatesFromDistributionMesh(*distributionMesh_)))
        QV_LOG_ERROR("Cannot set texture coordinates from mesh");
}

// Uses only the layout and the ids, not the point positions, so it can run before the strands are
// grown.
void HairFromGuidesGenerator::GenerateFlatMap(IHair& hair) const {
    hair.SetTextureCoordinateChannelCount(1);
    const Span<Vector3f> coordinates = hair.WriteTextureCoordinates(0, IHair::PerVertex);
    const StrandLayout layout = hair.GetStrandLayout();
    const StrandKeys keys(hair);
    const auto columns = static_cast<float>(rootTextureColumnCount_), rows = static_cast<float>(rootTextureRowCount_);

    ForEachStrand(hair, StrandGroupApplicationTester(hair), [&](int strand) {
        // A strand whose id has no cell shares cell 0. With 4 columns and 3 rows, cell 6 is column
        // 2 of row 1, so u is 0.5 and v starts at 1/3.
        const int cell = std::max(rootTextureCells_.Find(keys[strand]), 0);
        const float u = static_cast<float>(cell % rootTextureColumnCount_) / columns;
        const float v = static_cast<float>(cell / rootTextureColumnCount_) / rows;
        const Span<Vector3f> points = layout.Slice(coordinates, strand);
        // The points divide the height of one row evenly from root to tip: in that cell, three
        // points get v of 1/3, 1/2 and 2/3. The lower bound of 1 avoids a division by zero for a
        // strand of a single point.
        const float step = 1 / rows / static_cast<float>(std::max(points.size() - 1, 1));
        for (int point = 0; point < points.size(); ++point)
            points[point] = {u, v + static_cast<float>(point) * step, 0};
    });
}

}  // namespace Quorvel::Plumara
