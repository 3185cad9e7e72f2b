// Roots and their guides from arrays that a scene or an Alembic file has kept.

#include "Alembic/InputArchive.h"
#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/Schema.h"
#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Saturate.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/RootsContainer.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

constexpr std::uint16_t SelectionStream = 2050;
constexpr Alembic::Schema HairRootsSchemaInfo{"AbcGeom_PlumaraHairRoots", ".geom"};

// The arrays run in parallel: faces, ids, coordinates and guideOffsets hold one element per root,
// guideIndices and guideWeights one per guide entry. Reading and saving both go through
// ForEachProperty, so a property added or renamed there changes on both sides at once.
struct CachedRoots {
    /// Calls `visit(name, array, what to assert of it)` for the properties of the file, in their order.
    template <class Visit>
    void ForEachProperty(const Visit& visit) {
        visit(".StrandFaces", faces, "strandFacesProperty.valid()");
        visit(".StrandIds", ids, "strandIdsProperty.valid()");
        visit(".StrandCoordinates", coordinates, "barycentricCoordinatesProperty.valid()");
        visit(".GuideIndices", guideIndices, "guideIndicesProperty.valid()");
        visit(".GuideOffsets", guideOffsets, "guideOffsetsProperty.valid()");
        visit(".GuideWeights", guideWeights, "guideWeightsProperty.valid()");
    }

    std::vector<int> faces, ids, guideIndices, guideOffsets;
    std::vector<Vector3f> coordinates;
    std::vector<float> guideWeights;
};

/// Where each root's guides start, and where the last root's end. Empty when that leads outside the entries.
std::vector<int> GetListBounds(size_t rootCount, const std::vector<int>& offsets, size_t entryCount) {
    std::vector<int> bounds = offsets;
    if (offsets.empty()) {
        // Without offsets each root owns SlotCount entries in a row, and entries beyond the last
        // root's are ignored. Dividing the entry count, rather than multiplying the root count,
        // keeps the test from overflowing.
        if (entryCount / GuideDependency::SlotCount < rootCount) return {};
        for (size_t root = 0; root <= rootCount; ++root)
            bounds.push_back(static_cast<int>(root) * GuideDependency::SlotCount);
    } else {
        // Stored offsets give only the starts, so the entry count is added as the last end.
        // Offsets 0, 2, 2 with 5 entries become 0, 2, 2, 5: the first root has entries 0 and 1,
        // the second none, the third 2 to 4.
        bounds.push_back(static_cast<int>(entryCount));
    }
    // Sorted bounds that start at 0 or later and end at or before the entry count keep each root's
    // range inside the entries. The size test makes bounds[root + 1] exist for the last root too.
    const bool isSound = bounds.size() == rootCount + 1 && bounds[0] >= 0 && std::ranges::is_sorted(bounds);
    return isSound ? bounds : std::vector<int>();
}

/// Each root with the probability `wanted / total`; all of them when `wanted` is -1.
std::vector<int> ChooseRoots(int total, int wanted) {
    UniformRandomGenerator random(MakeRandomContext(OperatorType::HairFromGuides, SelectionStream, 1));
    // The share is met on average, not exactly: 50 wanted of 200 gives each root a chance of 0.25,
    // and the number chosen may be somewhat above or below 50. The total must not be 0.
    const float probability = static_cast<float>(wanted) / static_cast<float>(total);
    std::vector<int> chosen;
    for (int root = 0; root < total; ++root)
        if (wanted == -1 || random.GetNextBernoulliBoolValue(probability)) chosen.push_back(root);
    return chosen;
}

}  // namespace

// Checks the arrays as a whole before it stores a root, so damaged input leaves the container
// empty rather than partly filled. A count of -1 takes all roots, and empty guideOffsets or
// strandIds are accepted as absent.
void HairFromGuidesGenerator::GetHairDataFromCache(
    const std::vector<int>& faces, const std::vector<Vector3f>& coordinates, const std::vector<int>& guideOffsets,
    const std::vector<int>& guideIndices, const std::vector<float>& guideWeights, const std::vector<int>& strandIds,
    const IHair& guides, int count) const {
    ClearRoots(*roots_);
    const int total = static_cast<int>(faces.size());
    if (total == 0 || count == 0) return;

    const std::vector<int> bounds = GetListBounds(faces.size(), guideOffsets, guideIndices.size());
    // Equal sizes let one entry number serve guideIndices and guideWeights, and one root number
    // serve faces, coordinates and ids. The loop below indexes all of them without further tests.
    if (bounds.empty() || guideWeights.size() != guideIndices.size() || coordinates.size() != faces.size() ||
        (!strandIds.empty() && strandIds.size() != faces.size()) ||
        !std::ranges::all_of(coordinates, &Vector3f::IsFinite)) {
        QV_LOG_ERROR("Hair From Guides: Cached hair is damaged and cannot be used.");
        return;
    }

    // Ids that repeat are made unique over all the roots, in their order, as the hair of all of them makes them: in the
    // order of the roots grown, a share of them would give its own.
    const std::vector<StrandId> storedIds(strandIds.begin(), strandIds.end());
    const Core::Array<StrandId> uniqueIds = MakeStrandIdsUnique(storedIds);
    if (!std::ranges::equal(uniqueIds, storedIds))
        QV_LOG_WARNING(
            "Hair From Guides: the remembered roots repeat strand ids, or have none; those that repeat an earlier "
            "root's id or have none take new ones");
    // Without a mesh there is no triangle count to compare with, so in effect only negative faces
    // count as off the mesh.
    const int triangleCount = distributionMesh_ ? distributionMesh_->GetTriangleCount() : INT_MAX;
    // A cache without strand ids names guides by index, which the loop turns into the guides' ids.
    // With strand ids this span stays empty, and the entries go into the lists as they are stored.
    const Span<const StrandId> guideIds = strandIds.empty() ? guides.ReadStrandIds() : Span<const StrandId>();
    std::vector<MeshSurfacePosition> positions;
    std::vector<StrandId> ids;
    ListArray<GuideDependency2> lists;
    bool hasFixedFace = false;
    // The minimum lets -1 through as "all" and turns a count above the total into a probability of
    // 1.
    for (const int root : ChooseRoots(total, std::min(count, total))) {
        const bool isOnMesh = faces[root] >= 0 && faces[root] < triangleCount;
        hasFixedFace |= !isOnMesh;
        // A root whose face is not on the mesh moves to triangle 0 with its coordinates unchanged
        // instead of being dropped, which keeps its id and guides. One warning after the loop
        // covers all such roots.
        positions.push_back({isOnMesh ? faces[root] : 0, coordinates[root]});
        ids.push_back(strandIds.empty() ? static_cast<StrandId>(root) : uniqueIds[root]);
        // Starts are counted anew, because roots that were not chosen leave no entries here. It
        // must come before the root's entries are added: lists of 2, 0 and 3 entries start at 0, 2
        // and 2.
        lists.starts.push_back(static_cast<unsigned>(lists.entries.size()));
        for (int entry = bounds[root]; entry < bounds[root + 1]; ++entry) {
            // A negative index becomes a very large unsigned number, fails the comparison with the
            // id count and so does not index guideIds.
            const auto guide = static_cast<std::uint32_t>(guideIndices[entry]);
            lists.entries.push_back(
                {std::cmp_less(guide, guideIds.size()) ? guideIds[guide] : guide, guideWeights[entry]});
        }
    }
    StoreRoots(*roots_, positions, ids, lists);

    if (!distributionMesh_ ||
        !dynamic_cast<HairBaseSA&>(*roots_).SetAllTextureCoordinatesFromDistributionMesh(*distributionMesh_))
        QV_LOG_ERROR("Cannot set texture coordinates from mesh");
    if (hasFixedFace)
        QV_LOG_WARNING(
            "Hair From Guides: Cached hair contains invalid faces indices for current distribution mesh. They were "
            "fixed.");
}

// False means that the file is of another kind or could not be read, and then the roots held so
// far are untouched. True means that it was read; GetHairDataFromCache judges the arrays and may
// still leave the container empty.
bool HairFromGuidesGenerator::GetHairDataFromCacheFile(const std::wstring& path, const IHair& guides,
                                                       float ratio) const {
    const std::string fileName = FileNameToMultiByteChar(path);
    if (Alembic::InputArchive::Identify(fileName) != Alembic::Backend::Ogawa) return false;

    CachedRoots cache;
    try {
        const Alembic::InputArchive archive = Alembic::InputArchive::Open(fileName);
        const std::vector<Alembic::InputObject>& objects = archive.top.GetChildren();
        if (objects.size() != 1 || !HairRootsSchemaInfo.Matches(objects[0])) return false;
        const Alembic::InputProperty* compound = HairRootsSchemaInfo.FindCompound(objects[0]);
        cache.ForEachProperty([&]<class T>(const char* name, std::vector<T>& array, const char* assertion) {
            const Alembic::InputProperty* property =
                compound ? compound->FindArray(name, Alembic::DataTypeOf<T>) : nullptr;
            // A property that is not found leaves its array empty, and the checks in
            // GetHairDataFromCache then decide whether the rest can be used.
            if (QV_VERIFY_AS(property != nullptr, assertion)) array = property->Read<T>();
        });
    } catch (const Alembic::ArchiveError& error) {
        QV_LOG_ERROR("Cannot read hair roots from {}: {}", fileName, error.what());
        return false;
    }

    // The ratio becomes a count of roots, so 200 roots at 0.25 ask for 50. The fallback of -1
    // stands for all of them.
    GetHairDataFromCache(cache.faces, cache.coordinates, cache.guideOffsets, cache.guideIndices, cache.guideWeights,
                         cache.ids, guides, TruncateOr(static_cast<float>(cache.faces.size()) * ratio, -1));
    return true;
}

bool HairFromGuidesGenerator::SaveHairRootsToFile(const IHair& hair, const std::wstring& path) {
    const Span<const MeshSurfacePosition> roots = hair.ReadSurfaceDependencies();
    const GuideLists lists = hair.ReadGuideLists();
    const StrandKeys keys(hair);
    CachedRoots cache;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        // A strand without a surface position still gets an element, with NoRootFace, so that the
        // arrays stay parallel.
        const MeshSurfacePosition root = strand < roots.size() ? roots[strand] : MeshSurfacePosition{NoRootFace, {}};
        cache.faces.push_back(root.faceIndex);
        cache.coordinates.push_back(root.barycentricCoordinate);
        cache.ids.push_back(static_cast<int>(keys[strand]));
        // Taken before the strand's own entries are added, so it is their start. The end of the
        // last list is not written; GetListBounds supplies it on reading.
        cache.guideOffsets.push_back(static_cast<int>(cache.guideIndices.size()));
        for (const auto& [guide, weight] : lists[strand]) {
            cache.guideIndices.push_back(static_cast<int>(guide));
            cache.guideWeights.push_back(weight);
        }
    }

    Alembic::OutputArchive archive(FileNameToMultiByteChar(path), Alembic::Backend::Ogawa,
                                   Alembic::MakeArchiveMetadata("Plumara Alembic Hair Root Exporter", ""));
    Alembic::OutputProperty& compound = HairRootsSchemaInfo.AddObject(archive.GetTop(), "PlumaraHairRoots");
    cache.ForEachProperty([&]<class T>(const char* name, const std::vector<T>& array, const char*) {
        Alembic::Metadata metadata;
        if (std::is_same_v<T, Vector3f>) metadata = {{Alembic::InterpretationKey, "vector"}};
        compound.AddArray(name, Alembic::DataTypeOf<T>, metadata).WriteArray(array);
    });
    archive.Commit();
    return true;
}

bool HairFromGuidesGenerator::ClearCacheFile(const std::wstring& path) {
    return FileExists(path) && FileRemove(path);
}

}  // namespace Quorvel::Plumara
