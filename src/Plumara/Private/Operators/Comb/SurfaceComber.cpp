// Combing strands along the field of the sinks.

#include "Plumara/Private/Operators/Comb/SurfaceComber.h"

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Pi;

/// The angle about the root's axis of a vector in strand space.
float GetLongitude(const Vector3f& vector) {
    return GetSphericalCoordinateFromCartesian(vector).x();
}

/// The angle from the root's axis.
float GetLatitude(const Vector3f& vector) {
    // A segment of no length has no angle of its own and counts as lying across the axis.
    return vector == Vector3f() ? Pi / 2 : std::atan2(Vector2f(vector.x(), vector.y()).length(), vector.z());
}

/// A value from 0 to 1 as a full turn.
float ToAngle(float value) {
    // The middle of the range means no turn: 0 gives -pi, 0.5 gives 0 and 0.75 gives pi / 2.
    return (2 * value - 1) * Pi;
}

Vector3f Flatten(const Vector3f& vector, const Vector3f& normal) {
    // This is the part of the vector across the normal, times the normal's squared length. The
    // normal need not be of unit length, but whoever compares lengths must allow for that factor.
    return Cross(normal, Cross(vector, normal));
}

/// A strand that leans from the surface's normal by less than this share of its length stands straight out: the way
/// of so small a lean is the rounding of its points and of the normal, another one at each size of the mesh.
constexpr float StraightOutLean = 1e-4f;

}  // namespace

/// Combs one strand at a time, from any number of threads.
class SurfaceComber::StrandComber {
public:
    // Everything that strands share is prepared here, once, so that Comb can stay const and run on
    // many threads. The comber's field must be computed, and the hair's frames validated and its
    // points in strand space, before this is built. The spans and references do not own what they
    // read, so the comber, hair and mesh must outlive this object.
    explicit StrandComber(const SurfaceComber& comber)
        : comber_(comber),
          hair_(dynamic_cast<const HairBaseSA&>(*comber.hair_)),
          mesh_(*comber.mesh_),
          roots_(hair_.ReadSurfaceDependencies()),
          frames_(hair_.ReadStrandToObjectTransforms()),
          keys_(hair_),
          directions_(comber.field_.GetObjectSpaceDirections(mesh_)),
          slope_(hair_, &mesh_, comber.slopeMap_, comber.slopeChannel_, comber.slopeDiagram_),
          chaos_(hair_, &mesh_, comber.chaosMap_, comber.chaosChannel_),
          orientMap_(comber.orientMap_),
          isRelative_(comber.Get<OrientationType>(SinkOrientationType) == OrientationType::Relative) {
        orientMap_.Initialize(hair_);
        comber.orientChannel_.PrepareVertexColors(mesh_);
        // Only sinks with a ramp of their own get an entry; a sink that is not found here uses the
        // comber's ramp.
        for (const auto& [sink, ramp] : comber.perSinkSlopeDiagrams_)
            if (ramp) ownSlopes_.emplace(static_cast<int>(sink), SampledRamp(ramp));
    }

    void Comb(int strand, Span<Vector3f> points, UniformRandomGenerator& random) const {
        const MeshSurfacePosition& root = roots_[strand];
        // A strand of one point has no direction to comb.
        if (!IsRootedOnMesh(root, mesh_.GetTriangleCount()) || points.size() < 2) return;

        // The strand's key picks the random number, so the result does not depend on the order in
        // which threads take strands.
        random.RestartWithIndex(keys_[strand]);
        // A negative chaos counts as none.
        const float chaos =
            std::max(comber_.Get<float>(Chaos), 0.0f) * random.GetNextSignedFloatValue() * Pi * chaos_(strand);
        // From root to tip. It has to be taken before Bend, which overwrites the points.
        const Vector3f lean = (points.back() - points.front()).normalized();
        const Geometry::Vector3i corners = mesh_.GetTriangleVertexIndices(root.faceIndex);
        Bend(strand, points, FindLongitude(strand, corners, lean, chaos),
             GetSinkShares(corners, root.barycentricCoordinate));
    }

private:
    /// One of the two sinks of one of the corners of a root's triangle.
    struct SinkShare {
        float weight;
        float length;
        /// Null for a sink that takes the comber's ramp.
        const SampledRamp* slope;
    };
    // Taken from the field's own array, so that the shares grow with it if a vertex is ever given
    // more sinks.
    static constexpr int SinksPerCorner = std::tuple_size_v<decltype(SinkField::Influence::sinks)>;
    using SinkShares = std::array<SinkShare, 3 * SinksPerCorner>;

    // Spreads the root over the sinks of its three corners, two shares for each corner. The same
    // sink may turn up at several corners; its shares are not merged, as the sums over them come
    // out the same.
    SinkShares GetSinkShares(const Geometry::Vector3i& corners, const Vector3f& weights) const {
        SinkShares shares;
        for (int i = 0; i < std::ssize(shares); ++i) {
            const int corner = i / SinksPerCorner, nearness = i % SinksPerCorner;
            const SinkField::Influence& influence = comber_.field_.influences[corners[corner]];
            const int sink = influence.sinks[nearness];
            const auto own = ownSlopes_.find(sink);
            // The blend is the second sink's share.
            const float share = nearness == 1 ? influence.blend : 1 - influence.blend;
            // With a corner weight of 0.3 and a blend of 0.25, the corner's nearest sink gets
            // 0.225 and its second 0.075. The slope points into `ownSlopes_`, which does not
            // change after construction.
            shares[i] = {weights[corner] * share, comber_.GetSinkLength(sink),
                         own == ownSlopes_.end() ? nullptr : &own->second};
        }
        return shares;
    }

    /// The way that the strand is to lie. `lean` is the way that it does now, in strand space.
    float FindLongitude(int strand, const Geometry::Vector3i& corners, const Vector3f& lean, float chaos) const {
        const MeshSurfacePosition& root = roots_[strand];
        // The field and the mesh normal are in object space while the strand's points are in
        // strand space, so both are brought over before any angle is taken. Without frames the two
        // spaces are taken to be the same.
        const Xform3f toStrand = frames_.empty() ? Xform3f::Identity() : Inverse(frames_[strand]);
        // A strand that stands straight out has no way of its own along the surface, and takes its frame's X axis.
        const auto alongSurface = [&](const Vector3f& vector) {
            const Vector3f normal = TransformVector(toStrand, mesh_.GetTriangleNormalDirection(root.faceIndex));
            const Vector3f flat = Flatten(vector, normal);
            // The squared length of the normal cancels the factor that Flatten leaves in, so the
            // limit is a share of the vector's length alone. A zero vector fails the strict
            // comparison too and gives 0.
            return flat.length() > StraightOutLean * vector.length() * normal.lengthSquared() ? GetLongitude(flat) : 0;
        };
        const Vector3f field[] = {directions_[corners[0]], directions_[corners[1]], directions_[corners[2]]};
        // The starting longitude comes from the field, or from the strand's present lean when the
        // direction is not to be combed. An orientation map or channel may then change or replace
        // it.
        float longitude = chaos + (comber_.Get<bool>(ApplyToDirection)
                                       ? GetLongitude(TransformVector(toStrand, root.Interpolate(field)))
                                       : alongSurface(lean));

        const auto orient = [&](const Vector3f& vector, float value) {
            // In relative mode the value turns the strand from where it would lie: a value of 0.75
            // on a longitude of 0.2 gives pi / 2 + 0.2. In absolute mode only the chaos is added.
            if (!comber_.Get<bool>(UseVectorOrientationMap)) return ToAngle(value) + (isRelative_ ? longitude : chaos);
            const Vector3f direction = TransformVector(toStrand, vector.normalized());
            // A vector replaces the longitude found so far, chaos included. In relative mode it is
            // averaged with the strand's lean rather than added as an angle.
            return alongSurface(isRelative_ ? (direction + lean).normalized() : direction);
        };
        if (orientMap_.HasMap()) longitude = orient(orientMap_.GetValue3(strand, 0), orientMap_.GetValue(strand, 0, 1));
        // Runs after the map, and `orient` sees the longitude as the map left it. A relative value
        // therefore adds to the map's turn, while an absolute one replaces it.
        if (const auto [type, index] = comber_.orientChannel_; comber_.orientChannel_.IsSet())
            longitude = orient(hair_.GetPointData3(type, index, strand, 0, &mesh_),
                               hair_.GetPointData(type, index, strand, 0, &mesh_));
        return longitude;
    }

    // Mixes the ramps by the weight of their sinks, then scales the result by the map and the
    // channel. A share of 0.25 with its own ramp at 0.8 and shares of 0.75 on a common ramp at 0.4
    // give 0.5, which a map value of 0.5 halves to 0.25.
    float GetSlope(int strand, int point, int pointCount, const SinkShares& shares) const {
        const float shared = slope_.Ramp(point, pointCount);
        float slope = 0;
        for (const SinkShare& share : shares)
            slope += share.weight * (share.slope ? (*share.slope)(point, pointCount) : shared);
        return slope * slope_.Map(strand, GetPointPosition(point, pointCount)) * slope_.Channel(strand, point);
    }

    /// Rebuilds the strand from its root, each segment at the longitude and tilted towards the surface by its slope.
    void Bend(int strand, Span<Vector3f> points, float longitude, const SinkShares& shares) const {
        const bool appliesToShape = comber_.Get<bool>(ApplyToShape);
        const bool turnsWithMap = orientMap_.HasMap() && comber_.Get<bool>(AffectWholeStrand);
        const float leastBend = comber_.Get<float>(MinimumBendValue) * Pi;
        const float bendRange = comber_.Get<float>(MaximumBendValue) * Pi - leastBend;
        float stretch = 0;
        // With root weights that add up to 1, this is the weighted mean of the sinks' lengths, or
        // 1 when the shape is left alone.
        for (const SinkShare& share : shares) stretch += share.weight * (appliesToShape ? share.length : 1);

        Vector2f heading(std::cos(longitude), std::sin(longitude));
        Vector3f segmentStart = points[0];
        for (int point = 1; point < points.size(); ++point) {
            // The segment is measured between the points as they were. `segmentStart` keeps the
            // old position of the previous point, which has already been overwritten in `points`.
            const Vector3f segment = points[point] - std::exchange(segmentStart, points[point]);
            const float slope = appliesToShape ? GetSlope(strand, point, points.size(), shares) : 0;
            // A slope of 1 gives the maximum bend whatever the segment's own angle. With bends of
            // 0 and 0.5, a slope of 0.5 tilts an upright segment by pi / 4. A NaN in the points or
            // the slope ends up here, and throws before it reaches a point.
            const float latitude = Geometry::Lerp(GetLatitude(segment), bendRange, slope) + leastBend;
            if (std::isnan(latitude))
                QV_THROW(Logic, "segmentSphericalCoordinates.y() == segmentSphericalCoordinates.y()",
                         "longitudeMultiplier: {}", slope);
            // The map is read again at each point and its angle replaces the strand's longitude,
            // so that the heading can change along the strand.
            if (turnsWithMap) {
                const float angle = ToAngle(orientMap_.GetValue(strand, GetPointPosition(point, points.size()), 1));
                heading = {std::cos(angle), std::sin(angle)};
            }
            const Vector2f across = heading * std::sin(latitude);
            // Building on the new previous point keeps the strand joined, and the root, which is
            // never written, stays in place. Each segment keeps its length apart from the stretch.
            points[point] =
                points[point - 1] + Vector3f(across.x(), across.y(), std::cos(latitude)) * (segment.length() * stretch);
        }
    }

    const SurfaceComber& comber_;
    const HairBaseSA& hair_;
    const IPolygonMeshSA& mesh_;
    Span<const MeshSurfacePosition> roots_;
    Span<const Xform3f> frames_;
    StrandKeys keys_;
    std::vector<Vector3f> directions_;
    StrandFactor slope_, chaos_;
    TextureMapParameter orientMap_;
    bool isRelative_;
    std::map<int, SampledRamp> ownSlopes_;
};

const Core::OperatorDefinition& SurfaceComber::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::SurfaceComb,
        {{AffectWholeStrandParameterName, Type::Bool, false},
         {ChaosParameterName, Type::Float, DefaultChaosValue},
         {Constants::RandomSeedParameterName, Type::Int, 1},
         {SlopeCurveParameterName, Type::FloatArray},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {ApplyToShapeParameterName, Type::Bool, true},
         {ApplyToDirectionParameterName, Type::Bool, true},
         {SinkOrientationTypeParameterName, static_cast<int>(OrientationType::Relative), {L"Absolute", L"Relative"}},
         {IntegerSinkDataParameterName, Type::IntArray},
         {Vector3SinkDataParameterName, Type::Vector3Array},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {MinimumBendValueParameterName, Type::Float, MinimumBendValueDefaultValue},
         {MaximumBendValueParameterName, Type::Float, MaximumBendValueDefaultValue},
         {UseVectorOrientationMapParameterName, Type::Bool, false}});
    return definition;
}

void SurfaceComber::Apply(bool& changed) {
    QV_PROFILE_FUNCTION();
    if (!mesh_ || !hair_ || !hair_->HasSurfaceDependency()) return;
    ValidateInternalArrays();
    hair_->ValidateStrandToObjectTransforms(mesh_, true);

    if (!sinkCurves_.empty() && curvedSinks_.IsEmpty()) SampleSinkCurves();
    // The field is kept between calls while the mirrored sinks are valid and its arrays fit the
    // mesh. It has to be ready before StrandComber is built, which reads its directions at once.
    changed = !areMirroredSinksValid_ || !field_.Fits(*mesh_);
    if (changed) ComputeField();

    hair_->SetCoordinateSpace(IHair::Strand);
    const StrandComber comber(*this);
    UniformRandomGenerator random(MakeRandomContext(OperatorType::SurfaceComb, 0, Get<int>(RandomSeed)));
    // The lambda keeps its own copy of the generator, as Comb restarts it for each strand, and
    // shares the comber, which is only read.
    EditStrands(*hair_, StrandGroupApplicationTester(*hair_, GetText(StrandGroupPattern)), IHair::Strand,
                [&comber, random](int strand, Span<Vector3f> points) mutable { comber.Comb(strand, points, random); });
}

}  // namespace Quorvel::Plumara
