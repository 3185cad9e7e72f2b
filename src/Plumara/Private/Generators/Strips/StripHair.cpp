// Growing strands across the prepared strips: from the root ring over every ring to the opposite boundary.

#include <climits>
#include <cmath>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Plumara/Private/Generators/Strips/RingBlend.h"
#include "Plumara/Private/Generators/Strips/StripMeshData.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"

namespace Quorvel::Plumara {
namespace {

using Generator = HairFromMeshStripsGenerator;

template <class Map>
auto Find(const Map& map, std::uint64_t key) -> const typename Map::mapped_type* {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

Vector3f UnitOrX(const Vector3f& vector) {
    const float length = vector.length();
    const Vector3f unit = vector / length;
    return length > 0 && std::isfinite(unit.x()) && std::isfinite(unit.y()) && std::isfinite(unit.z())
               ? unit
               : Vector3f{1, 0, 0};
}

/// ⌊hairs · fraction + 0.5⌋, with no strands for a count that is negative or not a number.
int RoundedHairCount(std::int64_t hairs, float fraction) {
    const float count = std::floor(float(hairs) * fraction + 0.5f);
    if (!(count >= 1)) return 0;
    return count < float(INT_MAX) ? int(count) : INT_MAX;
}

/// Where the strands of one strip go in the hair.
struct StripStrands {
    int first = 0;
    int count = 0;
    Generator::DistributionMethod distribution = Generator::Random;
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

}  // namespace

void HairFromMeshStripsGenerator::GenerateHairBetweenBoundaries(IHair& hair, const Xform3f& hairToWorld) {
    if (stripData_.empty()) {
        if (hair.GetStrandCount() != 0 || hair.GetVertexCount() != 0) {
            hair.SetStrandCount(0);
            hair.SetVertexCount(0);
        }
        return;
    }
    if (isTopologyValid_ && arePositionsValid_) return;
    QV_PROFILE_FUNCTION();

    hair.SetUsesStrandGroups(usingMaterialIdsAsStrandGroups_);
    hair.SetUseStrandToObjectTransforms(true);
    hair.SetUseStrandIds(true);

    const int stripCount = int(stripData_.size());
    const auto hasMesh = [&](int s) {
        return 0 <= stripData_[s].meshIndex && stripData_[s].meshIndex < int(stripHostMeshes_.size());
    };
    std::vector<StripStrands> strips(stripCount);
    std::int64_t strandCount = 0;
    for (int s = 0; s < stripCount; ++s) {
        const std::uint64_t key = s < int(meshBoundaryVertices_.size()) ? meshBoundaryVertices_[s].stripKey : 0;
        const DistributionMethod* distribution = Find(distributionOverrides_, key);
        const std::uint32_t* hairs = Find(hairsPerStripOverrides_, key);
        StripStrands& strip = strips[s];
        strip.distribution = distribution ? *distribution : Get<DistributionMethod>(Distribution);
        if (strip.distribution != PerVertex && strip.distribution != Even) strip.distribution = Random;
        strip.first = int(std::min<std::int64_t>(strandCount, INT_MAX));
        if (!hasMesh(s) || stripData_[s].vertexRings.empty()) continue;
        strip.count = strip.distribution == PerVertex
                          ? int(stripData_[s].vertexRings[0].size())
                          : RoundedHairCount(hairs ? *hairs : Get<int>(HairsPerStripCount), hairsPerStripFraction_);
        strandCount += strip.count;
    }

    int pointCount = Get<int>(PointsPerStrandCount);
    if (pointCount == PointPerEdgeRing) pointCount = int(stripData_[0].vertexRings.size());
    // A strand needs its root; fewer points than one are taken as one.
    pointCount = std::max(pointCount, 1);
    if (strandCount * pointCount > INT_MAX) {
        QV_LOG_ERROR("Hair from mesh strips would have {} strands of {} points, which is too many", strandCount,
                     pointCount);
        hair.SetStrandCount(0);
        hair.SetVertexCount(0);
        isTopologyValid_ = arePositionsValid_ = false;
        return;
    }
    const int totalStrands = int(strandCount);

    const bool hasTextureChannel = Get<bool>(InheritTextureCoordinatesFromStrips);
    hair.SetTextureCoordinateChannelCount(hasTextureChannel ? 1 : 0);

    // A layout kept from before still has to fit the strands that there are now.
    const bool isLayoutKept = isTopologyValid_ && hair.GetStrandCount() == totalStrands &&
                              hair.GetVertexCount() == totalStrands * pointCount && !hair.HasStrandTopology() &&
                              hair.GetGlobalStrandPointCount() == pointCount;
    if (!isLayoutKept) {
        hair.SetUsesStrandTopology(false);
        hair.SetGlobalStrandPointCount(pointCount);
        hair.SetStrandCount(totalStrands);
        hair.SetVertexCount(totalStrands * pointCount);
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
    const float volume = Get<float>(Volume), bias = Get<float>(VolumeNormalBias);
    const ConstantRamp flat;

    // Each strip restarts the random stream with its key, so strips are independent of each other and of threads.
    ParallelForEach(0, stripCount, [&](int s) {
        if (!hasMesh(s)) return;
        StripData& data = stripData_[s];
        const StripStrands& strip = strips[s];
        const std::uint64_t key = s < int(meshBoundaryVertices_.size()) ? meshBoundaryVertices_[s].stripKey : 0;
        const StripHostMesh& host = stripHostMeshes_[data.meshIndex];
        const Geometry::PolygonMesh& mesh = host.mesh;
        const Xform3f meshToHair = worldToHair * host.transform;
        const VertexValues positions{mesh.GetVertices(), int(mesh.GetVertexCount())};

        data.centerLine.resize(pointCount);
        data.rootBoundaryPositions.clear();
        if (data.vertexRings.empty()) {
            data.centerLine.clear();
            return;
        }
        const auto pointParameter = [&](int k) { return pointCount > 1 ? float(k) / float(pointCount - 1) : 0.0f; };
        for (int k = 0; k < pointCount; ++k)
            data.centerLine[k] = meshToHair * RingBlend::OnStrip(data.vertexRings, 0.5f, pointParameter(k), positions);
        for (const int vertex : data.vertexRings[0])
            data.rootBoundaryPositions.push_back(meshToHair * positions(vertex));
        if (strip.count == 0) return;

        const float* stripVolume = Find(volumeOverrides_, key);
        const float amount = stripVolume ? *stripVolume : volume;
        const bool hasNormals = StripMeshData::HasVertexNormals(mesh);
        const VertexValues normals{hasNormals ? mesh.GetVertexNormals().data() : nullptr,
                                   hasNormals ? int(mesh.GetVertexCount()) : 0};
        CurveDiagramData curve;
        const RampFunction* ramp = volumeFunction_ ? volumeFunction_ : &flat;
        if (const auto* knots = Find(volumeCurveOverrides_, key)) {
            curve.SetKnots(*knots, false);
            curve.ValidateCache();
            ramp = &curve;
        }
        const bool copiesTexture = !output.textureCoordinates.empty() && StripMeshData::HasTextureCoordinates(mesh) &&
                                   data.textureRings.size() == data.vertexRings.size();
        const VertexValues textureValues{mesh.GetTextureCoordinates(), int(mesh.GetTextureCoordinateCount())};
        const std::uint32_t* groupOverride = Find(strandGroupOverrides_, key);
        const bool hasMaterials = StripMeshData::HasMaterialIds(mesh);
        const std::vector<int>& root = data.vertexRings[0];

        UniformRandomGenerator random(randomContext);
        random.RestartWithIndex64(key);
        for (int j = 0; j < strip.count; ++j) {
            const float draw = random.GetNextFloatValue();
            const float jitter = random.GetNextSignedFloatValue();
            const float t = strip.distribution == Random ? draw
                            : strip.count == 1           ? 0.5f
                                                         : float(j) / float(strip.count - 1);
            const int strand = strip.first + j;
            const Span<Vector3f> points = output.points.subspan(strand * pointCount, pointCount);
            for (int k = 0; k < pointCount; ++k) {
                const float u = pointParameter(k);
                points[k] = RingBlend::OnStrip(data.vertexRings, t, u, positions);
                if (amount > 0 && hasNormals) {
                    const float offset = ramp->Evaluate(u) * amount * (0.5f * jitter + bias);
                    points[k] += RingBlend::OnStrip(data.vertexRings, t, u, normals) * offset;
                }
            }

            // The frame at the root: Z across the strip, Y along the root boundary's normal side.
            int edge = -1;
            Vector3f along{1, 0, 0};
            if (root.size() >= 2) {
                edge = RingBlend::Locate(int(root.size()), t).first;
                along = UnitOrX(positions(root[edge + 1]) - positions(root[edge]));
            }
            const Vector3f across =
                data.vertexRings.size() >= 2
                    ? UnitOrX(RingBlend::At(data.vertexRings[1], t, positions) - RingBlend::At(root, t, positions))
                    : Vector3f{1, 0, 0};
            const Xform3f strandToHair = meshToHair * Xform3f::LookAt(points[0], across, Cross(along, across));
            const Xform3f hairToStrand = Inverse(strandToHair);
            output.transforms[strand] = strandToHair;
            for (Vector3f& point : points) point = hairToStrand * (meshToHair * point);

            if (!output.textureCoordinates.empty()) {
                const Span<Vector3f> coordinates = output.textureCoordinates.subspan(strand * pointCount, pointCount);
                for (int k = 0; k < pointCount; ++k)
                    coordinates[k] = copiesTexture
                                         ? RingBlend::OnStrip(data.textureRings, t, pointParameter(k), textureValues)
                                         : Vector3f{};
            }
            if (!output.groups.empty()) {
                int group = s;
                if (groupOverride) {
                    group = int(*groupOverride);
                } else if (hasMaterials && edge != -1 && edge < int(data.rootEdgeFaces.size()) &&
                           data.rootEdgeFaces[edge] >= 0 && data.rootEdgeFaces[edge] < int(mesh.GetFaceCount())) {
                    group = mesh.GetFaceMaterialIds()[data.rootEdgeFaces[edge]];
                }
                output.groups[strand] = group;
            }
        }
    });

    std::vector<StrandId> ids(totalStrands);
    for (int strand = 0; strand < totalStrands; ++strand) ids[strand] = StrandId(strand);
    hair.SetStrandIds(0, totalStrands, ids.data());

    if (Get<bool>(AddStripIdChannel) && totalStrands > 0) {
        hair.SetStrandChannelCount(IHair::PerStrand, 1);
        // The only channel: a name made unique against itself would change on every regeneration.
        const StrandChannelName name(L"StripId");
        hair.SetStrandChannelNames(IHair::PerStrand, 0, 1, &name);
        const Span<float> values = hair.WriteStrandChannel(IHair::PerStrand, 0);
        for (int s = 0; s < stripCount; ++s)
            for (int j = 0; j < strips[s].count; ++j) values[strips[s].first + j] = float(s);
    }

    hair.InvalidateGeometryCache();
    arePositionsValid_ = true;
}

}  // namespace Quorvel::Plumara
