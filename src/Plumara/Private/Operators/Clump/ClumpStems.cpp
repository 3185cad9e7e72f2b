// The stems that patterns lay out across a clump, and their cross-sections.

#include "Geometry/Native/Triangulation/Delaunay.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/Searches/NearestTriangleFinder.h"

namespace Quorvel::Plumara {

using namespace Clumping;
using Geometry::Box2f;

namespace {

constexpr int NoPattern = -1;

/// An extent of a pattern across its stems below this share of its widest one places no stems apart.
constexpr float NegligibleExtentShare = 1e-5f;
/// An extent of a pattern across its stems below this share of its widest one sets no bound on its fit to a clump.
constexpr float SmallestExtentShare = 0.01f;
/// Two sites whose heights differ by less than this share of their distance along X lie side by side, and are kept
/// apart by a steep bisector. Shares, so that a pattern and its stems at another size are laid out alike.
constexpr float SideBySideShare = 1e-5f;
/// The height that two sites on the same spot are kept apart by.
constexpr float SameSpotHeight = 1e-5f;

/// Whether a pattern's extent along `axis`, seen from above, is below `share` of its widest across its stems.
bool IsFlatAlong(const Vector3f& extents, int axis, float share) {
    return !(extents[axis] > share * std::max(extents.x(), extents.y()));
}

/// Counter-clockwise about Z, and scaled across it.
Xform3f GetPatternTransform(float angle, float scale = 1) {
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return {c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0};
}

Box3f GetPatternBounds(const IHair& pattern) {
    dynamic_cast<const HairBaseSA&>(pattern).ValidateBoundingBox(nullptr);
    return pattern.GetBoundingBox();
}

/// Where the roots of a pattern lie in its bounds, seen from above, from 0 to 1.
std::vector<Vector2f> GetPatternPlaces(const IHair& pattern) {
    const Box3f bounds = GetPatternBounds(pattern);
    const Vector3f extents = bounds.dim();
    std::vector<Vector2f> places;
    for (const Vector3f& root : GetRootPoints(pattern)) {
        places.push_back(Vector2f::Generate([&](int k) {
            return IsFlatAlong(extents, k, NegligibleExtentShare) ? bounds.pmin()[k]
                                                                  : (root[k] - bounds.pmin()[k]) / extents[k];
        }));
    }
    return places;
}

Circularizer::Line GetBisector(const Vector3f& a, const Vector3f& b) {
    const float dx = a.x() - b.x(), dy = a.y() - b.y();
    const float least = dx != 0 ? SideBySideShare * std::abs(dx) : SameSpotHeight;
    const float slope = -dx / (std::abs(dy) < least ? least : dy);
    return {slope, (a.y() + b.y()) / 2 - slope * (a.x() + b.x()) / 2};
}

/// For each site, the lines that bound its Voronoi cell in the XY plane.
std::vector<std::vector<Circularizer::Line>> GetCellBoundaries(Span<const Vector3f> sites) {
    std::vector<std::vector<Circularizer::Line>> boundaries(sites.size());
    const auto separateAll = [&](Span<const int> neighbours) {
        for (int i = 0; i < neighbours.size(); ++i) {
            for (int j = 0; j < i; ++j) {
                if (neighbours[i] < 0 || neighbours[j] < 0) continue;
                const Circularizer::Line bisector = GetBisector(sites[neighbours[j]], sites[neighbours[i]]);
                boundaries[neighbours[i]].push_back(bisector);
                boundaries[neighbours[j]].push_back(bisector);
            }
        }
    };
    if (sites.size() <= 3) {
        separateAll(Span<const int>({0, 1, 2}).first(sites.size()));
        return boundaries;
    }
    std::vector<int> duplicates;
    int dimension = 0;
    for (const auto& simplex :
         GetDelaunayTriangulation(sites, duplicates, dimension, Geometry::DefaultDelaunayPrecision, true))
        separateAll(Span(simplex.pointIndices).first(dimension));
    return boundaries;
}

/// How far a cell reaches where no bisector bounds it: this many times as far as the sites are spread, so that the
/// cells of stems at another size are the same cells scaled; as far for sites that are not spread at all, whose cells
/// have no bounds.
float GetUnboundedDistance(const Box2f& spread) {
    constexpr float UnboundedShare = 99999;
    const float diagonal = spread.isEmpty() ? 0 : spread.dim().length();
    return std::isfinite(diagonal) && diagonal > 0 ? UnboundedShare * diagonal : UnboundedShare;
}

/// Shares out the space between the stems of one clump at one of their points.
void ShareOutLevel(Span<const std::vector<Xform3f>> stemInverseFrames, size_t level,
                   Span<std::vector<Circularizer>> cells) {
    std::vector<Vector3f> sites;
    std::vector<int> stems;
    Box2f spread;
    for (int stem = 0; stem < stemInverseFrames.size(); ++stem) {
        if (level >= stemInverseFrames[stem].size()) continue;
        sites.push_back(stemInverseFrames[stem][level].translation());
        stems.push_back(stem);
        spread += Vector2f(sites.back().x(), sites.back().y());
    }
    const float unbounded = GetUnboundedDistance(spread);
    const auto boundaries = GetCellBoundaries(sites);
    for (size_t i = 0; i < sites.size(); ++i)
        cells[stems[i]][level].FinalizeFromVoronoiDiagram({sites[i].x(), sites[i].y()}, {1, 0}, boundaries[i],
                                                          unbounded);
}

}  // namespace

void Clumper::SetClumpPatterns(Span<const IHair* const> patterns, bool& changed) {
    std::vector<int> strandCounts;
    for (const IHair* pattern : patterns) strandCounts.push_back(pattern ? pattern->GetStrandCount() : 0);
    changed = strandCounts != clumpPatternStrandCounts_;
    clumpPatternStrandCounts_ = std::move(strandCounts);
    clumpPatterns_ = patterns;
    if (changed) InvalidateTargetHairRootClumpIndices();
}

std::pair<int, int> Clumper::GetStemRange(int clump) const {
    if (clump < 0 || clump >= std::ssize(stemEndOffsets_)) return {0, 0};
    return {clump == 0 ? 0 : stemEndOffsets_[clump - 1], stemEndOffsets_[clump]};
}

int Clumper::GetStem(const StrandClumpAssociation& association) const {
    const auto [first, end] = GetStemRange(association.clumpIndex);
    return association.stemIndex >= 0 && association.stemIndex < end - first ? first + association.stemIndex : NoStem;
}

const IHair* Clumper::GetPattern(int clump) const {
    const int index = clump < std::ssize(clumpPatternIndexPerClump_) ? clumpPatternIndexPerClump_[clump] : NoPattern;
    return index >= 0 && index < clumpPatterns_.size() ? clumpPatterns_[index] : nullptr;
}

int Clumper::ChoosePattern(int clump) const {
    const PerClumpParameters* const settings = GetClumpParameters(clump);
    const std::vector<int>& allowed = settings ? settings->patternIndices : GetArray<int>(ClumpPatternIndices);
    if (allowed.empty()) return NoPattern;
    const bool exists = allowed[0] >= 0 && allowed[0] < clumpPatterns_.size();
    return QV_VERIFY_AS(exists, "patternIndex >= 0 && patternIndex < int( clumpPatterns_.size() )") ? allowed[0]
                                                                                                    : NoPattern;
}

void Clumper::ValidateStemSurfaceDependencies(const HairBaseSA& hair, const IPolygonMeshSA& mesh) {
    InvalidateTargetHairRootClumpIndices();
    clumpPatternIndexPerClump_.clear();
    clumpBounds_.resize(GetClumpCount());
    const NearestTriangleFinder finder(mesh);
    for (int clump = 0; clump < GetClumpCount(); ++clump) {
        clumpPatternIndexPerClump_.push_back(ChoosePattern(clump));
        const MeshSurfacePosition& center = clumpSurfacePositions_[clump];
        if (const IHair* const pattern = GetPattern(clump);
            pattern && IsRootedOnMesh(center, mesh.GetTriangleCount())) {
            const Xform3f frame = hair.GetStrandTransform(mesh, center.faceIndex, center.barycentricCoordinate) *
                                  GetPatternTransform(Get<float>(ClumpPatternRotation));
            const Vector2f scale = clumpBounds_[clump].isEmpty() ? Vector2f(1, 1) : clumpBounds_[clump].pmax();
            for (const Vector2f& place : GetPatternPlaces(*pattern)) {
                const Vector3f point = frame * Vector3f(place.x() * scale.x(), place.y() * scale.y(), 0);
                MeshSurfacePosition stem;
                if (float distance;
                    finder.FindNearestTriangle(point, stem.barycentricCoordinate, distance, stem.faceIndex))
                    stemSurfacePositions_.push_back(stem);
            }
        }
        stemEndOffsets_.push_back(static_cast<int>(stemSurfacePositions_.size()));
    }
}

bool Clumper::ValidateStems(const HairBaseSA& hair, TargetHairContext& context, const IPolygonMeshSA* mesh) {
    if (mesh && !clumpPatterns_.empty() &&
        (stemSurfacePositions_.empty() || std::ssize(stemEndOffsets_) != GetClumpCount())) {
        ValidateStemSurfaceDependencies(hair, *mesh);
        context.stemHairIndices_.clear();
    }
    if (context.stemHairIndices_.size() == stemSurfacePositions_.size()) return true;
    context.stemHairIndices_.clear();
    if (stemSurfacePositions_.empty()) return true;

    const auto stems = GetMatchingSpace().Locate(stemSurfacePositions_, mesh);
    const auto strands = GetMatchingSpace().Locate(hair);
    const auto stemPoints = MatchingSpace().Locate(stemSurfacePositions_, mesh);
    if (!stems || !strands || !stemPoints || strands->empty()) return false;
    const NearestPoints nearest(*strands, *stems);
    for (int stem = 0; stem < std::ssize(*stems); ++stem)
        context.stemHairIndices_.push_back(std::max(nearest[stem][0], 0));

    const Span<StrandClumpAssociation> associations = context.targetHairClumpIndices_;
    const std::vector<Vector3f> roots = GetRootPoints(hair);
    const auto findStem = [&](StrandClumpAssociation& association, const Vector3f& root) {
        const auto [first, end] = GetStemRange(association.clumpIndex);
        const Span<const Vector3f> own = Span(*stemPoints).subspan(first, end - first);
        association.stemIndex = own.empty() ? NoStem : std::max(FindNearestSettlingTies(own, root), 0);
    };
    ParallelForEach(0, associations.size(), [&](int strand) {
        findStem(associations[strand], roots[strand]);
        if (context.blendStarts_.empty()) return;
        for (int blend = context.blendStarts_[strand]; blend < context.blendStarts_[strand + 1]; ++blend)
            findStem(context.blends_[blend].association, roots[strand]);
    });
    return true;
}

Box2f Clumper::FitBoundsInside(const Box2f& bounds, float aspect) {
    const float width = bounds.width(), height = bounds.height();
    return {bounds.center(),
            aspect > width / height ? Vector2f(width, width / aspect) : Vector2f(aspect * height, height), true};
}

Box2f Clumper::FitBoundsInside(const Box2f& bounds, const Box2f& shape) {
    return FitBoundsInside(bounds, shape.width() / shape.height());
}

std::vector<Xform3f> Clumper::GetStemPerVertexTransforms(Span<const Xform3f> centerFrames,
                                                         Span<const Xform3f> patternFrames,
                                                         const Xform3f& patternTransform) {
    if (centerFrames.empty() || patternFrames.empty()) return {};
    const int count = std::max(centerFrames.size(), patternFrames.size());
    const auto frameAt = [&](Span<const Xform3f> frames, int point) {
        return frames.size() == count ? frames[point]
                                      : InterpolateLinear(frames.data(), frames.size(), GetPointPosition(point, count));
    };
    std::vector<Xform3f> frames;
    for (int point = 0; point < count; ++point) {
        Xform3f across = frameAt(patternFrames, point);
        const Vector3f origin = patternTransform * across.translation();
        across.setTranslation({origin.x(), origin.y(), 0});
        frames.push_back(frameAt(centerFrames, point) * across);
    }
    return frames;
}

namespace {

/// How much a pattern of these extents is scaled to fit inside a clump's bounds, keeping its aspect. An extent that is
/// a negligible share of the widest sets no bound, as a row of stems is fitted by its length alone; a pattern with no
/// extent across its stems is taken as a unit square.
float GetPatternScale(const Vector3f& extents, const Box2f& bounds) {
    if (bounds.isEmpty()) return 0;
    const bool isFlatAlongX = IsFlatAlong(extents, 0, SmallestExtentShare),
               isFlatAlongY = IsFlatAlong(extents, 1, SmallestExtentShare);
    if (isFlatAlongX && isFlatAlongY) return std::min(bounds.width(), bounds.height());
    if (isFlatAlongX) return bounds.height() / extents.y();
    if (isFlatAlongY) return bounds.width() / extents.x();
    return std::min(bounds.width() / extents.x(), bounds.height() / extents.y());
}

}  // namespace

void Clumper::AddStemFrames(const HairBaseSA& hair, int clump, const TargetHairContext& context,
                            const IPolygonMeshSA* mesh, Frames& frames) const {
    const auto [first, end] = GetStemRange(clump);
    const IHair* const pattern = GetPattern(clump);
    if (!pattern || first == end) return;

    const float scale = GetPatternScale(GetPatternBounds(*pattern).dim(), clumpBounds_[clump]);
    const Xform3f placement = GetPatternTransform(Get<float>(ClumpPatternRotation), scale);

    for (int stem = first; stem < std::min(end, first + pattern->GetStrandCount()); ++stem) {
        frames.stems[stem] =
            GetStemPerVertexTransforms(frames.centers[clump], GetObjectFrames(*pattern, stem - first, mesh), placement);
        frames.stemInverses[stem] = GetObjectFrames(hair, context.stemHairIndices_[stem], mesh);
        for (const Xform3f& frame : frames.stemInverses[stem]) frames.stemOrigins[stem].push_back(frame.translation());
        for (Xform3f& frame : frames.stemInverses[stem]) frame = Inverse(frame);
    }
}

void Clumper::ValidateRoundClumps(const IHair& hair, const TargetHairContext& context,
                                  Span<const std::vector<Xform3f>> stemInverseFrames) {
    if (!roundClumps_.empty() || stemInverseFrames.empty() || !Get<bool>(RoundClumps)) return;
    roundClumps_.assign(stemInverseFrames.size(), Circularizer(1));
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        const int stem = GetStem(context.targetHairClumpIndices_[strand]);
        if (stem == NoStem || stemInverseFrames[stem].empty()) continue;
        const Vector3f root = stemInverseFrames[stem][0] * GetRootPoint(hair, strand);
        roundClumps_[stem].AddSample({root.x(), root.y()});
    }
    for (Circularizer& crossSection : roundClumps_) crossSection.Finalize();
}

void Clumper::ValidateVolumeFillingClumps(Span<const std::vector<Xform3f>> stemInverseFrames) {
    constexpr int SectorCount = 16;
    if (!volumeFillingClumps_.empty() || !Get<bool>(VolumeFillingClumps)) return;
    for (const std::vector<Xform3f>& frames : stemInverseFrames)
        volumeFillingClumps_.emplace_back(frames.size(), Circularizer(SectorCount));

    ParallelForEach(0, GetClumpCount(), [&](int clump) {
        const auto [first, end] = GetStemRange(clump);
        const Span<const std::vector<Xform3f>> stems = stemInverseFrames.subspan(first, end - first);
        size_t levelCount = 0;
        for (const std::vector<Xform3f>& frames : stems) levelCount = std::max(levelCount, frames.size());
        for (size_t level = 0; level < levelCount; ++level)
            ShareOutLevel(stems, level, Span(volumeFillingClumps_).subspan(first));
    });
}

}  // namespace Quorvel::Plumara
