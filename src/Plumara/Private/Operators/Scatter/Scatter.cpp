// The scatter operator: its definition, the choice of references and what both ways of scattering share.

#include "Plumara/Private/Operators/Scatter/Scatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Scatter/ScatterData.h"
#include "Plumara/Private/Operators/Scatter/ScatterReference.h"
#include "Plumara/Private/Strands/StrandChannelAccessor.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {
namespace {

/// A value in [0, 1] as one of `count` choices; values out of range choose the nearest end.
int ToChoice(float value, int count) {
    // With 4 choices 0.6 becomes 2.4 and so choice 2, while 1 becomes 4 and is brought back to
    // choice 3. The negated comparison also sends NaN to choice 0, and the end checks come before
    // the cast, which could not represent a very large value.
    const float scaled = value * static_cast<float>(count);
    if (!(scaled >= 1)) return 0;
    if (scaled >= static_cast<float>(count)) return count - 1;
    return static_cast<int>(scaled);
}

// Copies the settings once into the data that the scattering works on, so the later steps read
// plain fields instead of looking up parameters.
ScatterData MakeScatterData(const Scatter& scatter, const IHair& input, const std::vector<const IHair*>& references) {
    ScatterData data(input, references);
    data.ignoredStrandsChannels_ = scatter.Get<bool>(Scatter::IgnoredStrandsChannels);
    data.ignoredStrandsTextureCoordinates_ = scatter.Get<bool>(Scatter::IgnoredStrandsTextureCoordinates);
    data.perVertexChannels_ = scatter.Get<bool>(Scatter::PerVertexChannels);
    data.perVertexTextureCoordinates_ = scatter.Get<bool>(Scatter::PerVertexTextureCoordinates);
    data.perStrandChannels_ = scatter.Get<int>(Scatter::PerStrandChannels);
    data.perStrandTextureCoordinates_ = scatter.Get<int>(Scatter::PerStrandTextureCoordinates);
    data.separatePerStrandTextureCoordinates_ = scatter.Get<bool>(Scatter::SeparatePerStrandTextureCoordinates);
    data.separatePerVertexTextureCoordinates_ = scatter.Get<bool>(Scatter::SeparatePerVertexTextureCoordinates);
    data.textureCoordinateGenerationMethod_ = scatter.Get<int>(Scatter::TextureCoordinateGenerationMethod);
    // The same parameter is kept twice, as its number and as a flag for the atlas, so a change to
    // one must keep the other in step.
    data.generateTextureAtlas_ = scatter.Get<Scatter::TextureGeneration>(Scatter::TextureCoordinateGenerationMethod) ==
                                 Scatter::TextureGeneration::Atlas;
    data.textureAtlasGenerationMethod_ = scatter.Get<int>(Scatter::TextureAtlasGenerationMethod);
    data.textureAtlasScalingMethod_ = scatter.Get<int>(Scatter::TextureAtlasScalingMethod);
    data.textureAtlasMaxIslandCount_ = scatter.Get<int>(Scatter::TextureAtlasMaxIslandCount);
    data.useInputStrandGroups_ = scatter.Get<bool>(Scatter::UseInputStrandGroups);
    return data;
}

}  // namespace

// Gives 0 for an empty list. Entries that are null or not a `HairBaseSA` add nothing to the
// result.
float GetLongestInWhole(Span<const IHair* const> hairs) {
    float longest = 0;
    for (const IHair* hair : hairs) {
        const auto* base = dynamic_cast<const HairBaseSA*>(hair);
        if (!base) continue;
        // A hair that stands for itself is its own whole.
        const float own = base->GetReferenceLength();
        const auto measure = [&](int first, int last) {
            float length = 0;
            for (int strand = first; strand < last; ++strand) length = std::max(length, base->GetStrandLength(strand));
            return length;
        };
        const auto longer = [](float a, float b) { return std::max(a, b); };
        // A positive reference length is taken as it is and spares the measuring. Otherwise the
        // strands are measured in parallel ranges, which may be joined in any order because the
        // maximum does not depend on it; 0 is the neutral start, as lengths are not negative.
        longest = std::max(longest, own > 0 ? own : ParallelReduce(0, base->GetStrandCount(), 0.0f, measure, longer));
    }
    return longest;
}

// Reads from the reference what both ways of scattering need. The size and the length cost extra
// reads and are taken only on request. A null hair is reported and leaves the remaining members at
// their initial values.
ScatterReference::ScatterReference(const IHair* hair, bool measureSize, bool measureLength) : hair(hair) {
    if (!QV_VERIFY_AS(hair != nullptr, "referenceHair != nullptr")) {
        QV_LOG_WARNING("Internal error: null reference object");
        return;
    }
    strandCount = hair->GetStrandCount();
    layout = hair->GetStrandLayout();
    for (int strand = 0; strand < strandCount; ++strand) pointCount += layout[strand].vertexCount;
    hasRoots = hair->HasSurfaceDependency();
    // `roots` is filled only for a hair with surface dependencies and is empty otherwise, so it
    // must not be indexed before `hasRoots` is checked.
    if (hasRoots) {
        roots.resize(strandCount);
        hair->GetSurfaceDependencies(0, strandCount, roots.data());
    }
    if (measureSize && hair->GetVertexCount() > 0) {
        // Measured in object space without switching the reference, which others may be reading.
        std::vector<Vector3f> vertices(hair->GetVertexCount());
        hair->GetVertices(0, std::ssize(vertices), vertices.data(), IHair::Object);
        // The bounds start from a real vertex, not from the origin, which would stretch the box of
        // a hair lying away from it. This is why the vertex count is checked first.
        Vector3f low = vertices[0], high = vertices[0];
        for (const Vector3f& vertex : vertices) {
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], vertex[axis]);
                high[axis] = std::max(high[axis], vertex[axis]);
            }
        }
        // The size is the larger extent across x and z; the height along y does not count. A hair
        // from -1 to 3 in x and from 0 to 2 in z has size 4.
        size = std::max(high.x() - low.x(), high.z() - low.z());
    }
    // The length is that of the first strand alone, measured along its points.
    if (measureLength && strandCount > 0) length = GetPolylineLength(hair->GetStrandPoints(0, IHair::Object));
}

// Replaces the points with those of the given space. The constructor does not fill them, so this
// must run before they are used.
void ScatterReference::ReadPoints(IHair::CoordinateSpace space) {
    points.resize(hair->GetVertexCount());
    hair->GetVertices(0, std::ssize(points), points.data(), space);
}

bool ScatterReference::IsPropagated(int strand) const {
    // The order matters: without roots the array is empty, and the first test keeps it from being
    // indexed.
    return hasRoots && IsRootedOnStrand(roots[strand]);
}

// Moves the root of a strand that grows on another strand over to the output. Here `faceIndex`
// holds the index of the parent strand: with parent 2 placed as output strand 17 it becomes 17. A
// parent must be placed before its children, since a negative entry in `placed` counts as a
// failure. `root` is overwritten even then.
bool ScatterReference::GetPlacedRoot(int strand, Span<const int> placed, MeshSurfacePosition& root) const {
    root = roots[strand];
    const int parent = root.faceIndex;
    if (parent < 0 || parent >= strandCount || parent == strand || placed[parent] < 0) {
        QV_LOG_ERROR("Internal error: Cannot find new parent strand");
        return false;
    }
    root.faceIndex = placed[parent];
    return true;
}

const Core::OperatorDefinition& Scatter::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built at the first call, once even if several threads arrive together, and kept until the
    // program ends, so the returned reference stays valid.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Scatter,
        {{Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {UseBaseStrandShapeParameterName, Type::Bool, UseBaseStrandShapeDefaultValue},
         {DistributionMethodParameterName, DistributionMethodDefaultValue, {L"Random", L"Channel", L"Map"}},
         {IgnoredStrandsChannelsParameterName, Type::Bool, IgnoredStrandsChannelsDefaultValue},
         {IgnoredStrandsTextureCoordinatesParameterName, Type::Bool, IgnoredStrandsTextureCoordinatesDefaultValue},
         {PerVertexChannelsParameterName, Type::Bool, PerVertexChannelsDefaultValue},
         {PerVertexTextureCoordinatesParameterName, Type::Bool, PerVertexTextureCoordinatesDefaultValue},
         {PerStrandChannelsParameterName, PerStrandChannelsDefaultValue, {L"None", L"Input", L"Scattered", L"Both"}},
         {PerStrandTextureCoordinatesParameterName,
          PerStrandTextureCoordinatesDefaultValue,
          {L"Drop", L"FromBase", L"FromScattered", L"Both"}},
         {SeparatePerStrandTextureCoordinatesParameterName, Type::Bool,
          SeparatePerStrandTextureCoordinatesDefaultValue},
         {SeparatePerVertexTextureCoordinatesParameterName, Type::Bool,
          SeparatePerVertexTextureCoordinatesDefaultValue},
         {TargetWidthMethodParameterName, 2, {L"Reference", L"InputWidth", L"Proportional"}},
         {TextureCoordinateGenerationMethodParameterName, 0, {L"None", L"CopyReference", L"CopyInput", L"Atlas"}},
         {TextureAtlasGenerationMethodParameterName, 0, {L"PerReferenceHair", L"PerStrandGroup", L"Channel"}},
         {TextureAtlasScalingMethodParameterName, 1, {L"None", L"Reference", L"Input"}},
         {TextureAtlasMaxIslandCountParameterName, Type::Int, 2},
         {UseInputStrandGroupsParameterName, Type::Bool, UseInputStrandGroupsDefaultValue},
         {OutputShapeMethodParameterName, 1, {L"Reference", L"Input", L"AdoptInputShape", L"EnvelopAverage"}}});
    return definition;
}

// Scatters by the chosen output shape, then fills the gaps in the table of first output strands,
// names the absent strands and hands the table out. On failure the result is false and
// `firstOutputStrands` is left as it was.
bool Scatter::Apply(const IHair& input, const std::vector<const IHair*>& references, IHair& output,
                    const IPolygonMeshSA* distributionMesh, std::vector<int>* firstOutputStrands) {
    QV_PROFILE_FUNCTION();
    ScatterData data = MakeScatterData(*this, input, references);
    const auto scatter = [&] {
        switch (Get<OutputShape>(OutputShapeMethod)) {
            case OutputShape::Reference:
                return ApplyWithoutSeparation(data, input, references, output, false, false, distributionMesh);
            case OutputShape::Input: return ApplyWithSeparation(data, input, references, output, distributionMesh);
            case OutputShape::AdoptInputShape:
                return ApplyWithoutSeparation(data, input, references, output, true, false, distributionMesh);
            case OutputShape::EnvelopAverage:
                return ApplyWithoutSeparation(data, input, references, output, true, true, distributionMesh);
        }
        // Reached only by a value that none of the cases names, as each of them returns.
        QV_LOG_ERROR("Unknown output shape method");
        return false;
    };
    // Cleared before the work starts, so a failed run does not leave the result of an earlier one
    // behind.
    absentAfter = nullptr;
    if (!scatter()) return false;
    // An instance of nothing begins, and ends, where the next input strand's strands begin.
    std::vector<int>& first = data.inputToOutputStrandIndices_;
    // Going backwards, `next` holds the start of the nearest later strand that has an instance.
    // With N for no instance and 5 output strands, {0, N, 3, N} becomes {0, 3, 3, 5}, so each
    // strand's range ends where the next begins. Other negative marks stay as they are.
    for (int strand = std::ssize(first) - 1, next = output.GetStrandCount(); strand >= 0; --strand) {
        if (first[strand] == ScatterData::NoInstance)
            first[strand] = next;
        else if (first[strand] >= 0)
            next = first[strand];
    }
    // This reads the table and so must come before the move below, which empties it.
    NameAsWhole(data, input, output, first);
    if (firstOutputStrands) *firstOutputStrands = std::move(first);
    return true;
}

// Works out which input strand each output strand came from and passes that to the id cache, which
// yields `absentAfter`. It does nothing unless there are absent strands, one treatment holds for
// any strand, and the ids and the table match the strand counts.
void Scatter::NameAsWhole(const ScatterData& data, const IHair& input, IHair& output,
                          Span<const int> firstOutputStrands) {
    const int inputCount = input.GetStrandCount(), outputCount = output.GetStrandCount();
    if (!absent || !data.instanceOfAnyStrand_ || input.ReadStrandIds().size() != inputCount ||
        std::ssize(data.strandIds_) != outputCount || firstOutputStrands.size() != inputCount)
        return;
    std::vector<int> sources;
    sources.reserve(outputCount);
    for (int strand = 0; strand < inputCount; ++strand) {
        // A strand's output runs up to the start of the next one. The table {0, 3, 3, 5} with 5
        // output strands gives the sources 0, 0, 0, 2, 2: strands 1 and 3 have empty ranges.
        const int end = strand + 1 < inputCount ? firstOutputStrands[strand + 1] : outputCount;
        for (int made = std::max(firstOutputStrands[strand], 0); made < end; ++made) sources.push_back(strand);
    }
    // Negative marks left in the table can make the ranges miss or repeat output strands. A sum
    // that differs from the output count shows this, and no names are then given.
    if (std::ssize(sources) != outputCount) return;

    // Beside the absent strands, which the cache compares, what the whole hair makes of them comes from this alone.
    const ScatterData::InstanceOfAnyStrand& made = *data.instanceOfAnyStrand_;
    // The flag and the reference keys are the values besides the absent strands that `absentNew`
    // reads, so whatever else it comes to use belongs in this key too.
    std::vector<std::uint64_t> key = {made.passesThrough};
    key.insert(key.end(), made.referenceKeys.begin(), made.referenceKeys.end());
    // Each absent strand becomes what every strand becomes: its own strand passed through, or its instance.
    const auto absentNew = [&] {
        std::vector<AbsentStrand> inOrder;
        // Passing through makes one strand from each absent one; otherwise there is one for each
        // reference key, so 4 absent strands and 3 keys make 12.
        inOrder.reserve(absent->inOrder.size() * (made.passesThrough ? 1 : made.referenceKeys.size()));
        for (const AbsentStrand& lacked : absent->inOrder) {
            if (made.passesThrough) {
                inOrder.push_back({lacked.slot, StrandIdHashFunction(lacked.id, 0, 0)});
                continue;
            }
            for (const StrandId referenceKey : made.referenceKeys)
                inOrder.push_back({lacked.slot, StrandIdHashFunction(lacked.id, referenceKey)});
        }
        return inOrder;
    };
    // Stands in when the caller has set no cache. It lives only for this call, so nothing is
    // carried over to the next one.
    NewStrandIdCache once;
    absentAfter =
        (instanceIds ? *instanceIds : once)
            .Set(output, 0, sources, data.strandIds_, absent, std::move(key), absentNew, AbsentSources::GiveWay);
}

// Gives for each input strand the index of its reference, from 0 to `maxCount` - 1, or -1 for
// none. Strands outside the groups keep the -1, and so do all strands when the chosen channel or
// map is not set.
std::vector<int> Scatter::GetDistribution(const IHair& input, int maxCount, const IPolygonMeshSA* distributionMesh) {
    QV_REQUIRE(maxCount > 0);
    const int strandCount = input.GetStrandCount();
    const StrandGroupApplicationTester groups(input, GetText(StrandGroupPattern));
    std::vector<int> distribution(strandCount, -1);

    switch (Get<Distribution>(DistributionMethod)) {
        case Distribution::Random: {
            // One draw for every strand, so that those outside the groups leave the others' draws as they are.
            UniformRandomGenerator random(MakeRandomContext(OperatorType::Scatter, 0, Get<int>(RandomSeed)));
            const UniformIntDistribution choices = random.CreateUniformIntDistribution(maxCount);
            for (int strand = 0; strand < strandCount; ++strand) {
                const int choice = choices.GetNextValue();
                if (groups.IsOperatorApplicableToStrand(strand)) distribution[strand] = choice;
            }
            break;
        }
        case Distribution::Channel: {
            if (!distributionChannel_.IsSet()) break;
            // The mesh's vertex colours are prepared before the accessor that takes the same mesh
            // is built.
            if (distributionMesh) distributionChannel_.PrepareVertexColors(*distributionMesh);
            const StrandChannelAccessor channel(distributionChannel_, input, distributionMesh);
            for (int strand = 0; strand < strandCount; ++strand)
                if (groups.IsOperatorApplicableToStrand(strand))
                    distribution[strand] = ToChoice(channel.GetValue(strand, 0), maxCount);
            break;
        }
        case Distribution::Map: {
            if (!distributionMap_.HasMap()) break;
            distributionMap_.Initialize(input);
            for (int strand = 0; strand < strandCount; ++strand)
                if (groups.IsOperatorApplicableToStrand(strand))
                    distribution[strand] = ToChoice(distributionMap_.GetValue(strand, 0, 0), maxCount);
            // Pairs with the `Initialize` above. An early return added between the two would skip
            // it.
            distributionMap_.Cleanup();
            break;
        }
    }
    return distribution;
}

std::optional<int> Scatter::GetChoiceOfAnyStrand(const IHair& input, int maxCount) {
    // A group chooses the strands that are scattered, which a share cannot tell of those that it lacks.
    if (!GetText(StrandGroupPattern).empty()) return std::nullopt;
    // There are three kinds of answer: an index when any strand would get that reference, -1 when
    // none would get one, and no value when the choice can differ between strands. The first two
    // must agree with what `GetDistribution` does for the same settings.
    switch (Get<Distribution>(DistributionMethod)) {
        case Distribution::Random: break;
        case Distribution::Channel:
            if (!distributionChannel_.IsSet()) return -1;
            break;
        case Distribution::Map: {
            if (!distributionMap_.HasMap()) return -1;
            // With one reference the map need not be read, since `ToChoice` gives 0 for any value
            // when the count is 1. A map that is not uniform ends without an answer if there are
            // more.
            if (maxCount == 1 || !distributionMap_.GetMap()->IsUniform()) break;
            // A uniform map gives every strand its value, whatever its coordinates.
            distributionMap_.Initialize(input);
            const int choice = ToChoice(distributionMap_.GetValue(0, 0, 0), maxCount);
            distributionMap_.Cleanup();
            return choice;
        }
        // A method of no kind chooses no reference, as `GetDistribution` gives none.
        default: return -1;
    }
    // Draws, channels and maps choose among one alone.
    if (maxCount == 1) return 0;
    return std::nullopt;
}

// Writes the atlas scale and the island group of one output strand. The group is stored in each
// case, while without scaling the strand's entry in `atlasScales_` stays as it was.
void Scatter::SetAtlasData(ScatterData& data, const IHair& input, int inputStrand, int outputStrand, int referenceIndex,
                           float referenceSize, float referenceLength, float inputLength, bool clampGroup,
                           const IPolygonMeshSA* distributionMesh) const {
    switch (Get<AtlasScaling>(TextureAtlasScalingMethod)) {
        case AtlasScaling::None: break;
        case AtlasScaling::Reference: data.atlasScales_[outputStrand] = {referenceSize, referenceLength}; break;
        case AtlasScaling::Input: {
            // The size is scaled along with the length, which keeps the reference's proportions:
            // size 2 and length 10 on an input strand of length 5 give 1 and 5. A reference of
            // length 0 keeps its size.
            const float ratio = referenceLength != 0 ? inputLength / referenceLength : 1;
            data.atlasScales_[outputStrand] = {referenceSize * ratio, inputLength};
            break;
        }
    }

    int group = 0;
    switch (Get<AtlasGrouping>(TextureAtlasGenerationMethod)) {
        case AtlasGrouping::PerReferenceHair: group = referenceIndex; break;
        case AtlasGrouping::PerStrandGroup:
            // An input without strand groups puts its strands into group 0, whereas a failed read
            // throws.
            if (input.HasStrandGroups() && !input.GetStrandGroups(inputStrand, 1, &group)) QV_THROW(Logic, "result");
            break;
        case AtlasGrouping::Channel: {
            if (!textureAtlasChannel_.IsSet()) break;
            const int maximum = Get<int>(TextureAtlasMaxIslandCount);
            const StrandChannelAccessor channel(textureAtlasChannel_, input, distributionMesh);
            // Without clamping the group is only a key, but it must still be a number that an int can hold.
            constexpr float Largest = 2e9f;
            const float scaled = channel.GetValue(inputStrand, 0) * static_cast<float>(maximum);
            // Casting a float that an int cannot hold is undefined, so the value is limited to
            // 2e9, just below INT_MAX, and NaN or infinity becomes group 0. The cast cuts off the
            // fraction: 0.7 with a maximum of 8 gives 5.6 and so group 5.
            group = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -Largest, Largest)) : 0;
            // The inner maximum keeps the upper bound from falling below 0 when the island count
            // is 0, as `std::clamp` needs its bounds in order.
            if (clampGroup) group = std::clamp(group, 0, std::max(maximum - 1, 0));
            break;
        }
    }
    data.atlasIslandGroups_[outputStrand] = group;
}

}  // namespace Quorvel::Plumara
