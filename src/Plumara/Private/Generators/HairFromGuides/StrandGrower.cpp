/*
 * Grows strands from guides: each strand's root gives a list of weighted guides, which is turned
 * into guide indices with final weights and then drives the points, the blended vertex values and
 * the values copied from the first guide. The constructor collects what is read from the guides,
 * and the generator and its guides must outlive the object, which keeps references to them.
 * Rotations are measured in a separate pass from the points the hair already holds, so the strands
 * have to be grown before it.
 */
#include "Plumara/Private/Generators/HairFromGuides/StrandGrower.h"

#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Weight sums below this are not divided by, since the quotients would be mostly rounding or not
// finite.
constexpr float Negligible = 1e-5f;

float GetWeightSum(const std::vector<GuideDependency2>& guides) {
    float sum = 0;
    for (const GuideDependency2& guide : guides) sum += guide.weight;
    return sum;
}

/// A channel of the guides and the same channel of the hair.
struct ChannelPair {
    Span<const float> source;
    Span<float> target;
};

// Channels are paired by number, so the guides and the hair must have them in the same order. An
// unwanted type gives no pairs, and the loops over them then do nothing.
std::vector<ChannelPair> PairChannels(const IHair& guides, IHair& hair, IHair::StrandDataType type, bool isWanted) {
    std::vector<ChannelPair> pairs(isWanted ? hair.GetStrandChannelCount(type) : 0);
    for (int channel = 0; channel < std::ssize(pairs); ++channel)
        pairs[channel] = {guides.ReadStrandChannel(type, channel), hair.WriteStrandChannel(type, channel)};
    return pairs;
}

template <class T>
T GetOrZero(Span<const T> values, int index) {
    // NoGuide is negative and so yields zero, as does a channel without values.
    return index >= 0 && index < values.size() ? values[index] : T();
}

/// The way from root to tip, seen along the frame's Z axis: none where it is a negligible share of the way, which
/// leaves only rounding to say where the strand leans, at any size of the strand.
Vector3f GetLean(const Xform3f& frame, Span<const Vector3f> points) {
    // The share is of squared lengths, so 1e-6 means a thousandth of the length: a strand that
    // reaches 10 units from root to tip must lean by more than 0.01.
    constexpr float SmallestShareSquared = 1e-6f;
    if (points.empty()) return {};
    const Vector3f way = points.back() - points.front();
    const Vector3f lean = GetAxisProjection(frame, way, 2);
    return lean.lengthSquared() > SmallestShareSquared * way.lengthSquared() ? lean : Vector3f();
}

/// The angle about `axis` from one lean to the other; 0 when either strand stands straight.
float GetSignedAngle(const Vector3f& from, const Vector3f& to, const Vector3f& axis) {
    if (!(from.lengthSquared() > 0 && to.lengthSquared() > 0)) return 0;
    // Rounding can take the cosine slightly past 1, where acos gives NaN, hence the clamp. The
    // cross product gives the sign: from X to Y about Z is a positive quarter turn, from Y to X a
    // negative one.
    const float angle = std::acos(std::clamp(Dot(from, to) / (from.length() * to.length()), -1.0f, 1.0f));
    return std::isnan(angle) ? 0 : Dot(axis, Cross(from, to)) >= 0 ? angle : -angle;
}

}  // namespace

HairFromGuidesGenerator::StrandGrower::StrandGrower(const HairFromGuidesGenerator& generator)
    : settings_(generator),
      guides_(*generator.guides_),
      guideCount_(guides_.GetStrandCount()),
      hasGuideIds_(guides_.HasStrandIds()),
      guideIndices_(MapStrandIds(guides_.ReadStrandIds())),
      guideLayout_(guides_.GetStrandLayout()),
      lists_(generator.roots_->ReadGuideLists()),
      guideWeights_(guides_.ReadStrandChannel(IHair::PerStrand, generator.guideWeightChannel_.index)),
      interpolator_(guides_, generator.interpolationType, generator.keepGuideSegmentLengths_) {}

// A key is a strand id when the guides have ids and a plain index otherwise. The comparison is
// between mixed signs, so a key too large for an int counts as missing instead of turning
// negative.
int HairFromGuidesGenerator::StrandGrower::FindGuide(std::uint32_t key) const {
    if (hasGuideIds_) return guideIndices_.Find(key);
    return std::cmp_less(key, guideCount_) ? static_cast<int>(key) : NoGuide;
}

// Takes the list's first entry without comparing weights, so it relies on the lists being stored
// with the heaviest guide first. The guide weight channel has no say here.
int HairFromGuidesGenerator::StrandGrower::GetFirstGuide(int root) const {
    const Span<const GuideDependency2> list = lists_[root];
    return list.empty() ? NoGuide : FindGuide(list[0].guideIndex);
}

bool HairFromGuidesGenerator::StrandGrower::ResolveGuides(int root, Guides& guides) const {
    const Span<const GuideDependency2> list = lists_[root];
    // Clamping to the list's size keeps the copy below within the list, and a negative setting
    // uses no guides.
    const int usedCount =
        settings_.UseVariableGuideDependencies() ? list.size() : std::clamp(settings_.guideCount_, 0, list.size());
    guides.assign(list.begin(), list.begin() + usedCount);
    if (guides.empty()) return true;

    // Dropping guides takes their weight away, so the rest are scaled up to a sum of 1: 0.5, 0.3
    // and 0.2 cut to two guides become 0.625 and 0.375. If next to nothing is left, the first
    // guide takes it all.
    if (usedCount < list.size()) {
        const float sum = GetWeightSum(guides);
        for (GuideDependency2& guide : guides) guide.weight = sum >= Negligible ? guide.weight / sum : 0;
        if (!(sum >= Negligible)) guides[0].weight = 1;
    }

    // A last guide beyond the end is only left out.
    if (!hasGuideIds_ && usedCount >= 2 && static_cast<int>(guides.back().guideIndex) >= guideCount_) guides.pop_back();
    // From here on guideIndex holds an index instead of a key, as the weight channel and the
    // interpolator need. A failure leaves the list partly converted, so the caller must discard
    // it.
    for (GuideDependency2& guide : guides) {
        const int index = FindGuide(guide.guideIndex);
        if (index == NoGuide) return false;
        guide.guideIndex = index;
    }
    if (settings_.guideWeightChannel_.IsSet()) ApplyWeightChannel(guides);
    return true;
}

// Scales each weight by the guide's share of the channel values, then brings the sum back to 1.
// Weights 0.5 and 0.5 with values 1 and 3 become 0.125 and 0.375, then 0.25 and 0.75. The list
// must not be empty.
void HairFromGuidesGenerator::StrandGrower::ApplyWeightChannel(Guides& guides) const {
    const auto getValue = [&](const GuideDependency2& guide) { return GetOrZero(guideWeights_, guide.guideIndex); };
    float valueSum = 0;
    for (const GuideDependency2& guide : guides) valueSum += getValue(guide);
    for (GuideDependency2& guide : guides) {
        if (valueSum >= Negligible) {
            // When the values add up to next to nothing, the first guide keeps its weight while
            // the others shrink by their values: 0.6 and 0.4 with zero values end as 1 and 0.
            guide.weight *= getValue(guide) / valueSum;
        } else if (&guide != &guides[0]) {
            guide.weight *= getValue(guide);
        }
    }

    const float sum = GetWeightSum(guides);
    if (sum < Negligible) {
        guides[0].weight = 1;
    } else {
        for (GuideDependency2& guide : guides) guide.weight /= sum;
    }
}

// Points are matched by their number from the root, and a shorter guide repeats its last value: 3
// guide values reach 5 points as 0, 1, 2, 2, 2. A guide without values is skipped, as it has no
// last one.
void HairFromGuidesGenerator::StrandGrower::BlendVertexValues(const Guides& guides, Span<const float> guideValues,
                                                              Span<float> values) const {
    std::ranges::fill(values, 0.0f);
    for (const auto& [guide, weight] : guides) {
        const Span<const float> source = guideLayout_.Slice(guideValues, guide);
        if (source.empty()) continue;
        for (int point = 0; point < values.size(); ++point)
            values[point] += weight * source[std::min(point, source.size() - 1)];
    }
}

void HairFromGuidesGenerator::StrandGrower::Grow(IHair& hair, Span<const int> sourceRoots) const {
    QV_PROFILE_FUNCTION();
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    const auto strandChannels =
        PairChannels(guides_, hair, IHair::PerStrand, settings_.Get<bool>(GeneratePerStrandData));
    const auto vertexChannels =
        PairChannels(guides_, hair, IHair::PerVertex, settings_.Get<bool>(GeneratePerVertexData));
    const Span<const int> guideGroups = guides_.ReadStrandGroups();
    const Span<int> groups = hair.WriteStrandGroups();
    const StrandLayout layout = hair.GetStrandLayout();

    // The captured list is scratch memory reused from strand to strand; ResolveGuides overwrites
    // it each time.
    EditStrands(hair, StrandGroupApplicationTester(hair), IHair::Strand,
                [&, guides = Guides()](int strand, Span<Vector3f> points) mutable {
                    if (!ResolveGuides(sourceRoots[strand], guides)) {
                        QV_LOG_ERROR("Cannot generate strand {} because it has a non-existing guide dependency",
                                     strand);
                        // With no guides left the strand still passes through the steps below,
                        // which set its points, its wanted channel values and its group to zero
                        // instead of leaving old contents.
                        guides.clear();
                    }
                    interpolator_.GenerateStrand(guides, frames.empty() ? Xform3f::Identity() : frames[strand], points);
                    for (const auto& [source, target] : vertexChannels)
                        BlendVertexValues(guides, source, layout.Slice(target, strand));

                    // What cannot be blended comes from the guide that weighs most.
                    const int firstGuide = guides.empty() ? NoGuide : static_cast<int>(guides[0].guideIndex);
                    for (const auto& [source, target] : strandChannels) target[strand] = GetOrZero(source, firstGuide);
                    if (!groups.empty()) groups[strand] = GetOrZero(guideGroups, firstGuide);
                });
}

void HairFromGuidesGenerator::StrandGrower::SetRelativeRotations(IHair& hair, Span<const int> sourceRoots) const {
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    Core::Array<float> rotations(sourceRoots.size());
    // Points are read in object space, as the guide's are, so that the two leans can be compared.
    // Each is measured across its own frame's Z axis, and the sign is taken about the strand's.
    ReadStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<const Vector3f> points) {
        const int guide = GetFirstGuide(sourceRoots[strand]);
        if (guide == NoGuide) return;
        const Xform3f frame = frames.empty() ? Xform3f::Identity() : frames[strand];
        const Vector3f guideLean = GetLean(interpolator_.GetFrame(guide), interpolator_.GetPointsInObjectSpace(guide));
        rotations[strand] = GetSignedAngle(guideLean, GetLean(frame, points), frame.column(2));
    });
    hair.SetUseStrandRotations(true);
    hair.SetStrandRotations(0, sourceRoots.size(), rotations.data());
    dynamic_cast<HairBaseSA&>(hair).InvalidateSurfaceTransforms();
}

}  // namespace Quorvel::Plumara
