// Growing the side strands from the roots that were found.

#include <cmath>
#include <memory>

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Pi;

/// The values and ramps that shape the strands of one side.
struct SideShape {
    float twist = 0, twistRandomness = 0;
    float fanning = 0, fanningRandomness = 0;
    float length = 0, lengthRandomness = 0;
    const RampFunction* twistCurve = nullptr;
    const RampFunction* fanningCurve = nullptr;
    const RampFunction* lengthCurve = nullptr;
};

float Scaled(float value, const RampFunction* curve, float t) {
    return curve ? value * curve->Evaluate(t) : value;
}

/// The operator's shape, and that of each side that overrides it, with ramps built once from their knots.
class SideShapes {
public:
    SideShapes(const Propagator& propagator, int sideCount,
               const std::map<std::uint64_t, PerStrandSideParameters>& sides) {
        common_ = {propagator.Get<float>(Propagator::TwistValue),
                   propagator.Get<float>(Propagator::TwistRandomness),
                   propagator.Get<float>(Propagator::Fanning),
                   propagator.Get<float>(Propagator::FanningRandomness),
                   propagator.Get<float>(Propagator::Length),
                   propagator.Get<float>(Propagator::LengthRandomness),
                   propagator.twistCurve_,
                   propagator.fanningCurve_,
                   propagator.lengthCurve_};
        for (const auto& [key, parameters] : sides) {
            if (key < 1 || key > static_cast<std::uint64_t>(sideCount)) continue;
            own_[static_cast<int>(key - 1)] = {parameters.twist,
                                               parameters.twistRandomness,
                                               parameters.fanning,
                                               parameters.fanningRandomness,
                                               parameters.length,
                                               parameters.lengthRandomness,
                                               Build(parameters.twistKnots, common_.twistCurve),
                                               Build(parameters.fanningKnots, common_.fanningCurve),
                                               Build(parameters.lengthKnots, common_.lengthCurve)};
        }
    }

    const SideShape& operator[](int side) const {
        if (own_.empty()) return common_;
        const auto found = own_.find(side);
        return found == own_.end() ? common_ : found->second;
    }

private:
    const RampFunction* Build(const KnotsVector& knots, const RampFunction* common) {
        if (knots.empty()) return common;
        auto& curve = curves_.emplace_back(std::make_unique<CurveDiagramData>());
        curve->SetKnots(knots, false);
        curve->ValidateCache();
        return curve.get();
    }

    SideShape common_;
    std::map<int, SideShape> own_;
    std::vector<std::unique_ptr<CurveDiagramData>> curves_;
};

/// The polyline length of a strand.
float GetLength(Span<const Vector3f> points) {
    float length = 0;
    for (int i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).length();
    return length;
}

/// The direction in which a side strand leaves its base strand, in the frame of the base strand there, whose Z axis
/// runs along it: turned about that axis by `angle` from +X towards +Y, so that it leaves sideways, and tilted by `fan`
/// back towards the base strand's root.
Vector3f GetSideDirection(float angle, float fan) {
    const float sinAngle = std::sin(angle), cosAngle = std::cos(angle);
    if (fan == 0) return {cosAngle, sinAngle, 0};
    const float cosFan = std::cos(fan);
    return {cosAngle * cosFan, sinAngle * cosFan, -std::sin(fan)};
}

/// A root on a base strand as a polygon root: the side in the whole part, the place along the strand in the fraction,
/// kept short of the next whole number.
SurfacePosition MakePolygonRootOnStrand(int base, float position, int side) {
    const auto whole = static_cast<float>(side);
    const float tip = std::nextafter(whole + 1, whole);
    return {base, Vector2f(std::clamp(whole + position, whole, tip), -1)};
}

/// Writes the side strands of a range of roots; each range keeps the base strand that it last read.
class SideStrandWriter {
public:
    SideStrandWriter(const Propagator& propagator, IHair& hair, Span<const int> bases, const SideShapes& shapes)
        : propagator_(propagator),
          bases_(bases),
          shapes_(shapes),
          vertices_(hair.WriteVertices()),
          topologies_(hair.HasStrandTopology() ? hair.WriteStrandTopologies() : Span<StrandTopology>()),
          widths_(hair.HasWidths() ? hair.WriteWidths() : Span<float>()),
          roots_(hair.WriteSurfaceDependencies()),
          polygonRoots_(hair.HasSurfaceDependency2() ? hair.WriteSurfaceDependencies2() : Span<SurfacePosition>()),
          groups_(hair.WriteStrandGroups()),
          baseLayout_(hair.GetStrandLayout()),
          sideCount_(static_cast<float>(std::max(propagator.Get<int>(Propagator::SideCount), 1))),
          pointCount_(propagator.verticesPerRoot_),
          resultGroup_(propagator.Get<int>(Propagator::TargetStrandGroup)),
          relativeLength_(propagator.Get<bool>(Propagator::IsLengthRelativeToBaseStrand)),
          mapping_(propagator.Get<Propagator::TextureMapping>(Propagator::TextureMappingMethod)),
          shapeContext_(MakeRandomContext(OperatorType::Propagation, 0, propagator.Get<int>(Propagator::RandomSeed))) {}

    /// Only "InheritFromBaseStrand" and "FlatMap" give coordinates; `type` is that of the first channel.
    void SetTextureCoordinates(Span<Vector3f> coordinates, IHair::StrandDataType type) {
        coordinates_ = coordinates;
        coordinateType_ = type;
    }

    void Write(int first, int last) {
        UniformRandomGenerator random(shapeContext_);
        for (int root = first; root < last; ++root) {
            const int base = bases_[root];
            if (!QV_VERIFY_AS(base != -1, "sourceStrandIndex != -1")) {
                WriteEmptyStrand(root);
                continue;
            }
            if (base != std::exchange(base_, base)) ReadBaseStrand(base);
            random.RestartWithIndex(propagator_.rootStrandIds_[root]);
            WriteStrand(root, base, random);
        }
    }

private:
    int StrandIndex(int root) const { return propagator_.baseStrandCount_ + root; }
    int FirstVertex(int root) const { return propagator_.baseVertexCount_ + root * pointCount_; }

    void ReadBaseStrand(int base) {
        const StrandTopology topology = baseLayout_[base];
        basePoints_ = vertices_.subspan(topology.startingVertexIndex, topology.vertexCount);
        baseFirstVertex_ = topology.startingVertexIndex;
        baseLength_ = relativeLength_ && basePoints_.size() >= 2 ? GetLength(basePoints_) : 0;
    }

    void WriteStrand(int root, int base, UniformRandomGenerator& random) {
        const int side = propagator_.rootSides_[root];
        const float t = propagator_.rootPositions_[root];
        const SideShape& shape = shapes_[side];
        const int strand = StrandIndex(root), firstVertex = FirstVertex(root);

        float twist = Scaled(shape.twist, shape.twistCurve, t);
        const float twistDraw = random.GetNextSignedFloatValue();
        if (shape.twistRandomness > 0) twist += shape.twist * shape.twistRandomness * twistDraw;

        float fan = Scaled(shape.fanning * Pi / 2, shape.fanningCurve, t);
        const float fanDraw = random.GetNextSignedFloatValue();
        const float lengthDraw = random.GetNextFloatValue();
        float length =
            shape.lengthRandomness > 0 ? shape.length * (1 - shape.lengthRandomness * lengthDraw) : shape.length;
        length = Scaled(length, shape.lengthCurve, t);
        fan += shape.fanningRandomness * fanDraw * Pi / 2;
        if (relativeLength_) length *= baseLength_;

        const Vector3f direction = GetSideDirection(twist * Pi + static_cast<float>(side) * 2 * Pi / sideCount_, fan);
        const Span<Vector3f> points = vertices_.subspan(firstVertex, pointCount_);
        const float step = pointCount_ > 1 ? length / static_cast<float>(pointCount_ - 1) : 0;
        for (int k = 0; k < pointCount_; ++k) points[k] = direction * (static_cast<float>(k) * step);

        if (!topologies_.empty()) topologies_[strand] = {firstVertex, pointCount_};
        if (!widths_.empty()) WriteWidths(firstVertex, t);
        roots_[strand] = {base, Vector3f(t, static_cast<float>(side), -1)};
        if (!polygonRoots_.empty()) polygonRoots_[strand] = MakePolygonRootOnStrand(base, t, side);
        groups_[strand] = resultGroup_;
        // A side strand reaches across its stripe as far as it reaches of its side's length, which is a share of the
        // base strand's when the lengths are relative.
        if (!coordinates_.empty())
            WriteTextureCoordinates(root, base, side, t, length,
                                    relativeLength_ ? shape.length * baseLength_ : shape.length);
    }

    /// Keeps the slot of a root without a base strand from holding stale points.
    void WriteEmptyStrand(int root) {
        const int strand = StrandIndex(root), firstVertex = FirstVertex(root);
        for (Vector3f& point : vertices_.subspan(firstVertex, pointCount_)) point = {};
        if (!topologies_.empty()) topologies_[strand] = {firstVertex, pointCount_};
        roots_[strand] = {NoRootFace, {}};
        if (!polygonRoots_.empty()) polygonRoots_[strand] = {NoRootFace, {}};
        groups_[strand] = resultGroup_;
    }

    void WriteWidths(int firstVertex, float t) {
        const int count = basePoints_.size();
        const float width = count > 0 ? widths_[baseFirstVertex_ + static_cast<int>(static_cast<float>(count - 1) * t)]
                                      : HairBaseSA::DefaultWidth;
        for (float& value : widths_.subspan(firstVertex, pointCount_)) value = width;
    }

    void WriteTextureCoordinates(int root, int base, int side, float t, float length, float sideLength) {
        const int strand = StrandIndex(root), firstVertex = FirstVertex(root);
        if (mapping_ == Propagator::TextureMapping::InheritFromBaseStrand) {
            if (coordinateType_ == IHair::PerStrand) {
                coordinates_[strand] = coordinates_[base];
                return;
            }
            const Span<const Vector3f> baseCoordinates = coordinates_.subspan(baseFirstVertex_, basePoints_.size());
            const Vector3f inherited = Propagator::GetPointOnStrand(t, baseCoordinates.data(), baseCoordinates.size());
            for (Vector3f& coordinate : coordinates_.subspan(firstVertex, pointCount_)) coordinate = inherited;
            return;
        }

        // Each side has a stripe of the map, which its strands run across from root to tip, as far as they reach
        // of the side's length. The stripes of odd and even sides run in turns so that neighbours meet at their roots.
        const float reach = sideLength != 0 ? std::clamp(length / sideLength, 0.0f, 1.0f) : 1;
        const float shortfall = 1 - reach;
        const auto s = static_cast<float>(side);
        const bool odd = side % 2 == 1;
        const float atRoot = odd ? s / sideCount_ : (s + 1) / sideCount_;
        const float atTip =
            odd ? (s + 1) / sideCount_ - shortfall / sideCount_ : s / sideCount_ + shortfall / sideCount_;
        for (int k = 0; k < pointCount_; ++k) {
            const float g = pointCount_ > 1 ? static_cast<float>(k) / static_cast<float>(pointCount_ - 1) : 0;
            coordinates_[firstVertex + k] = {(1 - g) * atRoot + g * atTip, t, 0};
        }
    }

    const Propagator& propagator_;
    const Span<const int> bases_;
    const SideShapes& shapes_;
    const Span<Vector3f> vertices_;
    const Span<StrandTopology> topologies_;
    const Span<float> widths_;
    const Span<MeshSurfacePosition> roots_;
    const Span<SurfacePosition> polygonRoots_;
    const Span<int> groups_;
    const StrandLayout baseLayout_;
    const float sideCount_;
    const int pointCount_;
    const int resultGroup_;
    const bool relativeLength_;
    const Propagator::TextureMapping mapping_;
    const RandomGeneratorContext shapeContext_;
    Span<Vector3f> coordinates_;
    IHair::StrandDataType coordinateType_ = IHair::None;

    int base_ = -1;
    Span<const Vector3f> basePoints_;
    int baseFirstVertex_ = 0;
    float baseLength_ = 0;
};

/// Switches on what the side strands need and makes room for them. The frames let the side strands follow their base
/// strands; a hair without them is in object space, so that identities keep its strands where they are.
void GrowHair(IHair& hair, int strandCount, int vertexCount) {
    const bool addsTopology = !hair.HasStrandTopology();
    const int globalPointCount = hair.GetGlobalStrandPointCount();
    const int baseStrandCount = hair.GetStrandCount();
    if (addsTopology) hair.SetUsesStrandTopology(true);
    hair.SetUseStrandToObjectTransforms(true);
    hair.SetUsesStrandGroups(true);
    hair.SetUseSurfaceDependency(true);
    hair.SetStrandCount(strandCount);
    hair.SetVertexCount(vertexCount);
    if (addsTopology) {
        const Span<StrandTopology> topologies = hair.WriteStrandTopologies();
        ParallelForEach(0, baseStrandCount, [&](int strand) {
            topologies[strand] = {strand * globalPointCount, globalPointCount};
        });
    }
}

/// Each base strand gets the stripe of the first side across it, from root to tip.
void MapBaseStrandsFlat(const IHair& hair, int baseStrandCount, float sideCount, Span<Vector3f> coordinates) {
    const StrandLayout layout = hair.GetStrandLayout();
    ParallelForEach(0, baseStrandCount, [&](int strand) {
        const Span<Vector3f> own = layout.Slice(coordinates, strand);
        const int count = own.size();
        for (int k = 0; k < count; ++k) {
            const float along = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0;
            own[k] = {1 / sideCount, along, 0};
        }
    });
}

}  // namespace

void Propagator::Apply(IHair* hairPointer, const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    if (!hairPointer) return;
    IHair& hair = *hairPointer;
    absentAfter = absent;
    const std::uint64_t hash = hair.GetTopologyHash();
    if (hash != topologyHash_ || hair.GetStrandCount() != baseStrandCount_ ||
        hair.GetVertexCount() != baseVertexCount_) {
        isTopologyCacheValid_ = false;
    }
    if (!isTopologyCacheValid_) {
        GenerateRoots(hair, mesh);
        isTopologyCacheValid_ = true;
    }
    topologyHash_ = hash;

    // Looked up before the hair grows, so that a failure leaves it as it was.
    const std::vector<int> bases = GetRootBaseStrandIndices(hair);
    if (bases.size() != rootBaseStrandIds_.size()) return;

    hair.ValidateStrandToObjectTransforms(mesh, true);
    hair.SetCoordinateSpace(IHair::Strand);
    GrowHair(hair, strandCount_, vertexCount_);
    if (hair.GetStrandCount() == 0) return;

    if (hair.HasStrandIds()) {
        absentAfter = sideIds_.Set(hair, baseStrandCount_, bases, rootStrandIds_, absent, GetAbsentSideStrandsKey(),
                                   [&] { return GetAbsentSideStrands(); });
    }
    if (Get<bool>(AddRootPositionChannel)) {
        const int channel = hair.GetStrandChannelCount(IHair::PerStrand);
        hair.SetStrandChannelCount(IHair::PerStrand, channel + 1);
        hair.SetUniqueStrandChannelName(IHair::PerStrand, channel, RootPositionChannelName);
        const Span<float> values = hair.WriteStrandChannel(IHair::PerStrand, channel);
        std::fill_n(values.begin(), baseStrandCount_, 0.0f);
        std::copy(rootPositions_.begin(), rootPositions_.end(), values.begin() + baseStrandCount_);
    }

    const SideShapes shapes(*this, std::max(Get<int>(SideCount), 1), strandSideParameters_);
    SideStrandWriter writer(*this, hair, bases, shapes);
    const auto mapping = Get<TextureMapping>(TextureMappingMethod);
    if (mapping != TextureMapping::None) {
        hair.SetTextureCoordinateChannelCount(1);
        const IHair::StrandDataType type =
            mapping == TextureMapping::FlatMap ? IHair::PerVertex : hair.GetTextureCoordinateDataType(0);
        if (type != IHair::PerStrand && type != IHair::PerVertex) QV_THROW(Logic, "", "Assert failed");
        const Span<Vector3f> coordinates = hair.WriteTextureCoordinates(0, type);
        if (mapping == TextureMapping::FlatMap) {
            MapBaseStrandsFlat(hair, baseStrandCount_, static_cast<float>(std::max(Get<int>(SideCount), 1)),
                               coordinates);
        }
        writer.SetTextureCoordinates(coordinates, type);
    }

    ParallelFor(0, sideStrandCount_, [&writer](int first, int last) { SideStrandWriter(writer).Write(first, last); });

    if (hair.HasGuideDependency() && sideStrandCount_ > 0) {
        std::vector<GuideDependency> baseGuides(baseStrandCount_), sideGuides(sideStrandCount_);
        hair.GetGuideDependencies(0, baseStrandCount_, baseGuides.data());
        for (int root = 0; root < sideStrandCount_; ++root)
            if (bases[root] >= 0) sideGuides[root] = baseGuides[bases[root]];
        hair.SetGuideDependencies(baseStrandCount_, sideStrandCount_, sideGuides.data());
    }
    hair.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara
