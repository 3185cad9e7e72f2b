#include "Plumara/Private/Generators/HairFromGuides/GuideBinder.h"

#include "Geometry/Native/PolygonMeshBase.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Generators/HairFromGuides/RootsContainer.h"
#include "Plumara/Private/Generators/Roots/TriangleRoots.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/StrandChannelAccessor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

constexpr int SlotCount = GuideDependency::SlotCount;
/// A way from a root to a guide that moves less than this along a parting's normal runs parallel to the parting.
constexpr double ParallelToParting = 1e-8;
/// How near a guide's root must be to a vertex to stand on it, as a share of the mesh's diagonal: on a mesh the size
/// of a groom's own sphere, a hundred across, 1e-5 squared. A share, so that guides stand on the vertices or off them
/// alike at any size of the mesh.
constexpr float OnVertexShare = 1.8e-5f;
/// The inverse-distance weight of a guide at the root itself stays finite.
constexpr float NearestWeighedDistance = 1e-10f;

/// How far past the tie tolerance the weight of a kept guide grows from 0 to its whole as the nearest guide left out
/// draws away from it, in each part of the tolerance. Within the tolerance which of the tied guides is kept is for
/// rounding to say, and there the kept guide weighs nothing; over the band past it the weight grows in proportion, so
/// that the choice never makes a jump. Rounding of the distances moves the gap by a few hundredths of their part of the
/// tolerance; rounding of the mesh's points and of the roots placed on them by up to a third of the coordinates' part,
/// some eight float steps of the largest coordinate, where guides stand close against the size of their coordinates,
/// as on a thin part far from the origin. The band takes the first part a hundred times and the second three thousand
/// times, so that rounding moves a weight in it by some 1e-4 of itself at most, and a strand by that share of the way
/// between its guides. It ends 1e-3 of the distance and 3e-3 of the largest coordinate past the tie: only the strands
/// whose guide left out is so near the last kept weigh otherwise than by inverse distance alone.
constexpr float FadeInDistanceTolerances = 100;
constexpr float FadeInCoordinateTolerances = 3000;

/// Where a guide that is not rooted on the mesh counts as standing, so that no strand is near it.
constexpr Vector3f FarAway = Vector3f::Filled(9999999);

void WarnOfMissingTextureCoordinates() {
    QV_LOG_WARNING(
        "Cannot interpolate in UV space because mesh does not contain texture coordinates. "
        "Turn \"Use UV Coords\" option off to fix.");
}

/// Appends them heaviest first; equal ones keep their order.
void AppendCorners(std::array<GuideDependency2, SlotCount> corners, std::vector<GuideDependency2>& out) {
    for (const int i : {0, 1, 0})
        if (corners[i + 1].weight > corners[i].weight) std::swap(corners[i], corners[i + 1]);
    out.insert(out.end(), corners.begin(), corners.end());
}

using Finder = Geometry::NearestNeighbourFinderCommon<3>;

float GetMagnitude(const Vector3f& coordinate) {
    return std::max({std::abs(coordinate.x()), std::abs(coordinate.y()), std::abs(coordinate.z())});
}

/// How far apart two lengths near `length` can be for rounding alone, in a search about `coordinate`.
float GetTieTolerance(const Vector3f& coordinate, float length) {
    return Finder::TieShare * length + Finder::TieMagnitudeShare * GetMagnitude(coordinate);
}

/// How far past the tie tolerance a guide's weight fades in, for a guide at `length` from `coordinate`.
float GetFadeBand(const Vector3f& coordinate, float length) {
    return FadeInDistanceTolerances * Finder::TieShare * length +
           FadeInCoordinateTolerances * Finder::TieMagnitudeShare * GetMagnitude(coordinate);
}

/// Heaviest first; those that weigh within `tolerance` of the first of their tie go by index, so that rounding does
/// not choose among them.
void SortByWeight(Span<GuideDependency2> list, float tolerance) {
    std::sort(list.begin(), list.end(), [](const GuideDependency2& a, const GuideDependency2& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.guideIndex < b.guideIndex;
    });
    for (GuideDependency2* first = list.begin(); first != list.end();) {
        GuideDependency2* end = first + 1;
        while (end != list.end() && first->weight - end->weight <= tolerance) ++end;
        if (end - first > 1)
            std::sort(first, end,
                      [](const GuideDependency2& a, const GuideDependency2& b) { return a.guideIndex < b.guideIndex; });
        first = end;
    }
}

void Normalize(Span<GuideDependency2> list) {
    float sum = 0;
    for (const GuideDependency2& entry : list) sum += entry.weight;
    for (GuideDependency2& entry : list) entry.weight = sum > 0 ? entry.weight / sum : 1.0f / list.size();
}

Span<GuideDependency2> GetTail(std::vector<GuideDependency2>& list, size_t first) {
    return {list.data() + first, static_cast<int>(list.size() - first)};
}

/// Whether the way from a root to a guide leads through a parting.
bool Crosses(const PartingLine& parting, const Vector3f& root, const Vector3f& guide) {
    const float approach = Dot(parting.normal, guide - root);
    const float height = Dot(parting.normal, root - parting.start);
    if (std::abs(approach) < ParallelToParting) return height == 0;
    const float t = -height / approach;
    if (!(t >= 0 && t <= 1)) return false;

    const Vector3f crossing = root + (guide - root) * t - parting.start;
    const Vector3f line = parting.end - parting.start;
    return parting.threshold > Distance(crossing, line * Saturate(Dot(crossing, line) / line.lengthSquared()));
}

}  // namespace

HairFromGuidesGenerator::GuideBinder::GuideBinder(HairFromGuidesGenerator& generator)
    : settings_(generator),
      mesh_(*generator.distributionMesh_),
      hair_(*generator.guides_),
      triangleCount_(mesh_.GetTriangleCount()),
      inUvSpace_(generator.Get<bool>(InterpolateGuidesInUvSpace)),
      guideRoots_(GetRootsOnTriangles(hair_, mesh_)) {}

Vector3f HairFromGuidesGenerator::GuideBinder::GetPoint(const MeshSurfacePosition& root) const {
    return IsRootedOnMesh(root, triangleCount_) ? root.Interpolate(mesh_.GetTriangleVertices(root.faceIndex).data())
                                                : Vector3f();
}

Vector3f HairFromGuidesGenerator::GuideBinder::GetTextureCoordinate(const MeshSurfacePosition& root) const {
    if (!IsRootedOnMesh(root, triangleCount_)) return {};
    return root.Interpolate(mesh_.GetTriangleTextureCoordinates(settings_.guideTextureChannel_, root.faceIndex).data());
}

bool HairFromGuidesGenerator::GuideBinder::Prepare() {
    const bool hasCoordinates = mesh_.HasTextureChannel(settings_.guideTextureChannel_);
    if (inUvSpace_ && !hasCoordinates) {
        WarnOfMissingTextureCoordinates();
        return false;
    }
    if (settings_.partingMap_.HasMap() && !hasCoordinates)
        QV_LOG_WARNING(
            "Cannot use parting map because mesh does not contain texture coordinates. Parting map will be ignored.");

    for (const MeshSurfacePosition& root : guideRoots_) {
        // A guide rooted on a strand, or on no face of this mesh, has no place on it: taken to stand at the mesh's
        // origin, it would draw the strands there, and copies of it would pass for guides standing together.
        const bool isFar = !IsRootedOnMesh(root, triangleCount_);
        guidePoints_.push_back(isFar ? FarAway : GetPoint(root));
        guideCoordinates_.push_back(inUvSpace_ && !isFar ? GetTextureCoordinate(root) : guidePoints_.back());
    }
    finder_.Set(guideCoordinates_.data(), static_cast<unsigned>(guideCoordinates_.size()));
    DescribeGuides(settings_.partingMap_.HasMap() && hasCoordinates);

    if (settings_.UseVariableGuideDependencies()) PrepareCircles();
    return settings_.guideArea != GuideArea::Barycentric || PrepareTriangles();
}

void HairFromGuidesGenerator::GuideBinder::DescribeGuides(bool usePartingMap) {
    hair_.ValidateStrandToObjectTransforms(&mesh_, true);
    guides_.resize(guideRoots_.size(), {});
    ReadStrands(hair_, StrandGroupApplicationTester(hair_), IHair::Object, [&](int guide, Span<const Vector3f> points) {
        if (!points.empty()) guides_[guide] = {points.front(), points.back(), {}, {}};
        guides_[guide].direction = GetDirectionOrXAxis(guides_[guide].tip - guides_[guide].firstPoint);
    });

    if (usePartingMap) {
        settings_.partingMap_.InitializeTiles();
        for (size_t guide = 0; guide < guides_.size(); ++guide)
            guides_[guide].partingColor = settings_.partingMap_.GetValue3(GetTextureCoordinate(guideRoots_[guide]));
        settings_.partingMap_.Cleanup();
    }

    const StrandChannel& groupChannel = settings_.guideGroupChannel_;
    if (groupChannel.IsSet() && groupChannel.IsApplicableTo(hair_)) {
        groupChannel.PrepareVertexColors(mesh_);
        const StrandChannelAccessor groups(groupChannel, hair_, &mesh_);
        for (int guide = 0; guide < std::ssize(guides_); ++guide)
            guides_[guide].group = TruncateOr(groups.GetValue(guide), 0);
    }
}

bool HairFromGuidesGenerator::GuideBinder::AreGuidesOnVertices() const {
    if (mesh_.GetVertexCount() != std::ssize(guidePoints_)) return false;
    const Geometry::NearestNeighbourFinderCommon<3> finder(guidePoints_.data(),
                                                           static_cast<unsigned>(guidePoints_.size()));
    Geometry::Box3f bounds;
    for (int vertex = 0; vertex < mesh_.GetVertexCount(); ++vertex) bounds += mesh_.GetVertex(vertex);
    const float nearest = OnVertexShare * bounds.dim().length();
    const float nearestSquared = nearest * nearest;
    std::vector<bool> isTaken(guidePoints_.size());
    for (int vertex = 0; vertex < mesh_.GetVertexCount(); ++vertex) {
        float distanceSquared = 0;
        const size_t guide = finder.FindClosest(mesh_.GetVertex(vertex), &distanceSquared);
        if (!(distanceSquared <= nearestSquared) || isTaken[guide]) return false;
        isTaken[guide] = true;
    }
    return true;
}

bool HairFromGuidesGenerator::GuideBinder::PrepareTriangles() {
    using Surface = Geometry::MeshFromPointCloud;
    const Triangulation type = settings_.guideAreaBarycentricTriangulationType;
    if (type != Triangulation::DistributionMesh && !AreGuidesOnVertices()) {
        QV_REQUIRE(type == Triangulation::NearestNeighbourTriangulation || type == Triangulation::ManualTriangulation,
                   "Assert failed");
        guideSurface_ = Surface::TryCreate(
            guideCoordinates_, Geometry::PolygonMeshBase::From(mesh_).GetVertexNormals(guideRoots_, false),
            type == Triangulation::ManualTriangulation ? Surface::FilteredNeighbourhoodFaces
                                                       : Surface::NearestNeighbourFaces);
        if (guideSurface_) return true;
    }

    const auto findGuide = [&](const Vector3f& coordinate) {
        return static_cast<int>(finder_.FindClosestSettlingTies(coordinate));
    };
    if (!inUvSpace_) {
        guideOfVertex_ =
            Tabulate(mesh_.GetVertexCount(), [&](int vertex) { return findGuide(mesh_.GetVertex(vertex)); });
        return true;
    }
    if (!mesh_.HasTextureChannel(settings_.mappingChannel_)) {
        WarnOfMissingTextureCoordinates();
        return false;
    }
    // A vertex on a seam goes by the first of its corners.
    guideOfVertex_.assign(mesh_.GetVertexCount(), -1);
    for (int triangle = 0; triangle < triangleCount_; ++triangle) {
        const Geometry::Vector3i vertices = mesh_.GetTriangleVertexIndices(triangle);
        const auto coordinates = mesh_.GetTriangleTextureCoordinates(settings_.mappingChannel_, triangle);
        for (int corner = 0; corner < 3; ++corner)
            if (int& guide = guideOfVertex_[vertices[corner]]; guide < 0) guide = findGuide(coordinates[corner]);
    }
    return true;
}

void HairFromGuidesGenerator::GuideBinder::PrepareCircles() {
    const auto getRadius = [&](int guide) {
        if (guideCoordinates_[guide] == FarAway) return 0.0f;
        if (!settings_.guideAreaCircleThroughNearest) return std::abs(settings_.guideAreaCircleRadius);
        size_t nearest[2];
        float distancesSquared[2];
        const bool hasNeighbour = finder_.FindClosest(guideCoordinates_[guide], 2, nearest, distancesSquared) == 2;
        return hasNeighbour ? std::sqrt(distancesSquared[1]) : 0;
    };
    circles_.emplace(Tabulate(static_cast<int>(guideCoordinates_.size()), [&](int guide) {
        return BallTree::Ball{guideCoordinates_[guide], getRadius(guide), guide};
    }));
}

std::string HairFromGuidesGenerator::GuideBinder::SayWhyNoRootBinds() const {
    // A root binds to the circles that hold it strictly inside, which a circle of no size never does.
    if (!circles_ || std::ranges::any_of(circles_->GetBalls(), [](const auto& ball) { return ball.radius > 0; }))
        return {};
    const auto isOnMesh = [](const Vector3f& coordinate) { return coordinate != FarAway; };
    const int onMesh = static_cast<int>(std::ranges::count_if(guideCoordinates_, isOnMesh));
    if (onMesh == 0) return "none of its guides stands on the mesh";
    if (!settings_.guideAreaCircleThroughNearest)
        return "its Circle Radius is 0, so that no guide has a circle to blend in; raise it, or switch Circle "
               "Through Nearest Guide on";
    return fmt::format(
        "each of its {} guides stands where another one stands{}, so that none has a circle to blend "
        "in; set the guides apart, or choose Closest Guides or Barycentric as the Guide Area",
        onMesh, inUvSpace_ ? " in texture space" : "");
}

std::string HairFromGuidesGenerator::GuideBinder::SayWhyNoRootIsKept(Span<const MeshSurfacePosition> roots) const {
    // Barycentric weights without a surface of the guides are found at the mesh's corners, in object space.
    const bool isInTextureSpace =
        inUvSpace_ && (circles_ || guideSurface_ || settings_.guideArea != GuideArea::Barycentric);
    const char* space = isInTextureSpace ? " in texture space" : "";
    if (!circles_)
        return fmt::format(
            "no root stands within its Guide Proximity Distance of a guide{}; raise the distance, or switch Use "
            "Guide Proximity off",
            space);
    const bool isAnyInCircle = std::any_of(roots.begin(), roots.end(), [&](const MeshSurfacePosition& root) {
        Candidates found;
        FindInCircles(inUvSpace_ ? GetTextureCoordinate(root) : GetPoint(root), found);
        return !found.empty();
    });
    if (!isAnyInCircle)
        return fmt::format("none of its roots lies within the circle of a guide{}, so that none has a guide to follow",
                           space);
    return fmt::format(
        "no root stands within its Guide Proximity Distance of a guide whose circle holds it{}, as the Circle guide "
        "area asks whether or not Use Guide Proximity is on; raise the distance",
        space);
}

float HairFromGuidesGenerator::GuideBinder::FindClosest(const Vector3f& coordinate, Candidates& out) const {
    size_t guides[SlotCount] = {};
    float distancesSquared[SlotCount] = {};
    float nearestSquared[SlotCount + 1] = {};
    // Guides as near as each other go by index, slot 0 among them too, so that a groom at any size takes the same.
    const int found = finder_.FindClosestSettlingTies(coordinate, SlotCount, guides, distancesSquared, nearestSquared);
    // A strand grows by the first Guide Count of them, which are cut off from the next; one guide it follows whole, so
    // that there is nothing to fade, and the guides past the count fade as for all three.
    const int followed =
        settings_.guideCount_ >= 2 && settings_.guideCount_ < SlotCount ? settings_.guideCount_ : SlotCount;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (slot >= found) {
            out.push_back({});
            continue;
        }
        const float distance = std::sqrt(distancesSquared[slot]);
        float weight = 1 / std::max(distance, NearestWeighedDistance);
        // A guide that the nearest left out nearly ties with fades out, so that it is not missed when rounding
        // leaves it out instead.
        const float cut = std::sqrt(nearestSquared[slot < followed ? followed : SlotCount]);
        const float tolerance = GetTieTolerance(coordinate, distance);
        const float lead = cut - distance - tolerance, band = GetFadeBand(coordinate, distance);
        if (lead < band) weight *= std::max(lead, 0.0f) / band;
        out.push_back({static_cast<std::uint32_t>(guides[slot]), weight});
    }
    Normalize(GetTail(out, out.size() - SlotCount));
    return *std::min_element(distancesSquared, distancesSquared + std::max(found, 1));
}

float HairFromGuidesGenerator::GuideBinder::FindOnGuideSurface(const Vector3f& coordinate, Candidates& out) const {
    float distance = 0;
    const Geometry::NearestFaceInfo face = guideSurface_->GetNearestFaceInfo(coordinate, &distance);
    std::array<GuideDependency2, SlotCount> corners;
    for (int i = 0; i < SlotCount; ++i)
        corners[i] = {static_cast<std::uint32_t>(face.pointIndices[i]), face.weights[i]};
    AppendCorners(corners, out);
    return distance * distance;
}

float HairFromGuidesGenerator::GuideBinder::FindAtFaceCorners(const MeshSurfacePosition& root, const Vector3f& point,
                                                              Candidates& out) const {
    std::array<GuideDependency2, SlotCount> corners{};
    if (!IsRootedOnMesh(root, triangleCount_)) {
        AppendCorners(corners, out);
        return 0;
    }
    const Geometry::Vector3i vertices = mesh_.GetTriangleVertexIndices(root.faceIndex);
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < SlotCount; ++i) {
        const int guide = guideOfVertex_[vertices[i]];
        corners[i] = {static_cast<std::uint32_t>(guide), root.barycentricCoordinate[i]};
        nearest = std::min(nearest, DistanceSquared(point, guides_[guide].firstPoint));
    }
    AppendCorners(corners, out);
    return nearest;
}

float HairFromGuidesGenerator::GuideBinder::FindInCircles(const Vector3f& coordinate, Candidates& out) const {
    const size_t first = out.size();
    float nearest = std::numeric_limits<float>::max();
    float largestRadius = 0;
    circles_->ForEachNear(coordinate, 0, [&](int i, float distanceSquared) {
        const BallTree::Ball& circle = circles_->GetBalls()[i];
        out.push_back({static_cast<std::uint32_t>(circle.index), circle.radius - std::sqrt(distanceSquared)});
        nearest = std::min(nearest, distanceSquared);
        largestRadius = std::max(largestRadius, circle.radius);
    });
    SortByWeight(GetTail(out, first), GetTieTolerance(coordinate, largestRadius));
    Normalize(GetTail(out, first));
    return nearest;
}

bool HairFromGuidesGenerator::GuideBinder::IsParted(const Vector3f& point, int guide) const {
    return std::ranges::any_of(settings_.partingLines_, [&](const PartingLine& parting) {
        return Crosses(parting, point, guidePoints_[guide]);
    });
}

bool HairFromGuidesGenerator::GuideBinder::CanMix(const Guide& primary, const Guide& other) const {
    constexpr float LargestColorDifference = 0.4f;
    if (settings_.checkGuideSimilarity_ &&
        (settings_.minimumGuideDirectionCosine_ > Dot(primary.direction, other.direction) ||
         Distance(primary.tip, other.tip) > settings_.maximumGuideTipDistance_))
        return false;
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(primary.partingColor[channel] - other.partingColor[channel]) > LargestColorDifference)
            return false;
    return primary.group == other.group;
}

void HairFromGuidesGenerator::GuideBinder::Filter(const Vector3f& point, Candidates& out, size_t first) const {
    constexpr std::uint32_t Removed = UINT32_MAX;
    const bool isVariable = settings_.UseVariableGuideDependencies();
    Span<GuideDependency2> candidates = GetTail(out, first);
    if (!isVariable) candidates = candidates.subspan(0, std::clamp(settings_.guideCount_, 0, candidates.size()));
    if (candidates.size() < 2) return;

    const std::uint32_t primary = candidates[0].guideIndex;
    for (int i = 0; i < candidates.size(); ++i) {
        std::uint32_t& guide = candidates[i].guideIndex;
        if (IsParted(point, guide) || (i > 0 && !CanMix(guides_[primary], guides_[guide]))) guide = Removed;
    }

    const auto isRemoved = [](const GuideDependency2& entry) { return entry.guideIndex == Removed; };
    const GuideDependency2* replacement = std::find_if_not(candidates.begin(), candidates.end(), isRemoved);
    if (replacement == candidates.end()) {
        candidates[0].guideIndex = primary;
        replacement = candidates.begin();
    }
    if (isVariable) {
        // The weights are not made up again, so hair gets shorter towards a parting.
        out.erase(std::remove_if(out.begin() + first, out.end(), isRemoved), out.end());
    } else {
        for (GuideDependency2& entry : candidates)
            if (isRemoved(entry)) entry.guideIndex = replacement->guideIndex;
    }
}

ListArray<GuideDependency2> HairFromGuidesGenerator::GuideBinder::Bind(Span<const MeshSurfacePosition> roots) const {
    constexpr int BlockSize = 2048;
    const StrandKeys guideKeys(hair_);
    const bool limitsDistance = settings_.useGuideProximity || circles_;
    const float limitSquared = settings_.guideProximityDistance * settings_.guideProximityDistance;

    return ListArray<GuideDependency2>::Build(roots.size(), BlockSize, [&](int strand, Candidates& out) {
        const size_t first = out.size();
        const Vector3f point = GetPoint(roots[strand]);
        const Vector3f coordinate = inUvSpace_ ? GetTextureCoordinate(roots[strand]) : point;
        const float distanceSquared = circles_        ? FindInCircles(coordinate, out)
                                      : guideSurface_ ? FindOnGuideSurface(coordinate, out)
                                      : settings_.guideArea == GuideArea::Barycentric
                                          ? FindAtFaceCorners(roots[strand], point, out)
                                          : FindClosest(coordinate, out);
        if (limitsDistance && distanceSquared > limitSquared) out.resize(first);
        Filter(point, out, first);
        for (GuideDependency2& entry : GetTail(out, first)) entry.guideIndex = guideKeys[entry.guideIndex];
    });
}

bool HairFromGuidesGenerator::BindRoots(Span<const MeshSurfacePosition> positions,
                                        Span<const SurfacePosition> polygonRoots, Span<const StrandId> ids) {
    QV_PROFILE_FUNCTION();
    ClearRoots(*roots_);
    if (!distributionMesh_ || guides_->GetStrandCount() < std::max(RequiredGuideCount(), 1)) return false;
    GuideBinder binder(*this);
    if (!binder.Prepare()) return false;
    if (const std::string reason = binder.SayWhyNoRootBinds(); !reason.empty() && !positions.empty()) {
        QV_LOG_ERROR("Hair from Guides grows no strands: {}", reason);
        return false;
    }

    ListArray<GuideDependency2> lists = binder.Bind(positions);
    const Core::Array<int> kept = SelectIndices(positions.size(), [&](int root) { return !lists[root].empty(); });
    const int count = static_cast<int>(kept.size());
    lists.starts = Tabulate(count, [&](int i) { return lists.starts[kept[i]]; });
    StoreRoots(*roots_, Gather(positions, kept), Gather(ids, kept), lists);
    if (count == 0 && !positions.empty())
        QV_LOG_ERROR("Hair from Guides grows no strands: {}", binder.SayWhyNoRootIsKept(positions));
    if (!polygonRoots.empty()) {
        roots_->SetUseSurfaceDependency2Impl(true);
        roots_->SetSurfaceDependencies2Impl(0, count, Gather(polygonRoots, kept).data());
        roots_->SetUseSurfaceDependency(false);
    }
    return count > 0;
}

bool HairFromGuidesGenerator::GenerateHairGuideDependencies() {
    if (!distributionMesh_) return BindRoots({}, {}, {});
    const Span<const SurfacePosition> stored = roots_->ReadSurfaceDependencies2();
    const Core::Array<SurfacePosition> polygonRoots(stored.begin(), stored.end());
    const StrandKeys keys(*roots_);
    const Core::Array<StrandId> ids = Tabulate(roots_->GetStrandCount(), [&](int root) { return keys[root]; });
    return BindRoots(GetRootsOnTriangles(*roots_, *distributionMesh_), polygonRoots, ids);
}

}  // namespace Quorvel::Plumara
