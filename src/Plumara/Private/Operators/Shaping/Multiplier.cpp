/*
 * Replaces each strand of a hair by some number of copies, none included, and places the copies
 * around the strand's course. `PlanTufts` decides the counts, which `Apply` flattens into one list
 * of source strands; the output is filled by that list, then labelled, then shaped. Output strands
 * therefore stand tuft after tuft, and each later step finds them by `firstCopy` and `copyCount`.
 * Random draws restart from each strand's key, so that planning the same input again, even for
 * another number of copies, chooses the same strands. `Apply` clears `absentAfter`, and naming the
 * copies may set it again.
 */
#include "Plumara/Private/Operators/Shaping/Multiplier.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/GatherStrands.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Plumara/Private/Strands/InternalHairGrounder.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Both uses restart from the same strand key, so they need streams of their own: otherwise a
// copy's shape would hang on the number that chose its strand.
enum RandomStream { ChoiceStream, ShapeStream };

// A hair without texture coordinates has nowhere to look a map up, so an empty one takes its
// place; the channel and the curve still count.
StrandFactor MakeFactor(const IHair& hair, const IPolygonMeshSA* mesh, const TextureMapWithPerStrandValues& map,
                        StrandChannel channel, const RampFunction* curve = nullptr) {
    return {hair, mesh, hair.GetTextureCoordinateChannelCount() > 0 ? map : TextureMapParameter(), channel, curve};
}

/// An offset made ready for a loop over strands.
class BoundOffset {
public:
    BoundOffset(const Multiplier::Offset& offset, const IHair& hair, const IPolygonMeshSA* mesh)
        : offset_(offset), factor_(MakeFactor(hair, mesh, offset.map, offset.channel, offset.curve)) {}

    // With a root of 1 and a tip of 3, a point at position 0.5 starts from 2; a map value of 0.5
    // halves that to 1, before the ramp and the channel scale it.
    float operator()(int strand, int point, int pointCount) const {
        return Geometry::Lerp(offset_.root, offset_.tip, GetPointPosition(point, pointCount)) * factor_.Map(strand) *
               factor_.Ramp(point, pointCount) * factor_.Channel(strand, point);
    }

private:
    // Borrowed, so the `Multiplier` that holds the offset has to outlive this object.
    const Multiplier::Offset& offset_;
    StrandFactor factor_;
};

}  // namespace

/// What becomes of one input strand.
struct Multiplier::Tuft {
    // The index in the output of the first copy; the others follow it directly. A tuft without
    // copies has the index of whatever comes next, which may be one past the end, so check
    // `copyCount` before using it.
    int firstCopy = 0;
    int copyCount = 1;
    // Tells a strand that was chosen and got one copy from one that was not chosen: the first is
    // shaped, the second keeps its points.
    bool isMultiplied = false;
};

/// Places the points of copies around their strand.
class Multiplier::CopyShaper {
public:
    /// The random numbers of one copy.
    struct Draw {
        // Halving makes the offset a width about the strand and not a distance to either side: a
        // draw of -0.8 is kept as -0.4, which a spread of 2 turns into -0.8.
        explicit Draw(UniformRandomGenerator& random)
            : spread(random.GetNextSignedFloatValue() / 2),
              fluff(random.GetNextSignedFloatValue() / 2),
              twistSense(random.GetNextBoolValue() ? -1 : 1) {}

        // Members are initialised in this order, whatever the constructor lists, so reordering
        // them would hand the random numbers to other uses and change every groom.
        float spread, fluff, twistSense;
    };

    // The twist is counted in half turns: 1 becomes an angle of pi at the tip, where the curve is
    // 1.
    CopyShaper(const Multiplier& multiplier, const IHair& hair, const IPolygonMeshSA* mesh)
        : spread_(multiplier.spread, hair, mesh),
          fluff_(multiplier.fluff, hair, mesh),
          shift_(multiplier.shift, hair, mesh),
          twist_(multiplier.twist * Geometry::Pi),
          twistCurve_(multiplier.twistCurve) {}

    // Only the size of `points` is read; their values are overwritten. The offsets lie in the x
    // and y of the strand's frame at the same position, and z stays 0. The shift has no random
    // part, so it moves all copies of a strand the same way.
    void Shape(int strand, const SegmentToStrandTransforms& frames, const Draw& draw, Span<Vector3f> points) const {
        const int count = points.size();
        for (int point = 0; point < count; ++point) {
            const float t = GetPointPosition(point, count);
            Xform3f frame = frames.GetInterpolatedValue(t);
            // The frame is turned before the offset is applied, so the offset swings around the
            // strand. At position 0.5, a twist of 2 with a sense of -1 and a curve of 1 gives 0.5
            // * 2 pi * -1, or -pi. At position 0 there is no turn.
            if (const float angle = t * twist_ * draw.twistSense * twistCurve_(point, count); angle != 0)
                frame = GetTransformWithZRotation(frame, angle);
            // A draw of 0.25 with a spread of 2 and a shift of 0.1 gives an x of 0.6.
            points[point] = frame * Vector3f(draw.spread * spread_(strand, point, count) + shift_(strand, point, count),
                                             draw.fluff * fluff_(strand, point, count), 0);
        }
    }

private:
    BoundOffset spread_, fluff_, shift_;
    float twist_;
    SampledRamp twistCurve_;
};

const Core::OperatorDefinition& Multiplier::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Multiplier,
        {{Constants::RandomSeedParameterName, Type::Int, 1, Core::ParameterUnits::Seed},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {ProbabilityParameterName, Type::Float, ProbabilityDefaultValue, Core::ParameterUnits::Fraction},
         {CopiesParameterName, Type::Int, 3},
         {CopiesViewPercentParameterName, Type::Int, 100},
         {SpreadCurveParameterName, Type::FloatArray},
         {SpreadRootParameterName, Type::Float, SpreadRootDefaultValue, Core::ParameterUnits::Distance},
         {SpreadTipParameterName, Type::Float, SpreadTipDefaultValue, Core::ParameterUnits::Distance},
         {FluffCurveParameterName, Type::FloatArray},
         {FluffRootParameterName, Type::Float, FluffRootDefaultValue, Core::ParameterUnits::Distance},
         {FluffTipParameterName, Type::Float, FluffTipDefaultValue, Core::ParameterUnits::Distance},
         {ShiftCurveParameterName, Type::FloatArray},
         {ShiftRootParameterName, Type::Float, ShiftRootDefaultValue, Core::ParameterUnits::Distance},
         {ShiftTipParameterName, Type::Float, ShiftTipDefaultValue, Core::ParameterUnits::Distance},
         {TwistParameterName, Type::Float, TwistDefaultValue},
         {TwistCurveParameterName, Type::FloatArray},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {PreserveStrandLengthsParameterName, Type::Bool, false},
         {PreserveOriginalStrandParameterName, Type::Bool, false},
         {TargetStrandGroupParameterName, Type::Int, 0},
         {GroundGenStrandsParameterName, Type::Bool, false}});
    return definition;
}

void Multiplier::Apply(const IHair* input, IHair* output, const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    // The input is still read, for its ids and points, after the output has been filled, so the
    // two must be different objects.
    QV_REQUIRE(input && output && input != output);
    // Cleared first, as naming does not always set it: a result from an earlier call would
    // otherwise pass for this one's.
    absentAfter = nullptr;
    const std::vector<Tuft> tufts = PlanTufts(*input, mesh, copies);
    // The source of every output strand: counts of 2, 0 and 1 give 0, 0, 2.
    std::vector<int> sources;
    for (int strand = 0; strand < std::ssize(tufts); ++strand)
        sources.insert(sources.end(), tufts[strand].copyCount, strand);

    // Has to come before labelling and shaping, which change only what differs from a plain
    // repeat.
    RepeatStrands(*input, sources, *output);
    LabelCopies(*input, tufts, sources, *output, mesh);
    // Grounding is needed only if shaping moved a root.
    if (ShapeCopies(*input, tufts, *output, mesh) && groundGeneratedStrands) {
        std::vector<bool> isGrounded(sources.size(), true);
        // A preserved original is the first copy of its tuft and has not moved, so it is left out.
        // The test for copies keeps an empty tuft from clearing the flag of the next one, or
        // writing past the end.
        for (const Tuft& tuft : tufts)
            if (preserveOriginalStrand && tuft.copyCount > 0) isGrounded[tuft.firstCopy] = false;
        InternalHairGrounder::UpdateSurfaceDependencies(*output, mesh, {0, true, false, std::move(isGrounded)});
    }
    // The copies stand for the strands multiplied, as the fewer copies that a viewport shows stand for a render's: so
    // operators that act by a strand's share of the longest shape each copy alike whatever the number of copies.
    dynamic_cast<HairBaseSA&>(*output).SetReferenceLength(
        dynamic_cast<const HairBaseSA&>(*input).GetLengthOfLongestInWhole());
    output->InvalidateGeometryCache();
}

std::vector<int> Multiplier::CountCopies(const IHair& input, const IPolygonMeshSA* mesh) const {
    std::vector<int> counts;
    for (const Tuft& tuft : PlanTufts(input, mesh, copies)) counts.push_back(tuft.copyCount);
    return counts;
}

// True only where neither the choice of a strand nor its count depends on which strand it is. An
// absent strand is known here by its id and slot alone, so its group, map value or channel value
// could not be looked up.
bool Multiplier::CountsCopiesOfAbsentStrands() const {
    // A uniform map gives every strand its value, whatever its coordinates.
    const auto isUniform = [](const TextureMapWithPerStrandValues& map, const StrandChannel& channel) {
        return (!map.HasMap() || map.GetMap()->IsUniform()) && !channel.IsSet();
    };
    return strandGroupPattern.empty() && isUniform(probabilityMap, probabilityChannel) &&
           isUniform(copiesMap, copiesChannel);
}

// Expects uniform factors wherever `lacked` is not empty. The result refers into `draws`, so it
// lasts no longer than that object and changes with the next call that redraws it.
auto Multiplier::DrawAbsentStrands(Span<const AbsentStrand> lacked, const StrandFactor& chance,
                                   AbsentDraws& draws) const -> const std::vector<bool>& {
    // As `PlanTufts` draws for a strand of the share: the maps are uniform and the channels unset, so that the factors
    // of any strand are those of every strand.
    constexpr int AnyStrand = 0;
    const float p = probability * chance(AnyStrand);
    // The floats are compared by their bits, so that any change redraws, and a NaN still matches
    // itself.
    const std::array<std::uint32_t, 3> key = {static_cast<std::uint32_t>(randomSeed),
                                              std::bit_cast<std::uint32_t>(probability),
                                              std::bit_cast<std::uint32_t>(p)};
    if (draws.absent == absent && draws.key == key && std::ssize(draws.isMultiplied) == std::ssize(lacked))
        return draws.isMultiplied;
    UniformRandomGenerator random(MakeRandomContext(OperatorType::Multiplier, ChoiceStream, randomSeed));
    draws.isMultiplied.resize(lacked.size());
    for (int strand = 0; strand < std::ssize(lacked); ++strand) {
        // Restarting from the id makes a strand's draw independent of its place in the list and of
        // which other strands are absent.
        random.RestartWithIndex(lacked[strand].id);
        draws.isMultiplied[strand] = random.GetNextBernoulliBoolValue(p);
    }
    draws.absent = absent;
    draws.key = key;
    return draws.isMultiplied;
}

// Lists, in the order of the whole hair, the copies that the output lacks: all those of absent
// strands, and those of present strands beyond the number shown. `whole` is empty where no copies
// are held back. Slots count input strands, not copies.
auto Multiplier::GetAbsentCopies(const IHair& input, Span<const Tuft> tufts, Span<const Tuft> whole,
                                 const StrandFactor& chance, const StrandFactor& share) const
    -> std::vector<AbsentStrand> {
    const StrandKeys keys(input);
    const Span<const AbsentStrand> lacked =
        absent ? Span<const AbsentStrand>(absent->inOrder) : Span<const AbsentStrand>();
    // Stands in where no cache is lent. It is declared out here because `isMultiplied` may refer
    // into it until the end.
    AbsentDraws once;
    const std::vector<bool>& isMultiplied = DrawAbsentStrands(lacked, chance, absentDraws ? *absentDraws : once);
    // A multiplied strand that the share lacks gets as many copies as any other: the factors are those of any strand.
    constexpr int AnyStrand = 0;
    // Truncated in the same two steps as in `PlanTufts`; the counts of absent and present strands
    // would differ otherwise.
    const int mapped = TruncateOr(static_cast<float>(GetWholeCopies()) * share.Map(AnyStrand), 0);
    const int multipliedCount = std::max(TruncateOr(static_cast<float>(mapped) * share.Channel(AnyStrand), 0), 0);
    std::vector<AbsentStrand> copiesOf;
    int next = 0;
    // An absent strand stands before the share's strand of its slot, and the later copies of a strand of the share
    // follow its own, before the next strand.
    const auto addLackedUpTo = [&](int slot) {
        for (; next < std::ssize(lacked) && lacked[next].slot <= slot; ++next)
            for (int copy = 0, count = isMultiplied[next] ? multipliedCount : 1; copy < count; ++copy)
                copiesOf.push_back({lacked[next].slot, StrandIdHashFunction(lacked[next].id, copy)});
    };
    for (int strand = 0; strand < std::ssize(tufts); ++strand) {
        addLackedUpTo(strand);
        if (whole.empty()) continue;
        // With 2 copies shown out of 5, strand 0 adds copies 2, 3 and 4 at slot 1, ahead of strand
        // 1.
        for (int copy = tufts[strand].copyCount; copy < whole[strand].copyCount; ++copy)
            copiesOf.push_back({strand + 1, StrandIdHashFunction(keys[strand], copy)});
    }
    // Takes the absent strands that stand after the last present one.
    addLackedUpTo(INT_MAX);
    return copiesOf;
}

// The count is an argument so that `NameCopies` can plan the whole hair too: the draws do not
// depend on it, so both plans multiply the same strands.
auto Multiplier::PlanTufts(const IHair& input, const IPolygonMeshSA* mesh, int copyCount) const -> std::vector<Tuft> {
    const StrandFactor chance = MakeFactor(input, mesh, probabilityMap, probabilityChannel);
    const StrandFactor share = MakeFactor(input, mesh, copiesMap, copiesChannel);
    const StrandKeys keys(input);

    std::vector<Tuft> tufts(input.GetStrandCount());
    UniformRandomGenerator random(MakeRandomContext(OperatorType::Multiplier, ChoiceStream, randomSeed));
    ForEachStrand(
        input, StrandGroupApplicationTester(input, strandGroupPattern.c_str()), [&, random](int strand) mutable {
            random.RestartWithIndex(keys[strand]);
            // A strand not chosen, or outside the group pattern, keeps the defaults of `Tuft`: it
            // passes through as a single copy.
            if (!random.GetNextBernoulliBoolValue(probability * chance(strand))) return;
            // Truncates after the map and again after the channel: 5 copies with a map of 0.5 and
            // a channel of 2 give 2 and then 4, where a single product would give 5. A negative
            // result counts as no copies, which removes the strand.
            const int mapped = TruncateOr(static_cast<float>(copyCount) * share.Map(strand), 0);
            tufts[strand].copyCount = std::max(TruncateOr(static_cast<float>(mapped) * share.Channel(strand), 0), 0);
            tufts[strand].isMultiplied = true;
        });

    // Summed in 64 bits and checked after each tuft, so the next `firstCopy` always fits an int.
    // Counts of 3, 1, 0 and 2 start at 0, 3, 4 and 4.
    std::int64_t total = 0;
    for (Tuft& tuft : tufts) {
        tuft.firstCopy = static_cast<int>(total);
        total += tuft.copyCount;
        QV_REQUIRE_ARGUMENT(std::in_range<int>(total), "A hair cannot hold {} strands", total);
    }
    return tufts;
}

void Multiplier::LabelCopies(const IHair& input, Span<const Tuft> tufts, Span<const int> sources, IHair& output,
                             const IPolygonMeshSA* mesh) const {
    // The first copy keeps its source's group, whether or not the original is preserved; only
    // later copies go to the result group. Without later copies the groups are left untouched.
    if (std::ranges::any_of(tufts, [](const Tuft& tuft) { return tuft.copyCount > 1; })) {
        output.SetUsesStrandGroups(true);
        const Span<int> groups = output.WriteStrandGroups();
        for (const Tuft& tuft : tufts)
            for (int copy = 1; copy < tuft.copyCount; ++copy) groups[tuft.firstCopy + copy] = resultStrandGroup;
    }

    const StrandKeys inputIds(input);
    if (input.HasStrandIds()) {
        std::vector<StrandId> ids;
        // Runs in the same order as `sources`, so that each id lands on its own output strand.
        for (int strand = 0; strand < tufts.size(); ++strand)
            for (int copy = 0; copy < tufts[strand].copyCount; ++copy)
                ids.push_back(StrandIdHashFunction(inputIds[strand], copy));
        NameCopies(input, tufts, sources, ids, output, mesh);
    }

    // Read only after the copies are named, since the sets below must hold the ids that the output
    // ends up with.
    const StrandKeys outputIds(output);
    // Every copy of a selected, hidden or frozen strand becomes so too; an empty input set skips
    // the walk.
    const auto inherit = [&](const std::unordered_set<StrandId>& inputSet) {
        std::unordered_set<StrandId> outputSet;
        for (int strand = 0; strand < tufts.size() && !inputSet.empty(); ++strand)
            for (int copy = 0; copy < tufts[strand].copyCount && inputSet.contains(inputIds[strand]); ++copy)
                outputSet.insert(outputIds[tufts[strand].firstCopy + copy]);
        return outputSet;
    };
    const HairSelectionStatus status(input, true, true, true);
    output.SetSelectedStrandIdSet(inherit(status.GetSelectedStrandIds()));
    output.SetHiddenStrandIdSet(inherit(status.GetHiddenStrandIds()));
    output.SetFrozenStrandIdSet(inherit(status.GetFrozenStrandIds()));
}

void Multiplier::NameCopies(const IHair& input, Span<const Tuft> tufts, Span<const int> sources,
                            Span<const StrandId> wanted, IHair& output, const IPolygonMeshSA* mesh) const {
    // A share is named as the whole hair where the whole hair holds copies that it lacks and it can count them;
    // elsewhere, and in every render, as the store names the strands, and no absent strands are passed on.
    static const auto none = std::make_shared<const AbsentStrands>();
    const bool countsAbsent = absent != nullptr;
    const bool showsFewer = GetWholeCopies() > copies;
    // With absent strands, all depends on whether their copies can be counted; without them, on
    // whether copies are held back. Showing 3 of 10 copies goes on to the cache, showing 10 of 10
    // takes the plain ids.
    if (countsAbsent ? !CountsCopiesOfAbsentStrands() : !showsFewer) {
        output.SetStrandIds(0, std::ssize(wanted), wanted.data());
        return;
    }
    const std::vector<Tuft> whole = showsFewer ? PlanTufts(input, mesh, GetWholeCopies()) : std::vector<Tuft>();
    const StrandFactor chance = MakeFactor(input, mesh, probabilityMap, probabilityChannel);
    const StrandFactor share = MakeFactor(input, mesh, copiesMap, copiesChannel);
    // Beside the absent strands, which the cache compares, their copies come from these alone: the draws from the
    // seed, the chance and the count of any strand, and the later copies of the share's own strands from their counts.
    constexpr int AnyStrand = 0;
    // Chance and share are 0 in the key when no strands are absent: they are then not uniform by
    // rule, and strand 0's values say nothing of the others.
    std::vector<std::uint64_t> key = {static_cast<std::uint32_t>(randomSeed),
                                      std::bit_cast<std::uint32_t>(probability),
                                      static_cast<std::uint32_t>(GetWholeCopies()),
                                      countsAbsent,
                                      countsAbsent ? std::bit_cast<std::uint32_t>(chance(AnyStrand)) : 0u,
                                      countsAbsent ? std::bit_cast<std::uint32_t>(share(AnyStrand)) : 0u};
    for (const Tuft& tuft : whole) key.push_back(static_cast<std::uint32_t>(tuft.copyCount));
    NewStrandIdCache once;
    absentAfter = (copyIds ? *copyIds : once)
                      .Set(
                          output, 0, sources, wanted, countsAbsent ? absent : none, std::move(key),
                          [&] { return GetAbsentCopies(input, tufts, whole, chance, share); }, AbsentSources::GiveWay);
}

// Returns whether any copy's root left the root of its strand, which decides if grounding is
// needed.
bool Multiplier::ShapeCopies(const IHair& input, Span<const Tuft> tufts, IHair& output,
                             const IPolygonMeshSA* mesh) const {
    const CopyShaper shaper(*this, input, mesh);
    const StrandKeys keys(input);
    // Called for their effect, as the results are dropped: the output is prepared before the loop
    // starts writing strands to it.
    output.ReadStrandToObjectTransforms();
    output.WriteVertices();

    // Atomic, so that callbacks on different threads may set it.
    std::atomic<bool> hasRootMoved = false;
    UniformRandomGenerator random(MakeRandomContext(OperatorType::Multiplier, ShapeStream, randomSeed));
    // The callback carries its own generator and buffers, so that the buffers can be reused from
    // strand to strand.
    const auto shapeTuft = [&, random, frames = SegmentToStrandTransforms(), shaped = std::vector<Vector3f>()](
                               int strand, Span<const Vector3f> points) mutable {
        const Tuft& tuft = tufts[strand];
        // A strand of fewer than two points has no segment to take a frame from, so its copies
        // stay plain repeats.
        if (!tuft.isMultiplied || points.size() < 2) return;
        random.RestartWithIndex(keys[strand]);
        frames.Initialize(points);
        shaped.resize(points.size());
        for (int copy = 0; copy < tuft.copyCount; ++copy) {
            // Drawn even for a copy that is then skipped: the later copies keep their shapes when
            // preserving the original is switched on or off. Drawing in sequence also means that
            // raising the count leaves earlier copies as they were.
            const CopyShaper::Draw draw(random);
            if (copy == 0 && preserveOriginalStrand) continue;
            shaper.Shape(strand, frames, draw, shaped);
            // Compared before lengths are restored. The flag is read first, so that it is not
            // written again for each copy.
            if (shaped[0] != points[0] && !hasRootMoved) hasRootMoved = true;
            if (preserveStrandLengths) GuideGeometryOptimizer::PreserveLengths(points, shaped, true);
            output.SetStrandPoints(tuft.firstCopy + copy, 0, points.size(), shaped.data(), IHair::Strand);
        }
    };
    // No group pattern is needed here: `isMultiplied` already holds the choice. Points are read
    // and written in strand space, so the offsets are measured there.
    ReadStrands(input, StrandGroupApplicationTester(input), IHair::Strand, shapeTuft);
    return hasRootMoved;
}

}  // namespace Quorvel::Plumara
