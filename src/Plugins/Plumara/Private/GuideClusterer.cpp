/*
 * Gathers each strand of a hair around its first guide by moving the strand's points in strand
 * space. Apply works in a fixed order: it checks the input, prepares maps and vertex colours,
 * brings the transforms up to date, and only then lets ReadPass collect the guide data into a
 * Pass. The loop over the strands reads that Pass and changes only the points it is given.
 * ClusterStrand pairs each hair point with a place on the guide, pulls it there or into a wisp,
 * and twists it last.
 */
#include "Plugins/Plumara/Private/GuideClusterer.h"

#include <cmath>

#include "Core/OperatorDefinition.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/Plumara/Private/GuidePointValues.h"
#include "Plugins/Plumara/Private/IGuides.h"
#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plugins::Plumara {

using Quorvel::Plumara::HairBaseSA;
using Quorvel::Plumara::OperatorType;
using Quorvel::Plumara::StrandLayout;

/// What the loop reads, all prepared before it.
struct GuideClusterer::Pass {
    /// All guide vertices in strand space, and the guides' vertex frames when there is twist.
    std::vector<Vector3f> guidePoints;
    Span<const Xform3f> guideFrames;
    StrandLayout guideLayout;
    Span<const Xform3f> hairToObject, guideToObject;
    /// The index of each strand's first guide, or -1.
    std::vector<int> strandGuides;
    GuidePointValues clusterValues, twistValues, wispValues;
};

namespace {

/// A twist smaller than this either way samples no twist map.
constexpr float SmallestMappedTwist = 0.001f;
/// Any larger twist turns the strands about the guides' vertex frames, which must then be up to date.
constexpr float SmallestTwist = 0.00001f;

/// The first guide of every strand as an index among the guides; -1 for none.
std::vector<int> GetFirstGuideIndices(const IHair& hair, const IHair& guides) {
    const int strandCount = hair.GetStrandCount();
    std::vector<GuideDependency> records(strandCount);
    std::vector<int> indices(strandCount, -1);
    // When the dependencies cannot be read, every index stays -1 and the loop in Apply leaves all
    // strands as they are.
    if (!hair.GetGuideDependencies(0, strandCount, records.data())) return indices;
    std::vector<StrandId> references(strandCount);
    for (int strand = 0; strand < strandCount; ++strand)
        references[strand] = static_cast<StrandId>(records[strand].guideIndices[0]);
    // A dependency holds strand ids when the guides have ids and plain indices when they do not,
    // so only the first case needs the lookup.
    if (guides.HasStrandIds()) {
        guides.GetStrandIndices(references.data(), strandCount, indices.data());
    } else {
        for (int strand = 0; strand < strandCount; ++strand) indices[strand] = records[strand].guideIndices[0];
    }
    const int guideCount = guides.GetStrandCount();
    // ClusterStrand uses the index on the guide layout without a test, so anything outside the
    // guides must become -1 here. With 3 guides, 0 to 2 pass and 3 turns into -1.
    for (int& index : indices)
        if (index < 0 || index >= guideCount) index = -1;
    return indices;
}

Xform3f GetTransformOrIdentity(Span<const Xform3f> transforms, int strand) {
    return strand < transforms.size() ? transforms[strand] : Xform3f::Identity();
}

/// Where along its guide a hair point at `t` lies: the guide point k, and its position blended towards k + 1.
struct GuideSample {
    int k;
    Vector3f point;
};

GuideSample SampleGuide(Span<const Vector3f> guide, float t) {
    const int last = guide.size() - 1;
    const float u = t * float(last);
    const int k = std::clamp(int(std::floor(u)), 0, last);
    if (k == last) return {k, guide[last]};
    const float weight = u - float(k);
    return {k, guide[k] * (1 - weight) + guide[k + 1] * weight};
}

/// The rotation by `angle` about the local Z axis.
Xform3f RotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Xform3f::FromColumns(Vector3f(c, s, 0), Vector3f(-s, c, 0), Vector3f(0, 0, 1), Vector3f());
}

/// A point in strand space moved by `amount` towards its place in a wisp: `wisp` times `wispDistance` off the guide's
/// point, on its side of the guide. A NaN amount moves it all the way.
Vector3f MoveIntoWisp(const Vector3f& point, const Vector3f& objectPoint, const Vector3f& objectGuide,
                      const Xform3f& objectToStrand, float wisp, float wispDistance, float amount) {
    const Vector3f offset = wisp * Quorvel::Plumara::GetDirectionOrXAxis(objectPoint - objectGuide);
    // std::clamp hands a NaN through, so it has to be caught first, or the whole point would
    // become NaN.
    const float weight = std::isnan(amount) ? 1 : std::clamp(amount, 0.0f, 1.0f);
    const Vector3f target = objectToStrand * (objectGuide + wispDistance * offset);
    return weight * target + (1 - weight) * point;
}

/// A point in strand space turned by `angle` about the Z axis of the guide's vertex frame `frame`.
Vector3f TurnAboutGuide(const Vector3f& point, const Xform3f& strandToGuide, const Xform3f& frame,
                        const Xform3f& guideToStrand, float angle) {
    // Applied from right to left. The two outer transforms must be inverses of each other, as A
    // and B are in ClusterStrand, or even a zero angle would move the point.
    return guideToStrand * (frame * (RotationZ(angle) * (Inverse(frame) * (strandToGuide * point))));
}

}  // namespace

const Core::OperatorDefinition& GuideClusterer::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built once, on the first call. The order of the list sets the parameter indices, and
    // StrandGroupParameterIndex relies on the strand group standing last, at 7.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::GuideCluster,
        {{ClusterAmountParameterName, Type::Float, DefaultClusterAmountValue, Units::Fraction},
         {TwistAmountParameterName, Type::Float, DefaultTwistAmountValue, Units::Fraction},
         {WispAmountParameterName, Type::Float, DefaultWispAmountValue, Units::Fraction},
         {WispOffsetParameterName, Type::Float, DefaultWispOffsetValue, Units::Distance},
         {IsUsingWispsParameterName, Type::Bool, DefaultIsUsingWispsValue},
         {ClusterCurveParameterName, Type::FloatArray},
         {TwistCurveParameterName, Type::FloatArray},
         {Quorvel::Plumara::Constants::StrandGroupParameterName, Type::Int, 0}});
    return definition;
}

void GuideClusterer::SetValue(int index, int value) {
    if (index == StrandGroupParameterIndex) strandGroup_ = value;
}

// The coordinates come first because the maps are set up from them. isTwistActive_ is decided here
// alone, so ReadPass and ClusterStrand agree on whether there are frames to use.
void GuideClusterer::PrepareMaps() {
    textureCoordinates_ = hair_->GetStrandTextureCoordinates(0);
    if (isUsingWisps_) wispMap_.Initialize(textureCoordinates_);
    isTwistActive_ = twistAmount_ > SmallestMappedTwist || twistAmount_ < -SmallestMappedTwist;
    if (isTwistActive_) twistMap_.Initialize(textureCoordinates_);
    clusterMap_.Initialize(textureCoordinates_);
}

void GuideClusterer::CleanupMaps() {
    wispMap_.Cleanup();
    twistMap_.Cleanup();
    clusterMap_.Cleanup();
}

bool GuideClusterer::Apply(const IPolygonMeshSA* distributionMesh) {
    QV_PROFILE_FUNCTION();
    if (!QV_VERIFY(hair_ != nullptr)) return false;
    if (!hair_->HasGuideDependency()) {
        QV_LOG_WARNING(
            "Cannot apply guide clustering without guide dependency info. Make sure you apply this operator to hair, "
            "not guides.");
        return false;
    }
    // An empty hair counts as done before the guides are looked at, so it succeeds even with a
    // null guideHair_.
    if (hair_->GetStrandCount() == 0) return true;
    if (!QV_VERIFY(guideHair_ != nullptr)) return false;

    PrepareMaps();
    if (const auto* legacy = dynamic_cast<const IHair__deprecated*>(guideHair_)) {
        // The colours come from the guides' own mesh, not from the argument, and are prepared
        // before ReadPass evaluates the channels.
        for (const StrandChannel* channel : {&clusterChannel_, &twistChannel_, &wispChannel_})
            PrepareVertexColors(*channel, legacy->GetDistributionMesh());
    }
    const auto& guideBase = dynamic_cast<const HairBaseSA&>(*guideHair_);
    // SmallestTwist lies below SmallestMappedTwist, so whenever isTwistActive_ makes ReadPass
    // fetch the frames, they have been validated here.
    if (std::abs(twistAmount_) > SmallestTwist) guideBase.ValidateVertexToObjectTransformsSA(distributionMesh);

    const int strandCount = hair_->GetStrandCount();
    random_.Initialize(MakeRandomContext(OperatorType::GuideCluster, 0, strandCount), strandCount, 2);
    guideHair_->ValidateStrandToObjectTransforms(distributionMesh, true);
    hair_->ValidateStrandToObjectTransforms(distributionMesh, true);
    tester_.Set(*hair_);
    tester_.SetAllowedGroupIndex(strandGroup_);

    const Pass pass = ReadPass();
    EditStrands(*hair_, tester_, IHair::Strand, [&](int strand, Span<Vector3f> points) {
        const int guide = pass.strandGuides[strand];
        if (guide >= 0) ClusterStrand(pass, strand, guide, points);
    });
    CleanupMaps();
    return true;
}

GuideClusterer::Pass GuideClusterer::ReadPass() const {
    // Null for a hair that is no IGuides; the channel values then stay empty and scale nothing.
    const auto* guides = dynamic_cast<const IGuides*>(guideHair_);
    const auto& guideBase = dynamic_cast<const HairBaseSA&>(*guideHair_);
    Pass pass;
    pass.guidePoints.resize(guideHair_->GetVertexCount());
    guideHair_->GetVertices(0, int(pass.guidePoints.size()), pass.guidePoints.data(), IHair::Strand);
    if (isTwistActive_) pass.guideFrames = guideBase.ReadVertexToObjectTransforms();
    pass.guideLayout = guideHair_->GetStrandLayout();
    pass.hairToObject = hair_->ReadStrandToObjectTransforms();
    pass.guideToObject = guideHair_->ReadStrandToObjectTransforms();
    pass.strandGuides = GetFirstGuideIndices(*hair_, *guideHair_);
    pass.clusterValues = GuidePointValues(clusterChannel_, guides, *guideHair_);
    pass.twistValues = GuidePointValues(isTwistActive_ ? twistChannel_ : StrandChannel(), guides, *guideHair_);
    pass.wispValues = GuidePointValues(isUsingWisps_ ? wispChannel_ : StrandChannel(), guides, *guideHair_);
    return pass;
}

void GuideClusterer::ClusterStrand(const Pass& pass, int strand, int guideIndex, Span<Vector3f> points) const {
    const Quorvel::Plumara::StrandTopology topology = pass.guideLayout[guideIndex];
    const Span<const Vector3f> guide = Quorvel::Plumara::SliceOrEmpty(Span<const Vector3f>(pass.guidePoints), topology);
    // A strand of one point has no direction along it, and a guide without points has nowhere to pull it.
    if (points.size() < 2 || guide.empty()) return;
    Span<const Xform3f> frames;
    if (isTwistActive_) {
        // Frames and points are cut out by the same topology, so sample.k fits both. Without
        // frames the strand is left as it is, not even pulled, because the twist below indexes
        // them.
        frames = Quorvel::Plumara::SliceOrEmpty(pass.guideFrames, topology);
        if (frames.empty()) return;
    }

    const Xform3f H = GetTransformOrIdentity(pass.hairToObject, strand), inverseH = Inverse(H);
    const Xform3f G = GetTransformOrIdentity(pass.guideToObject, guideIndex);
    // A leads from the guide's strand space to the hair strand's, and B leads back.
    const Xform3f A = inverseH * G, B = Inverse(G) * H;

    float wispScale = wispAmount_;
    if (isUsingWisps_ && wispMap_.HasValues()) wispScale *= wispMap_.GetValue(strand, 0, 1);
    // One number serves the whole strand, so all its points share a distance and a starting angle.
    // With r = 0.25, a wispOffset_ of 0.1 gives a distance of 0.075, and a twistAmount_ of 2 gives
    // a phase of 0.5.
    const float r = random_.GetNumber(strand, 1, true);
    const float step = 1.0f / float(points.size() - 1);
    const float wispDistance = (1 - r) * wispOffset_;
    const float phase = twistAmount_ * r;

    for (int i = 0; i < points.size(); ++i) {
        Vector3f& point = points[i];
        const float t = float(i) * step;
        const GuideSample sample = SampleGuide(guide, t);
        const Vector3f objectGuide = G * sample.point;
        const Vector3f objectPoint = H * point;

        // The factors multiply: a map value of 0.5, a cluster amount of 1, a curve value of 0.2
        // and a channel value of 0.5 give 0.5 * 0.8 * 0.5 = 0.2, a fifth of the way to the guide.
        float amount = clusterMap_.GetValue(strand, t, 1) * clusterAmount_;
        if (clusterCurve_) amount *= 1 - clusterCurve_->Evaluate(t);
        pass.clusterValues.Scale(guideIndex, sample.k, amount);

        if (isUsingWisps_) {
            float w = wispScale;
            pass.wispValues.Scale(guideIndex, sample.k, w);
            point = MoveIntoWisp(point, objectPoint, objectGuide, inverseH, w, wispDistance, amount);
        } else {
            // The difference of two points is a direction, so the translation of inverseH must not
            // enter. Unlike in MoveIntoWisp the amount is not clamped: 1 lands on the guide and
            // more goes past it.
            point += amount * TransformVector(inverseH, objectGuide - objectPoint);
        }

        if (isTwistActive_) {
            float twist = twistAmount_;
            if (twistMap_.HasValues()) twist *= twistMap_.GetValue(strand, t, 1);
            const float c = twistCurve_ ? twistCurve_->Evaluate(t) : 0;
            float rate = twistAmount_ * twist * (1 - c);
            pass.twistValues.Scale(guideIndex, sample.k, rate);
            // At t = 0 only the phase is left, and the rate adds to it towards the tip. The phase
            // itself is not scaled by map, curve or channel.
            point = TurnAboutGuide(point, B, frames[sample.k], A, t * rate + phase);
        }
    }
}

}  // namespace Quorvel::Plugins::Plumara
