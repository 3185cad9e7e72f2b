// Growing strands across the prepared strips: from the root ring over every ring to the opposite boundary.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Plumara/Private/Generators/Strips/RingBlend.h"
#include "Plumara/Private/Generators/Strips/StripMeshData.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

using Generator = HairFromMeshStripsGenerator;

template <class Map>
auto Find(const Map& map, std::uint64_t key) -> const typename Map::mapped_type* {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

/// ⌊hairs · fraction + 0.5⌋, with no strands for a count that is negative or not a number.
int RoundedHairCount(std::int64_t hairs, float fraction) {
    const float count = std::floor(float(hairs) * fraction + 0.5f);
    if (!(count >= 1)) return 0;
    return count < float(INT_MAX) ? int(count) : INT_MAX;
}

/// The parameter along a strand of point k; a strand of one point has only its root.
float PointParameter(int k, int pointCount) {
    return pointCount > 1 ? float(k) / float(pointCount - 1) : 0.0f;
}

/// Where the strands of one strip go in the hair.
struct StripStrands {
    int first = 0;
    int count = 0;
    /// The number of hairs that a render grows on the strip.
    int renderCount = 0;
    /// The id of the strip's first hair: where that hair stands among a render's hairs.
    std::int64_t firstId = 0;
    Generator::DistributionMethod distribution = Generator::Random;
};

/// The strands of every strip, one after another, and their number.
struct Layout {
    std::vector<StripStrands> strips;
    std::int64_t strandCount = 0;
    /// The number of hairs that a render grows.
    std::int64_t renderCount = 0;
    /// Whether no strip grows more hairs than in a render.
    bool isShareOfRender = true;
};

/// What the strands of every strip are written to.
struct Output {
    int pointCount;
    Span<Vector3f> points;
    Span<Xform3f> transforms;
    Span<Vector3f> textureCoordinates;
    Span<int> groups;
};

/// The value of a vertex of a strip mesh, or zero for an index past its end.
struct VertexValues {
    const Vector3f* values;
    int count;
    Vector3f operator()(int index) const { return 0 <= index && index < count ? values[index] : Vector3f{}; }
};

class ConstantRamp final : public RampFunction {
public:
    float Evaluate(float) const override { return 1; }
};

/// What one strip grows from: its rings on its mesh, and its own settings.
struct StripSource {
    const Generator::StripData& data;
    const Geometry::PolygonMesh& mesh;
    Xform3f meshToHair;
    VertexValues positions;
    VertexValues normals;
    VertexValues textureCoordinates;
    bool copiesTexture;
    const RampFunction& volumeRamp;
    float volume;
    float bias;
    int stripIndex;
    const std::uint32_t* groupOverride;
};

bool NamesMesh(const Generator& generator, int strip) {
    const int mesh = generator.stripData_[strip].meshIndex;
    return 0 <= mesh && mesh < int(generator.stripHostMeshes_.size());
}

std::uint64_t GetStripKey(const Generator& generator, int strip) {
    return strip < int(generator.meshBoundaryVertices_.size()) ? generator.meshBoundaryVertices_[strip].stripKey : 0;
}

Layout LayOutStrips(const Generator& generator, float fraction) {
    Layout layout;
    layout.strips.resize(generator.stripData_.size());
    for (int s = 0; s < int(layout.strips.size()); ++s) {
        const std::uint64_t key = GetStripKey(generator, s);
        const Generator::DistributionMethod* distribution = Find(generator.distributionOverrides_, key);
        const std::uint32_t* hairs = Find(generator.hairsPerStripOverrides_, key);
        StripStrands& strip = layout.strips[s];
        strip.distribution =
            distribution ? *distribution : generator.Get<Generator::DistributionMethod>(Generator::Distribution);
        // Unknown methods place their strands at random, as the default does.
        if (strip.distribution != Generator::PerVertex && strip.distribution != Generator::Even)
            strip.distribution = Generator::Random;
        strip.first = int(std::min<std::int64_t>(layout.strandCount, INT_MAX));
        strip.firstId = layout.renderCount;
        const std::vector<std::vector<int>>& rings = generator.stripData_[s].vertexRings;
        if (!NamesMesh(generator, s) || rings.empty()) continue;
        const std::int64_t hairCount = hairs ? *hairs : generator.Get<int>(Generator::HairsPerStripCount);
        const bool isPerVertex = strip.distribution == Generator::PerVertex;
        strip.count = isPerVertex ? int(rings[0].size()) : RoundedHairCount(hairCount, fraction);
        layout.strandCount += strip.count;
        strip.renderCount = isPerVertex ? strip.count : RoundedHairCount(hairCount, 1);
        layout.renderCount += strip.renderCount;
        layout.isShareOfRender = layout.isShareOfRender && strip.count <= strip.renderCount;
    }
    return layout;
}

int GetPointCount(const Generator& generator) {
    const int pointCount = Generator::HoldPointsPerStrand(generator.Get<int>(Generator::PointsPerStrandCount));
    if (pointCount != Generator::PointPerEdgeRing) return pointCount;
    // A first strip of a single ring gives the strands no length, but still their two points.
    return std::max(int(generator.stripData_[0].vertexRings.size()), Generator::MinimumPointsPerStrand);
}

/// The strip's middle line and its root boundary, for drawing it and for remembering its direction.
void RefreshDisplayData(Generator::StripData& data, const StripSource& source, int pointCount) {
    data.centerLine.clear();
    data.rootBoundaryPositions.clear();
    if (data.vertexRings.empty()) return;
    for (int k = 0; k < pointCount; ++k) {
        data.centerLine.push_back(source.meshToHair * RingBlend::OnStrip(data.vertexRings, 0.5f,
                                                                         PointParameter(k, pointCount),
                                                                         source.positions));
    }
    for (const int vertex : data.vertexRings[0])
        data.rootBoundaryPositions.push_back(source.meshToHair * source.positions(vertex));
}

/// The strand's frame at its root, with Z across the strip, and the root edge it lies on (-1 for none).
std::pair<Xform3f, int> GetRootFrame(const StripSource& source, float t, const Vector3f& root) {
    const std::vector<std::vector<int>>& rings = source.data.vertexRings;
    const std::vector<int>& rootRing = rings[0];
    int edge = -1;
    Vector3f along{1, 0, 0};
    if (rootRing.size() >= 2) {
        edge = RingBlend::Locate(int(rootRing.size()), t).first;
        along = GetDirectionOrXAxis(source.positions(rootRing[edge + 1]) - source.positions(rootRing[edge]));
    }
    const Vector3f across = rings.size() >= 2 ? GetDirectionOrXAxis(RingBlend::At(rings[1], t, source.positions) -
                                                                    RingBlend::At(rootRing, t, source.positions))
                                              : Vector3f{1, 0, 0};
    return {source.meshToHair * Xform3f::LookAt(root, across, Cross(along, across)), edge};
}

/// The override, else the material of the root edge's first face, else the strip's index.
int GetStrandGroup(const StripSource& source, int edge) {
    if (source.groupOverride) return int(*source.groupOverride);
    const std::vector<int>& faces = source.data.rootEdgeFaces;
    if (edge == -1 || edge >= int(faces.size()) || !StripMeshData::HasMaterialIds(source.mesh))
        return source.stripIndex;
    const int face = faces[edge];
    return face >= 0 && face < int(source.mesh.GetFaceCount()) ? source.mesh.GetFaceMaterialIds()[face]
                                                               : source.stripIndex;
}

/// The points of one strand from its root at t across the strip, in its own frame; its frame and its root edge.
std::pair<Xform3f, int> GrowPoints(const StripSource& source, float t, float jitter, Span<Vector3f> points) {
    const std::vector<std::vector<int>>& rings = source.data.vertexRings;
    const int pointCount = points.size();
    const bool hasVolume = source.volume > 0 && source.normals.count > 0;
    for (int k = 0; k < pointCount; ++k) {
        const float u = PointParameter(k, pointCount);
        points[k] = RingBlend::OnStrip(rings, t, u, source.positions);
        if (hasVolume) {
            const float offset = source.volumeRamp.Evaluate(u) * source.volume * (0.5f * jitter + source.bias);
            points[k] += RingBlend::OnStrip(rings, t, u, source.normals) * offset;
        }
    }

    const std::pair<Xform3f, int> frame = GetRootFrame(source, t, points[0]);
    const Xform3f hairToStrand = Inverse(frame.first);
    for (Vector3f& point : points) point = hairToStrand * (source.meshToHair * point);
    return frame;
}

/// One strand from its root at t across the strip, in its own frame.
void GrowStrand(const StripSource& source, float t, float jitter, int strand, const Output& output) {
    const int pointCount = output.pointCount;
    const auto [strandToHair, edge] =
        GrowPoints(source, t, jitter, output.points.subspan(strand * pointCount, pointCount));
    output.transforms[strand] = strandToHair;
    if (!output.textureCoordinates.empty()) {
        const Span<Vector3f> coordinates = output.textureCoordinates.subspan(strand * pointCount, pointCount);
        for (int k = 0; k < pointCount; ++k) {
            coordinates[k] = source.copiesTexture
                                 ? RingBlend::OnStrip(source.data.textureRings, t, PointParameter(k, pointCount),
                                                      source.textureCoordinates)
                                 : Vector3f{};
        }
    }
    if (!output.groups.empty()) output.groups[strand] = GetStrandGroup(source, edge);
}

void ClearHair(IHair& hair) {
    hair.SetStrandCount(0);
    hair.SetVertexCount(0);
    SetReferenceLength(hair, 0);
}

/// Gives the hair one strand of `pointCount` points for each place of the layout, unless it has them already. True
/// when it was laid out anew, so that every point must be written again.
bool LayOutHair(IHair& hair, int strandCount, int pointCount, bool isTopologyValid) {
    // A layout kept from before still has to fit the strands that there are now.
    const bool isLayoutKept = isTopologyValid && hair.GetStrandCount() == strandCount &&
                              hair.GetVertexCount() == strandCount * pointCount && !hair.HasStrandTopology() &&
                              hair.GetGlobalStrandPointCount() == pointCount;
    if (isLayoutKept) return false;
    hair.SetUsesStrandTopology(false);
    hair.SetGlobalStrandPointCount(pointCount);
    hair.SetStrandCount(strandCount);
    hair.SetVertexCount(strandCount * pointCount);
    return true;
}

/// The volume ramp of a strip: its own curve, kept in `curve`, else the generator's, else a flat one.
const RampFunction& GetVolumeRamp(const Generator& generator, std::uint64_t key, CurveDiagramData& curve,
                                  const ConstantRamp& flat) {
    if (const auto* knots = Find(generator.volumeCurveOverrides_, key)) {
        curve.SetKnots(*knots, false);
        curve.ValidateCache();
        return curve;
    }
    return generator.volumeFunction_ ? *generator.volumeFunction_ : flat;
}

/// Strip `s` of a generator whose strip names a mesh, with its overrides.
StripSource MakeStripSource(const Generator& generator, int s, const Xform3f& worldToHair, const RampFunction& ramp) {
    const std::uint64_t key = GetStripKey(generator, s);
    const Generator::StripData& data = generator.stripData_[s];
    const Generator::StripHostMesh& host = generator.stripHostMeshes_[data.meshIndex];
    const Geometry::PolygonMesh& mesh = host.mesh;
    const float* volume = Find(generator.volumeOverrides_, key);
    // Without normals there is no direction to give the volume.
    const bool hasNormals = StripMeshData::HasVertexNormals(mesh);
    return {data,
            mesh,
            worldToHair * host.transform,
            {mesh.GetVertices(), int(mesh.GetVertexCount())},
            {hasNormals ? mesh.GetVertexNormals().data() : nullptr, hasNormals ? int(mesh.GetVertexCount()) : 0},
            {mesh.GetTextureCoordinates(), int(mesh.GetTextureCoordinateCount())},
            StripMeshData::HasTextureCoordinates(mesh) && data.textureRings.size() == data.vertexRings.size(),
            ramp,
            volume ? *volume : generator.Get<float>(Generator::Volume),
            generator.Get<float>(Generator::VolumeNormalBias),
            s,
            Find(generator.strandGroupOverrides_, key)};
}

/// Where hair j of `count` roots across the strip, for its draw from the strip's random stream.
float GetRootParameter(Generator::DistributionMethod distribution, int j, int count, float draw) {
    return distribution == Generator::Random ? draw : count == 1 ? 0.5f : float(j) / float(count - 1);
}

/// The strands of one strip. Its random stream restarts with its key, so that strips are independent of each other
/// and of threads.
void GrowStripStrands(const StripSource& source, const StripStrands& strip, const RandomGeneratorContext& context,
                      std::uint64_t key, const Output& output) {
    UniformRandomGenerator random(context);
    random.RestartWithIndex64(key);
    for (int j = 0; j < strip.count; ++j) {
        // Both numbers are drawn for every strand, so that the jitter does not depend on the method.
        const float draw = random.GetNextFloatValue();
        const float jitter = random.GetNextSignedFloatValue();
        GrowStrand(source, GetRootParameter(strip.distribution, j, strip.count, draw), jitter, strip.first + j, output);
    }
}

/// The length of the longest hair that a render grows on a strip whose strands are grown, as the hair measures it.
/// A render's hair j has the draws and the root of the strip's hair j wherever the strip grows the render's count or
/// places its roots at random, so those hairs are measured where they were grown; the rest are grown again, one at a
/// time, into `scratch` and not kept.
float GetLongestRenderHair(const StripSource& source, const StripStrands& strip, const RandomGeneratorContext& context,
                           std::uint64_t key, const Output& output, std::vector<Vector3f>& scratch) {
    const int pointCount = output.pointCount;
    const int grownCount =
        strip.distribution == Generator::Random || strip.count == strip.renderCount ? strip.count : 0;
    float longest = 0;
    for (int j = 0; j < std::min(grownCount, strip.renderCount); ++j)
        longest =
            std::max(longest, GetPolylineLength(output.points.subspan((strip.first + j) * pointCount, pointCount)));
    if (grownCount >= strip.renderCount) return longest;

    scratch.resize(pointCount);
    UniformRandomGenerator random(context);
    random.RestartWithIndex64(key);
    for (int j = 0; j < strip.renderCount; ++j) {
        const float draw = random.GetNextFloatValue();
        const float jitter = random.GetNextSignedFloatValue();
        if (j < grownCount) continue;
        GrowPoints(source, GetRootParameter(strip.distribution, j, strip.renderCount, draw), jitter, scratch);
        longest = std::max(longest, GetPolylineLength(scratch));
    }
    return longest;
}

/// Numbers each strip's hairs from where the strip starts among a render's hairs, so that a viewport that shows a share
/// gives each hair the id of the render's hair that it is: a strip's random hairs are the first of its render hairs.
/// Where a render's hairs would run out of ids, the hairs are numbered in turn.
void WriteStrandIds(IHair& hair, const Layout& layout, int strandCount) {
    const bool fitsRenderIds =
        layout.isShareOfRender && layout.renderCount <= std::int64_t(std::numeric_limits<StrandId>::max());
    std::vector<StrandId> ids(strandCount);
    for (const StripStrands& strip : layout.strips)
        for (int j = 0; j < strip.count; ++j)
            ids[strip.first + j] = StrandId(fitsRenderIds ? strip.firstId + j : std::int64_t(strip.first) + j);
    hair.SetStrandIds(0, strandCount, ids.data());
}

/// A per-strand channel with each strand's strip index.
void WriteStripIdChannel(IHair& hair, const Layout& layout) {
    hair.SetStrandChannelCount(IHair::PerStrand, 1);
    // The only channel: a name made unique against itself would change on every regeneration.
    const StrandChannelName name(Generator::StripIdChannelName);
    hair.SetStrandChannelNames(IHair::PerStrand, 0, 1, &name);
    const Span<float> values = hair.WriteStrandChannel(IHair::PerStrand, 0);
    for (int s = 0; s < int(layout.strips.size()); ++s)
        for (int j = 0; j < layout.strips[s].count; ++j) values[layout.strips[s].first + j] = float(s);
}

}  // namespace

std::vector<StrandId> HairFromMeshStripsGenerator::GetIdsLeftOutOfShare(float fraction) const {
    std::vector<StrandId> leftOut;
    if (stripData_.empty()) return leftOut;
    const Layout whole = LayOutStrips(*this, 1), share = LayOutStrips(*this, fraction);
    if (whole.renderCount > std::int64_t(std::numeric_limits<StrandId>::max())) return leftOut;
    for (std::size_t s = 0; s < whole.strips.size(); ++s) {
        const StripStrands& strip = whole.strips[s];
        const int shown = std::min(share.strips[s].count, strip.renderCount);
        // Evenly placed hairs of the share stand about where as many of the render's, evenly picked, stand.
        std::vector<bool> isShown(strip.renderCount, false);
        for (int k = 0; k < shown; ++k) {
            const int j = strip.distribution == Generator::Random ? k
                          : shown == 1                            ? (strip.renderCount - 1) / 2
                                       : int(std::lround(double(k) * (strip.renderCount - 1) / (shown - 1)));
            isShown[j] = true;
        }
        for (int j = 0; j < strip.renderCount; ++j)
            if (!isShown[j]) leftOut.push_back(StrandId(strip.firstId + j));
    }
    return leftOut;
}

std::vector<StrandId> HairFromMeshStripsGenerator::GetRenderIds() const {
    std::vector<StrandId> ids;
    if (stripData_.empty()) return ids;
    const Layout whole = LayOutStrips(*this, 1);
    if (whole.renderCount > std::int64_t(std::numeric_limits<StrandId>::max())) return ids;
    ids.reserve(whole.renderCount);
    for (const StripStrands& strip : whole.strips)
        for (int j = 0; j < strip.renderCount; ++j) ids.push_back(StrandId(strip.firstId + j));
    return ids;
}

void HairFromMeshStripsGenerator::GenerateHairBetweenBoundaries(IHair& hair, const Xform3f& hairToWorld) {
    if (stripData_.empty()) {
        if (hair.GetStrandCount() != 0 || hair.GetVertexCount() != 0) ClearHair(hair);
        return;
    }
    if (isTopologyValid_ && arePositionsValid_) return;
    QV_PROFILE_FUNCTION();

    hair.SetUsesStrandGroups(usingMaterialIdsAsStrandGroups_);
    hair.SetUseStrandToObjectTransforms(true);
    hair.SetUseStrandIds(true);

    const Layout layout = LayOutStrips(*this, hairsPerStripFraction_);
    const int pointCount = GetPointCount(*this);
    if (layout.strandCount * pointCount > INT_MAX) {
        QV_LOG_ERROR("Hair from mesh strips would have {} strands of {} points, which is too many", layout.strandCount,
                     pointCount);
        ClearHair(hair);
        isTopologyValid_ = arePositionsValid_ = false;
        return;
    }
    const int strandCount = int(layout.strandCount);

    const bool hasTextureChannel = Get<bool>(InheritTextureCoordinatesFromStrips);
    hair.SetTextureCoordinateChannelCount(hasTextureChannel ? 1 : 0);
    if (LayOutHair(hair, strandCount, pointCount, isTopologyValid_)) {
        isTopologyValid_ = true;
        arePositionsValid_ = false;
    }

    hair.SetCoordinateSpaceInternal(IHair::Strand);
    const Output output{pointCount, hair.WriteVertices(), hair.WriteStrandToObjectTransforms(),
                        hasTextureChannel ? hair.WriteTextureCoordinates(0, IHair::PerVertex) : Span<Vector3f>(),
                        usingMaterialIdsAsStrandGroups_ ? hair.WriteStrandGroups() : Span<int>()};
    const RandomGeneratorContext randomContext =
        MakeRandomContext(OperatorType::HairFromMeshStrips, 0, Get<int>(RandomSeed));
    const Xform3f worldToHair = Inverse(hairToWorld);
    const ConstantRamp flat;
    // Operators after it that take a strand's share of the longest, such as curl and frizz, take that of the longest
    // hair of a render as it is grown, in a render and in a viewport that grows another number of hairs alike, as
    // they take the longest guide behind hair from guides.
    std::vector<float> longestOfStrips(stripData_.size(), 0.0f);
    ParallelForEach(0, int(stripData_.size()), [&](int s) {
        if (!NamesMesh(*this, s)) return;
        const std::uint64_t key = GetStripKey(*this, s);
        CurveDiagramData curve;
        const StripSource source = MakeStripSource(*this, s, worldToHair, GetVolumeRamp(*this, key, curve, flat));
        RefreshDisplayData(stripData_[s], source, pointCount);
        GrowStripStrands(source, layout.strips[s], randomContext, key, output);
        std::vector<Vector3f> scratch;
        longestOfStrips[s] = GetLongestRenderHair(source, layout.strips[s], randomContext, key, output, scratch);
    });
    float longest = 0;
    for (const float length : longestOfStrips) longest = std::max(longest, length);
    SetReferenceLength(hair, longest);

    WriteStrandIds(hair, layout, strandCount);
    if (Get<bool>(AddStripIdChannel) && strandCount > 0) WriteStripIdChannel(hair, layout);
    hair.InvalidateGeometryCache();
    arePositionsValid_ = true;
}

}  // namespace Quorvel::Plumara
