// Pulling strands towards their clumps.

#include "Geometry/Native/PointBlend.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {

using namespace Clumping;

namespace {

constexpr std::uint16_t FlyawayStream = 1;

/// The origin of `GetFrameAt`, which is all that most points need, as `blend` places it.
template <Geometry::PointBlend blend>
Vector3f GetOriginAt(Span<const Xform3f> frames, float t) {
    // Spreads `t` evenly over the frames whatever their spacing: with 5 frames, 0.6 gives index
    // 2.4, so the result lies 0.4 of the way from frame 2 to frame 3. `frames` must not be empty
    // and `t` must not be negative.
    const float index = t * static_cast<float>(frames.size() - 1);
    const int before = static_cast<int>(index);
    // At `t` = 1 the index is that of the last frame and there is no next one to blend with. A
    // single frame ends up here for every `t`, since its index is 0.
    if (before + 1 >= frames.size()) return frames.back().translation();
    return blend(frames[before].translation(), frames[before + 1].translation(), index - static_cast<float>(before));
}

/// The frame at `t` from 0 to 1 along the frames, with its origin as `blend` places it.
template <Geometry::PointBlend blend>
Xform3f GetFrameAt(Span<const Xform3f> frames, float t) {
    Xform3f frame = InterpolateLinear(frames.data(), frames.size(), t);
    // Near an end, the frame is that end's, origin and all.
    if constexpr (Geometry::KeepsShared<blend>)
        if (frame != frames.front() && frame != frames.back()) frame.setTranslation(GetOriginAt<blend>(frames, t));
    return frame;
}

// An infinite limit leaves the vector as it is, which is how a pull without a size limit passes
// through. With a limit of zero or more, a zero vector is never normalized.
Vector3f LimitLength(const Vector3f& vector, float limit) {
    return vector.length() > limit ? vector.normalized() * limit : vector;
}

// The angle is in radians and turns X towards Y: (1, 0, 5) turned by a quarter turn becomes (0, 1,
// 5).
Vector3f RotateAboutZ(const Vector3f& vector, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {vector.x() * c - vector.y() * s, vector.x() * s + vector.y() * c, vector.z()};
}

/// Turns an offset about the Z axis of a blended frame, whose axes need not be at right angles.
Vector3f TwistInFrame(const Xform3f& frame, const Vector3f& offset, float angle) {
    // Normalizing takes the scale out of the axes, so that the twist turns the offset without
    // stretching it. The frame's origin plays no part here.
    const Vector3f x = frame.column(0).normalized(), y = frame.column(1).normalized(), z = frame.column(2).normalized();
    // Cramer's rule for the coordinates a, b, c with a * x + b * y + c * z = offset. Plain dot
    // products with the axes would only do if these were at right angles, which blending two
    // frames does not keep.
    const Vector3f local =
        Vector3f(Dot(offset, Cross(y, z)), Dot(offset, Cross(z, x)), Dot(offset, Cross(x, y))) / Dot(x, Cross(y, z));
    // Axes that lie in one plane make the divisor zero and the coordinates infinite or NaN. The
    // offset then comes back untwisted, so that no such value reaches the points.
    return local.IsFinite() ? Geometry::Matrix3f::FromColumns(x, y, z) * RotateAboutZ(local, angle) : offset;
}

float SumSquaredSegments(Span<const Vector3f> points) {
    float sum = 0;
    for (int i = 1; i < points.size(); ++i) sum += DistanceSquared(points[i], points[i - 1]);
    return sum;
}

/// Frames along a guide, oriented as if it grew from the surface at the clump's centre.
std::vector<Xform3f> GetGuideFrames(std::vector<Vector3f> points, const Xform3f& guidesToHair, const Xform3f& surface,
                                    const Vector3f& up, bool useFixedUpAxis) {
    // Brings the guide into the local space of the surface, because the frames are built there
    // against `up`. The loop at the end brings the finished frames back to the hair's space.
    // `points` is a copy, so changing it leaves the guide alone.
    const Xform3f toSurface = Inverse(surface) * guidesToHair;
    for (Vector3f& point : points) point = toSurface * point;
    std::vector<Xform3f> frames(points.size());
    GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), up, useFixedUpAxis);
    for (Xform3f& frame : frames) frame = surface * frame;
    return frames;
}

}  // namespace

/// Clumps one strand at a time, from any number of threads.
class Clumper::StrandClumper {
public:
    // The clumper and the frames are kept by reference and must outlive this object. All that
    // varies by clump is prepared here, so that ClumpStrand can be const and share its members
    // between threads.
    StrandClumper(const Clumper& clumper, const IHair& hair, const Frames& frames, const IPolygonMeshSA* mesh)
        : clumper_(clumper),
          frames_(frames),
          amount_(hair, mesh, clumper.amountMap_, clumper.amountChannel_, clumper.amountRamp_),
          twist_(hair, mesh, clumper.twistMap_, clumper.twistChannel_, clumper.twistRamp_),
          size_(clumper.clumpSizeRamp_),
          ids_(hair),
          flyawayContext_(MakeRandomContext(OperatorType::Clump, FlyawayStream, clumper.Get<int>(RandomSeed))),
          limitsSize_(clumper.Get<bool>(SetClumpSize)),
          attractsToClosest_(clumper.Get<bool>(AttractToClosestStemPoint)) {
        // Only a clump with knots of its own gets an entry, as `[]` creates one. For the others
        // Find returns null, and GetPull falls back to the operator's ramp.
        for (const auto& [clump, settings] : clumper.perClumpParameters_) {
            if (!settings.amountCurveKnots.empty()) amountCurves_[clump].SetKnots(settings.amountCurveKnots, false);
            if (!settings.twistCurveKnots.empty()) twistCurves_[clump].SetKnots(settings.twistCurveKnots, false);
        }
    }

    /// False, with the points as they were, when the strand has nothing to follow.
    bool ClumpStrand(int strand, const StrandClumpAssociation& association, Span<Vector3f> points) const {
        // These checks come before any point is written, which is what lets a false result promise
        // unchanged points. BlendClumps relies on that.
        if (!clumper_.IsClump(association.clumpIndex)) return false;
        const Span<const Xform3f> center = frames_.centers[association.clumpIndex];
        const int stem = clumper_.GetStem(association);
        // A centre has no frames when its guide could not be found. A stem needs both its frames,
        // to place points, and their inverses, to measure offsets.
        if (center.empty() || (stem != NoStem && (frames_.stems[stem].empty() || frames_.stemInverses[stem].empty())))
            return false;
        // A strand this short has no shape to clump but still counts as clumped, so Apply goes on
        // to record its clump index.
        if (points.size() < 2) return true;

        const Settings settings = GetSettings(strand, association.clumpIndex);
        // Far from the origin, points pulled to a centre or a stem in a plane keep to it.
        const Span<const Xform3f> followed = stem == NoStem ? center : Span<const Xform3f>(frames_.stems[stem]);
        // The last argument is the step in `t` from one frame to the next: 5 frames give 0.25. The
        // `max` keeps a single frame from dividing by zero. The choice is made once per strand, so
        // that all its points are blended in the same way.
        if (Geometry::MustKeepShared(followed.front().translation(), followed.back().translation(),
                                     1 / static_cast<float>(std::max(followed.size() - 1, 1)))) {
            ClumpPoints<Geometry::BlendKeepingShared>(strand, settings, center, stem, points);
        } else {
            ClumpPoints<Geometry::Blend>(strand, settings, center, stem, points);
        }
        return true;
    }

private:
    /// What holds for a whole strand. A null curve stands for the operator's ramp.
    struct Settings {
        // Both already include the strand's map value, and the flyaway settings where those apply.
        // What varies along the strand is multiplied in later by GetPull.
        float amount, twist;
        // These point into the maps of the StrandClumper, which are filled in its constructor and
        // not changed afterwards.
        const RampFunction *amountCurve, *twistCurve;
    };

    /// A place along the clump: from 0 to 1, and the point at or before it.
    struct Place {
        float t;
        // Counts along the strand when points keep their own position, but along the clump's
        // centre when they are attracted to its closest point.
        int point;
    };

    /// What acts on one point.
    struct Pull {
        // The angle is in radians, and `sizeLimit` is infinite when the clump size is not set.
        float t, amount, angle, sizeLimit;
    };

    // Looks up with `find` because `[]` would insert a missing clump, which a const map does not
    // allow and threads sharing it could not bear.
    static const RampFunction* Find(const std::map<int, CurveDiagramData>& curves, int clump) {
        const auto found = curves.find(clump);
        return found == curves.end() ? nullptr : &found->second;
    }

    Settings GetSettings(int strand, int clump) const {
        // A clump's own amount and twist replace the operator's values; they are not multiplied
        // with them.
        const PerClumpParameters* const own = clumper_.GetClumpParameters(clump);
        Settings settings{own ? own->amount : clumper_.Get<float>(Amount),
                          own ? own->twist : clumper_.Get<float>(Twist), Find(amountCurves_, clump),
                          Find(twistCurves_, clump)};
        // The draw depends on the strand's key and not on a running generator, so the same strands
        // fly away whatever order or thread they are handled in.
        if (UniformRandomGenerator::GetFloatValueFromIndex(flyawayContext_, ids_[strand]) <
            clumper_.Get<float>(FlyawayFraction)) {
            settings.amount = clumper_.Get<float>(FlyawayAmount);
            settings.twist = 0;
        }
        // The map scales flyaways too: a flyaway amount of 0.1 on a strand with map value 0.5
        // leaves 0.05.
        settings.amount *= amount_.Map(strand);
        // The condition groups as (own curve or ramp) ? map : 0. Twist without a curve or a ramp
        // is therefore zero, and GetPull then skips its evaluation.
        settings.twist *= settings.twistCurve || twist_.HasRamp() ? twist_.Map(strand) : 0;
        return settings;
    }

    /// Where along the clump a point is pulled to; `measuresFromStarts` as `FindClosestSegmentIndex` takes it.
    Place Locate(Span<const Xform3f> center, Span<const Vector3f> points, int point, bool measuresFromStarts) const {
        if (!attractsToClosest_) return {GetPointPosition(point, points.size()), point};
        float along = 0;
        const int segment = FindClosestSegmentIndex(center, points[point], &along, measuresFromStarts);
        // Segment 2 with `along` 0.5 on a centre of 5 points gives 2.5 / 4 = 0.625. The `max`
        // guards a centre of one point, which has no segments to divide by.
        return {(static_cast<float>(segment) + along) / static_cast<float>(std::max(center.size() - 1, 1)), segment};
    }

    Pull GetPull(int strand, const Settings& settings, const Place& place, int pointCount) const {
        // The clump's own curve wins over the ramp. When points go to the closest place, the ramp
        // is read at `t`, because `place.point` then counts along the centre and does not match
        // `pointCount`.
        const auto scale = [&](const StrandFactor& factor, const RampFunction* own) {
            const float ramp = own                  ? own->Evaluate(place.t)
                               : attractsToClosest_ ? factor.RampAt(place.t)
                                                    : factor.Ramp(place.point, pointCount);
            return ramp * factor.Channel(strand, place.point);
        };
        Pull pull{place.t, settings.amount * scale(amount_, settings.amountCurve), 0, INFINITY};
        // The factor `t` lets the twist build up from nothing at the root: a twist of 2 with a
        // scale of 1 turns the point at `t` = 0.5 by 1 radian.
        if (settings.twist != 0) pull.angle = settings.twist * scale(twist_, settings.twistCurve) * place.t;
        if (limitsSize_)
            pull.sizeLimit = clumper_.Get<float>(ClumpSize) *
                             (attractsToClosest_ ? size_.Evaluate(place.t) : size_(place.point, pointCount));
        return pull;
    }

    template <Geometry::PointBlend blend>
    void ClumpPoints(int strand, const Settings& settings, Span<const Xform3f> center, int stem,
                     Span<Vector3f> points) const {
        // Each point is worked out from its own old position alone and no neighbour is read, so
        // the strand can be overwritten as the loop goes.
        for (int point = 0; point < points.size(); ++point) {
            const Pull pull =
                GetPull(strand, settings, Locate(center, points, point, Geometry::KeepsShared<blend>), points.size());
            points[point] = stem == NoStem ? FollowCenter<blend>(center, points[point], pull)
                                           : FollowStem<blend>(stem, point, points[point], pull);
        }
    }

    template <Geometry::PointBlend blend>
    Vector3f FollowCenter(Span<const Xform3f> center, const Vector3f& position, const Pull& pull) const {
        const Vector3f origin = GetOriginAt<blend>(center, pull.t);
        // An amount of 0 leaves the point in place and 1 puts it on the centre. With the point at
        // 10, the origin at 4 and an amount of 0.25, it lands at 8.5.
        const Vector3f pulled = position + pull.amount * (origin - position);
        // Without a limit or a twist no frame is needed, and returning here also avoids the
        // rounding of subtracting the origin and adding it again.
        if (!limitsSize_ && pull.angle == 0) return pulled;
        const Vector3f offset = LimitLength(pulled - origin, pull.sizeLimit);
        // The frame only lends its axes to the twist, so the plain blend will do for it. The
        // position rests on `origin`, which was placed with `blend`.
        return origin + (pull.angle == 0
                             ? offset
                             : TwistInFrame(GetFrameAt<Geometry::Blend>(center, pull.t), offset, pull.angle));
    }

    /// A point in the frame of the stem's strand at `t`.
    template <Geometry::PointBlend blend>
    Vector3f GetOffsetFromStrand(int stem, const Vector3f& position, float t) const {
        if constexpr (!Geometry::KeepsShared<blend>) return GetFrameAt<blend>(frames_.stemInverses[stem], t) * position;
        // Far from the origin, the origin of an inverse frame carries the rounding of the frame's axes times the
        // coordinates, which an offset taken from the frame's own origin does not. The blend of the offsets in the
        // frames about `t` is the blended frame's offset.
        const Span<const Xform3f> inverses = frames_.stemInverses[stem];
        // Read in step with the inverses, so it needs an origin for each of them.
        const Span<const Vector3f> origins = frames_.stemOrigins[stem];
        const auto inFrame = [&](int k) { return TransformVector(inverses[k], position - origins[k]); };
        // Splits `t` into a frame and a fraction just as GetOriginAt does. The two must agree,
        // since the offset measured here is put back on an origin found there.
        const float index = t * static_cast<float>(inverses.size() - 1);
        const int before = static_cast<int>(index);
        if (before + 1 >= inverses.size()) return inFrame(inverses.size() - 1);
        return blend(inFrame(before), inFrame(before + 1), index - static_cast<float>(before));
    }

    /// The point keeps its offset from the stem's strand, shrunk, and is carried to where the stem is to go.
    template <Geometry::PointBlend blend>
    Vector3f FollowStem(int stem, int point, const Vector3f& position, const Pull& pull) const {
        // In a stem's frame, X and Y lie across the strand and Z runs along it. The circles and
        // cells work on X and Y alone, and `flat` puts the result back with Z at zero, so any
        // offset along the strand is dropped.
        const auto across = [](const Vector3f& v) { return Vector2f(v.x(), v.y()); };
        const auto flat = [](const Vector2f& v) { return Vector3f(v.x(), v.y(), 0); };

        Vector3f offset = GetOffsetFromStrand<blend>(stem, position, pull.t);
        if (clumper_.roundClumps_.empty()) {
            // The offset shrinks first and is capped afterwards: length 4 with an amount of 0.25
            // becomes 3, and a limit of 2 then cuts it to 2.
            offset = LimitLength((1 - pull.amount) * offset, pull.sizeLimit);
        } else {
            const Circularizer& round = clumper_.roundClumps_[stem];
            // Here the limit is the size that shrinks rather than a cap: a limit of 2 with an
            // amount of 0.75 gives a radius of 0.5. Without a limit, the circle's own radius takes
            // its place.
            const float radius = (1 - pull.amount) * (limitsSize_ ? pull.sizeLimit : round.GetRadius());
            offset = flat(round.GetCircularizedCoordinate(across(offset), radius));
        }
        // The cell is applied after the rounding and shrinking, so that its constraint has the
        // last word on the offset.
        if (!clumper_.volumeFillingClumps_.empty() && !clumper_.volumeFillingClumps_[stem].empty()) {
            const Span<const Circularizer> cells = clumper_.volumeFillingClumps_[stem];
            // A strand with more points than the stem has cells uses the last cell for the rest.
            // The check for an empty list above keeps that index from being -1.
            offset = flat(cells[std::min(point, cells.size() - 1)].GetConstrainedCoordinate(across(offset)));
        }

        // The twist follows the cell constraint, so a point is constrained in the untwisted cell
        // and then turned about the stem.
        const Vector3f clumped = GetFrameAt<blend>(frames_.stems[stem], pull.t) * RotateAboutZ(offset, pull.angle);
        const float blendEnd = clumper_.Get<float>(RootBlendingPosition);
        // Eases from the unclumped position at the root to the clumped one: with `blendEnd` 0.2, a
        // point at 0.05 is a quarter of the way. A `blendEnd` of 0 never divides, because no `t`
        // is below it.
        return pull.t < blendEnd ? blend(position, clumped, pull.t / blendEnd) : clumped;
    }

    const Clumper& clumper_;
    const Frames& frames_;
    StrandFactor amount_, twist_;
    SampledRamp size_;
    StrandKeys ids_;
    RandomGeneratorContext flyawayContext_;
    bool limitsSize_;
    bool attractsToClosest_;
    std::map<int, CurveDiagramData> amountCurves_, twistCurves_;
};

/// A strand drawn by several clumps takes the blend of its shapes clumped to each, by their weights: the rest of the
/// weight is its own clump's, whose shape `points` holds. One that cannot be clumped to a clump keeps its shape there.
void Clumper::BlendClumps(const StrandClumper& clumper, int strand, Span<const ClumpBlend> blends,
                          Span<const Vector3f> unclumped, std::vector<Vector3f>& scratch, Span<Vector3f> points) {
    // Weights of 0.25 and 0.25 leave 0.5 for the strand's own clump. The points are scaled by this
    // before the other shapes are added, so the weights sum to 1.
    float own = 1;
    for (const ClumpBlend& blend : blends) own -= blend.weight;
    for (Vector3f& point : points) point *= own;
    for (const ClumpBlend& blend : blends) {
        // ClumpStrand works in place, so each clump has to start again from the unclumped shape.
        // `scratch` belongs to the caller and keeps its memory from strand to strand.
        scratch.assign(unclumped.begin(), unclumped.end());
        clumper.ClumpStrand(strand, blend.association, scratch);
        for (int point = 0; point < points.size(); ++point) points[point] += blend.weight * scratch[point];
    }
}

// Reads the strand chosen for each clump from `context` and the number of stems from this object,
// so Apply validates both before calling it.
auto Clumper::ComputeFrames(const HairBaseSA& hair, const IHair* guides, const Xform3f* guidesToHair,
                            const TargetHairContext& context, const IPolygonMeshSA* mesh) const -> Frames {
    const int method = Get<int>(ClumpCreateMethod);
    const bool takesGuideShapes = guides && Get<bool>(SetGuideClumpShapes) && hair.HasGuideDependency() &&
                                  (method == FromGuides || method == FromExternalStrands);
    const Span<const int> guideIds = GetArray<int>(ClumpCenterGuideIds);

    const auto getCenterFrames = [&](int clump) -> std::vector<Xform3f> {
        const int strand = context.clumpHairIndices_[clump];
        // A clump beyond the end of the stored ids counts as having no guide: with ids for 2
        // clumps, clump 2 gets NoGuide and takes the frames of its own strand in the hair. An
        // empty list is different and leads to the strand's guide list below.
        const int storedId = clump < guideIds.size() ? guideIds[clump] : NoGuide;
        if (!takesGuideShapes || (!guideIds.empty() && storedId == NoGuide)) return GetObjectFrames(hair, strand, mesh);
        if (clump >= guides->GetStrandCount()) {
            QV_LOG_WARNING("Too many clumps, there are only {} guides", guides->GetStrandCount());
            return {};
        }
        // Without stored ids, the clump follows the first guide in the list of its centre strand.
        const int id =
            guideIds.empty() ? GuideDependency::FromList(hair.ReadGuideLists()[strand]).guideIndices[0] : storedId;
        // The id is a strand key and not an index, so the guide has to be searched for. When none
        // has the key, the clump gets no frames and its strands keep their shape.
        const int guide = FindStrandByKey(*guides, id);
        if (guide < 0) return {};

        const MeshSurfacePosition& center = clumpSurfacePositions_[clump];
        // A centre off the mesh, or no mesh at all, gives the identity, and the guide is then
        // oriented in the hair's own space.
        const bool isOnMesh = mesh && IsRootedOnMesh(center, mesh->GetTriangleCount());
        return GetGuideFrames(
            guides->GetStrandPoints(guide, IHair::Object), guidesToHair ? *guidesToHair : Xform3f::Identity(),
            isOnMesh ? hair.GetSurfaceTransformation(*mesh, center) : Xform3f::Identity(),
            hair.GetStrandTransformUpDirection(strand, mesh), hair.HasProperty(IHair::FixedUpAxisProperty));
    };

    if (mesh && takesGuideShapes) mesh->ValidateTriangleVertexNormals();
    Frames frames;
    frames.stems.resize(stemSurfacePositions_.size());
    frames.stemInverses.resize(stemSurfacePositions_.size());
    frames.stemOrigins.resize(stemSurfacePositions_.size());
    for (int clump = 0; clump < GetClumpCount(); ++clump) {
        // Adds an entry for every clump, even an empty one, so that the index in `centers` stays
        // the clump's number.
        frames.centers.push_back(getCenterFrames(clump));
        AddStemFrames(hair, clump, context, mesh, frames);
    }
    return frames;
}

void Clumper::Apply(IHair& hair, const IHair* guides, const Xform3f* guidesToHair, TargetHairContext& context,
                    const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    if (rootSurfacePositions_.empty()) return;
    // Casting to a reference throws std::bad_cast when the hair is of another kind, so nothing
    // below needs to test for it.
    const auto& base = dynamic_cast<const HairBaseSA&>(hair);
    // What the context holds is tied to the strands of one topology. The hash is stored after the
    // reset, which would otherwise wipe it and force a rebuild on each call.
    if (const std::uint64_t hash = hair.GetTopologyHash(); hash != context.topologyHash_) {
        InvalidateTargetHairRootClumpIndices();
        context = {};
        context.topologyHash_ = hash;
    }

    ValidateTargetHairRootClumpIndices(hair, context, mesh);
    if (!ValidateClumpHairIndices(hair, context, mesh)) return;
    // A view into the context, so that list must not be resized until the strands have been
    // edited.
    const Span<const StrandClumpAssociation> associations = context.targetHairClumpIndices_;
    // The lambda below indexes the associations by strand, so there must be exactly one for each.
    if (!QV_VERIFY_AS(associations.size() == hair.GetStrandCount(),
                      "int( targetHairContext.targetHairClumpIndices_.size() ) == strandCount"))
        return;
    if (!ValidateStems(base, context, mesh)) return;

    // Has to follow the validation of clump strands and stems, and to precede the round and
    // volume-filling clumps, which are built from the inverse frames.
    const Frames frames = ComputeFrames(base, guides, guidesToHair, context, mesh);
    ValidateRoundClumps(hair, context, frames.stemInverses);
    ValidateVolumeFillingClumps(frames.stemInverses);
    hair.SetCoordinateSpace(IHair::Object);

    const StrandClumper clumper(*this, hair, frames, mesh);
    const bool preserveLengths = Get<bool>(PreserveStrandLengths);
    // Empty when no channel is wanted, which later serves as the test for writing it. Strands that
    // are passed over keep 0.
    std::vector<float> clumpIds(Get<bool>(AddClumpIndexChannel) ? hair.GetStrandCount() : 0);
    // The two buffers are captured by value, so they keep their memory between strands and every
    // copy of the lambda has its own. The rest is shared by reference; a call writes only its own
    // strand's element of `clumpIds`.
    const auto clump = [&, before = std::vector<Vector3f>(), other = std::vector<Vector3f>()](
                           int strand, Span<Vector3f> points) mutable {
        const Span<const ClumpBlend> blends = context.GetBlends(strand);
        // Has to be copied before ClumpStrand overwrites the points, and only when the blending or
        // the length step will need the old shape.
        if (preserveLengths || !blends.empty()) before.assign(points.begin(), points.end());
        if (!clumper.ClumpStrand(strand, associations[strand], points)) return;
        // Comes before the length step, because blending shapes changes the segment lengths again.
        if (!blends.empty()) BlendClumps(clumper, strand, blends, before, other, points);
        if (preserveLengths && SumSquaredSegments(points) > SumSquaredSegments(before))
            GuideGeometryOptimizer::PreserveTotalLength(before, points, false);
        if (!clumpIds.empty()) clumpIds[strand] = static_cast<float>(associations[strand].clumpIndex);
    };
    EditStrands(hair, StrandGroupApplicationTester(hair, GetText(StrandGroupPattern)), IHair::Object, clump);
    if (!clumpIds.empty()) AddStrandChannel(hair, IHair::PerStrand, L"ClumpIds", clumpIds);
}

}  // namespace Quorvel::Plumara
