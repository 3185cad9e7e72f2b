/*
 * Builds one hair from the strands of another, either by repeating chosen strands or by giving
 * each strand a new number of points. Both entry points drive a Gatherer in the same order: LayOut
 * copies the input, empties the value arrays and sizes the strands, and the gathering methods then
 * fill the output. RepeatStrands also gathers what belongs to whole strands, such as frames, roots
 * and guide lists, while ChangePointCounts leaves those as the copy brought them. The input is
 * still read after the output has been emptied, which is why the two must be different hairs.
 */
#include "Plumara/Private/Strands/GatherStrands.h"

#include <algorithm>
#include <numeric>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

namespace Quorvel::Plumara {
namespace {

/// Fills the components of an output hair from the strands of an input.
class Gatherer {
public:
    /// No sources stand for every strand in its place.
    Gatherer(const IHair& input, Span<const int> sources, IHair& output)
        : input_(input), output_(output), sources_(sources), inputLayout_(input.GetStrandLayout()) {}

    /// Starts the output as the input, less the components that are gathered anew, and lays its strands out.
    void LayOut(Span<const int> pointCounts, bool storeTopology) {
        // The 64-bit start value makes the whole sum 64-bit, so an excess is seen and not wrapped:
        // two strands of 1,500,000,000 points make 3,000,000,000, which no int holds. The check
        // comes before the output is touched.
        const std::int64_t vertexCount = std::accumulate(pointCounts.begin(), pointCounts.end(), std::int64_t{0});
        QV_REQUIRE_ARGUMENT(std::in_range<int>(vertexCount), "A hair cannot hold {} points", vertexCount);

        // Validated now, the frames are shared as they are and nothing recomputes them from unwritten points; turned
        // now by rotations that have yet to turn them, they go over as the rotations that go with them turn them.
        input_.ReadStrandToObjectTransforms();
        if (const auto* hair = dynamic_cast<const HairBaseSA*>(&input_)) hair->TurnFramesByChangedRotations();
        output_.CopyFrom(input_);
        output_.SetStrandChannelCount(IHair::PerStrand, 0);
        output_.SetStrandChannelCount(IHair::PerVertex, 0);
        output_.SetTextureCoordinateChannelCount(0);
        output_.SetUseWidths(false);
        output_.SetUseStrandRotations(false);
        output_.SetVertexCount(0);

        output_.SetUsesStrandTopology(storeTopology);
        // Without stored topology one count serves all strands, so the first stands for the rest.
        // An empty list has no first count to read.
        if (!storeTopology && !pointCounts.empty()) output_.SetGlobalStrandPointCount(pointCounts[0]);
        output_.SetStrandCount(pointCounts.size());
        output_.SetVertexCount(static_cast<int>(vertexCount));
        if (!storeTopology) return;
        const Span<StrandTopology> topologies = output_.WriteStrandTopologies();
        // The step adds the current strand's count before it advances, so `first` is the sum of
        // the counts before a strand. Counts 3, 0, 2 give the pairs {0, 3}, {3, 0}, {3, 2}.
        for (int strand = 0, first = 0; strand < pointCounts.size(); first += pointCounts[strand++])
            topologies[strand] = {first, pointCounts[strand]};
    }

    void GatherValues() {
        Gather(IHair::PerVertex, input_.ReadVertices(), output_.WriteVertices());
        // LayOut turned widths off, so they have to be on again before they are written.
        output_.SetUseWidths(input_.HasWidths());
        Gather(IHair::PerVertex, input_.ReadWidths(), output_.WriteWidths());
        GatherRotations();
        GatherChannels(IHair::PerStrand);
        GatherChannels(IHair::PerVertex);

        output_.SetTextureCoordinateChannelCount(input_.GetTextureCoordinateChannelCount());
        for (int channel = 0; channel < input_.GetTextureCoordinateChannelCount(); ++channel) {
            const IHair::StrandDataType type = input_.GetTextureCoordinateDataType(channel);
            if (type != IHair::PerStrand && type != IHair::PerVertex) QV_THROW(Logic, "", "Assert failed");
            const Span<const Vector3f> coordinates = input_.ReadTextureCoordinates(channel);
            // A channel without coordinates is not written but still counts, so the channels after
            // it keep their indices.
            if (!coordinates.empty()) Gather(type, coordinates, output_.WriteTextureCoordinates(channel, type));
        }
    }

    // Needs a gatherer that was given sources. GatherRoots and GatherGuideLists read `sources_`
    // itself, where an empty list does not stand for every strand: all roots on other strands
    // would be lost and no guide list would be stored.
    void GatherAttachments() {
        Gather(IHair::PerStrand, input_.ReadStrandToObjectTransforms(), output_.WriteStrandToObjectTransforms());
        Gather(IHair::PerStrand, input_.ReadStrandGroups(), output_.WriteStrandGroups());
        GatherRoots(input_.ReadSurfaceDependencies(), output_.WriteSurfaceDependencies());
        GatherRoots(input_.ReadSurfaceDependencies2(), output_.WriteSurfaceDependencies2());
        if (input_.HasGuideDependency()) GatherGuideLists();
    }

private:
    int GetSource(int strand) const { return sources_.empty() ? strand : sources_[strand]; }

    /// Calls `function(from, to)` with the two strands' parts of per-vertex arrays.
    template <class T, class Function>
    void ForEachStrandPair(Span<const T> from, Span<T> to, Function function) const {
        // Strands run in parallel, so `function` may write only to the target slice that it is
        // handed. Several output strands may read the same source slice.
        const StrandLayout layout = output_.GetStrandLayout();
        ParallelForEach(0, layout.GetStrandCount(), [&](int strand) {
            function(inputLayout_.Slice(from, GetSource(strand)), layout.Slice(to, strand));
        });
    }

    template <class T>
    void Gather(IHair::StrandDataType type, Span<const T> from, Span<T> to) const {
        // A component with fewer values than the input has elements is absent or incomplete, and
        // indexing it by source would run past its end.
        if (from.size() < input_.GetElementCount(type)) return;
        if (type == IHair::PerStrand)
            return ParallelForEach(0, to.size(), [&](int strand) { to[strand] = from[GetSource(strand)]; });
        if (to.empty()) return;

        ForEachStrandPair(from, to, [](Span<const T> source, Span<T> target) {
            // Equal counts copy straight through, which is how repeated strands keep their values
            // exactly. Otherwise the place along the strand is scaled to the source's last index
            // and truncated: place 0.5 on a source of 4 points gives 1.5 and so takes point 1.
            // Nothing is blended, and a source without points yields default values.
            if (source.size() == target.size()) return void(std::ranges::copy(source, target.begin()));
            const auto lastSource = static_cast<float>(source.size() - 1);
            for (int i = 0; i < target.size(); ++i)
                target[i] =
                    source.empty() ? T() : source[static_cast<int>(GetPointPosition(i, target.size()) * lastSource)];
        });
    }

    void GatherChannels(IHair::StrandDataType type) {
        const std::vector<StrandChannelName> names = input_.GetStrandChannelNames(type);
        const int count = static_cast<int>(names.size());
        output_.SetStrandChannelCount(type, count);
        output_.SetStrandChannelNames(type, 0, count, names.data());
        for (int channel = 0; channel < count; ++channel)
            Gather(type, input_.ReadStrandChannel(type, channel), output_.WriteStrandChannel(type, channel));
    }

    void GatherRotations() {
        const IHair::StrandDataType type = input_.GetStrandRotationsDataTypeImpl();
        const Span<const float> rotations = input_.ReadStrandRotations();
        // The output then stays without rotations, as LayOut left it.
        if (type == IHair::None || rotations.empty()) return;

        // For a rotation per hair this single value is already the result; the two lines below
        // handle the other types.
        std::vector<float> gathered(type == IHair::PerHair ? 1 : output_.GetElementCount(type), rotations[0]);
        // The type is spelled out because template deduction does not look through the conversion
        // from a vector to a Span.
        if (type == IHair::PerStrand) Gather<float>(type, rotations, gathered);
        if (type == IHair::PerVertex) ForEachStrandPair<float>(rotations, gathered, ResampleTwists);
        output_.SetStrandRotationsDataTypeImpl(type);
        output_.SetStrandRotationsImpl(0, static_cast<int>(gathered.size()), gathered.data(), type);
        // The frames went over as the input's rotations have turned them, and so did those rotations.
        if (const auto* hair = dynamic_cast<const HairBaseSA*>(&output_)) hair->ForgetRotationsOfStoredFrames();
    }

    /// Per-vertex rotations add up along a strand, so each goes whole to the first point at or after its place.
    static void ResampleTwists(Span<const float> source, Span<float> target) {
        std::ranges::fill(target, 0.0f);
        // At least one segment is assumed, so that a source of a single point does not divide by
        // zero. The 64-bit type also keeps the product below from overflowing an int.
        const std::int64_t sourceSegments = std::max(source.size() - 1, 1), targetSegments = target.size() - 1;
        // Adding half-open shares is avoided by rounding the place up: from 5 points to 3, source
        // points 0 to 4 go to 0, 1, 1, 2, 2. Values that meet are summed and points that receive
        // none stay at zero, so the strand's total twist is kept.
        for (int i = 0; i < source.size() && !target.empty(); ++i)
            target[static_cast<int>((i * targetSegments + sourceSegments - 1) / sourceSegments)] += source[i];
    }

    template <class Root>
    void GatherRoots(Span<const Root> from, Span<Root> to) const {
        // The copied roots still name input strands; for a root on a strand, `faceIndex` is a
        // strand index, which the rest of the method turns into an output index.
        Gather(IHair::PerStrand, from, to);
        std::vector<int> firstCopies(from.size(), NoRootFace);
        // Running backwards lets the lowest copy write last and win. Sources 2, 0, 2 map strand 2
        // to 0 and strand 0 to 1, while strand 1 has no copy and keeps NoRootFace.
        for (int strand = from.empty() ? 0 : sources_.size(); strand-- > 0;) firstCopies[sources_[strand]] = strand;
        for (Root& root : to) {
            if (!IsRootedOnStrand(root) || root.faceIndex < 0 || root.faceIndex >= from.size()) continue;
            root.faceIndex = firstCopies[root.faceIndex];
            if (root.faceIndex == NoRootFace) root = {NoRootFace, {}};
        }
    }

    void GatherGuideLists() {
        const GuideLists lists = input_.ReadGuideLists();
        std::vector<unsigned> starts;
        std::vector<GuideDependency2> guides;
        for (const int source : sources_) {
            // Each start is the number of guides stored so far. If lists 0 and 1 hold 2 and 3
            // guides, sources 1, 0 give the starts 0, 3 and five guides in all.
            starts.push_back(static_cast<unsigned>(guides.size()));
            const Span<const GuideDependency2> list = lists[source];
            guides.insert(guides.end(), list.begin(), list.end());
        }
        output_.SetGuideDependencies2Impl(0, sources_.size(), starts.data(), static_cast<int>(guides.size()),
                                          guides.data());
    }

    const IHair& input_;
    IHair& output_;
    Span<const int> sources_;
    StrandLayout inputLayout_;
};

}  // namespace

void RepeatStrands(const IHair& input, Span<const int> sources, IHair& output) {
    const StrandLayout layout = input.GetStrandLayout();
    std::vector<int> pointCounts(sources.size());
    std::ranges::transform(sources, pointCounts.begin(), [&](int source) { return layout[source].vertexCount; });

    Gatherer gatherer(input, sources, output);
    gatherer.LayOut(pointCounts, input.HasStrandTopology());
    // In this order the frames are already written when GatherRotations makes the output forget
    // the rotations of its stored frames.
    gatherer.GatherAttachments();
    gatherer.GatherValues();
    output.InvalidateGeometryCache();
}

void ChangePointCounts(const IHair& input, Span<const int> pointCounts, bool storeTopology, IHair& output) {
    // No sources are passed, so each strand reads from the input strand of the same index.
    Gatherer gatherer(input, {}, output);
    gatherer.LayOut(pointCounts, storeTopology);
    gatherer.GatherValues();
    output.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara
