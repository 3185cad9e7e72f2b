/*
 * Builds a hair from some strands of another, chosen by a list of indices or by a random share.
 * The share is turned into a list, and the list is handed to a copier that first works out where
 * each strand's points will lie, then shapes the target, and only then fills its arrays. The
 * source's frames must be up to date before the copy, and a hair that is its own target is read
 * from a snapshot. A share also records the longest strand length of the whole hair in the target.
 */
#include <algorithm>
#include <memory>
#include <numeric>

#include "NativeTools/ParallelFor.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Hair/Base/BaseStrandIndices.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {
namespace {

/// Copies some strands of one hair into another, back to back.
class SubsetCopy {
public:
    // Lays the chosen strands end to end: strands of 4, 3 and 5 points start at 0, 4 and 7, and
    // the total is 12. Source, target and the index array are only referred to, so they must
    // outlive the copy. A strand listed twice is copied twice.
    SubsetCopy(const IHair& source, IHair& target, Span<const int> strands)
        : source_(source), target_(target), strands_(strands), sourceLayout_(source.GetStrandLayout()) {
        topologies_.ResizeUninitialized(strands.size());
        for (int i = 0; i < strands.size(); ++i) {
            const int pointCount = sourceLayout_.Slice(source.ReadVertices(), strands[i]).size();
            // Tested before the total grows, and while the target is still untouched.
            QV_REQUIRE_RANGE(IsWellFormedRange(vertexCount_, pointCount));
            topologies_[i] = {vertexCount_, pointCount};
            vertexCount_ += pointCount;
        }
    }

    void Run() {
        ShapeTarget();
        if (strands_.empty()) return;

        // Vertices are copied as bare numbers, so the target must be in the source's space for
        // them to mean the same.
        target_.SetCoordinateSpaceInternal(source_.GetCoordinateSpace());
        if (source_.HasStrandTopology()) target_.SetStrandTopologies(0, strands_.size(), topologies_.data());
        Gather(IHair::PerVertex, source_.ReadVertices(), target_.WriteVertices());
        Gather(IHair::PerVertex, source_.ReadWidths(), target_.WriteWidths());
        Gather(IHair::PerStrand, source_.ReadStrandToObjectTransforms(), target_.WriteStrandToObjectTransforms());
        if (source_.HasSurfaceDependency()) CopyRoots();
        if (source_.HasStrandIds()) CopyIds();
        if (source_.HasGuideDependency()) CopyGuides();
        CopyRotations();
        CopyChannels(IHair::PerStrand);
        CopyChannels(IHair::PerVertex);
        CopyTextureCoordinates();
        // Comes last, as the arrays above are written directly and anything cached from them would
        // be out of date.
        target_.InvalidateGeometryCache();
    }

private:
    void ShapeTarget() {
        // Emptied first, so that nothing is carried through the resizes only to be overwritten.
        target_.SetStrandCount(0);
        target_.SetVertexCount(0);
        target_.SetUsesStrandTopology(source_.HasStrandTopology());
        // With 4 points to each strand, 12 vertices make 3 strands, so this number has to be in
        // place before the vertex count.
        if (!source_.HasStrandTopology()) target_.SetGlobalStrandPointCount(source_.GetGlobalStrandPointCount());
        target_.SetUseStrandRotations(source_.HasStrandRotations());
        target_.SetUsesGuideDependency(source_.HasGuideDependency());
        target_.SetUseSurfaceDependency(source_.HasSurfaceDependency());
        // Polygon roots are not copied, and any that the target had would take precedence over those that are.
        target_.SetUseSurfaceDependency2Impl(false);
        target_.SetUseStrandToObjectTransforms(source_.HasStrandToObjectTransforms());
        target_.SetUseWidths(source_.HasWidths());
        target_.SetUseStrandIds(source_.HasStrandIds());
        // Both counts come before any value: without topology and roots the strand count follows from the vertices.
        target_.SetStrandCount(strands_.size());
        target_.SetVertexCount(vertexCount_);
    }

    /// Copies the values of the chosen strands. Those that the source does not hold keep the target's defaults.
    template <class T>
    void Gather(IHair::StrandDataType type, Span<const T> from, Span<T> to) const {
        // An array that the source does not hold arrives empty, and there is nothing to copy.
        if (from.empty()) return;
        ForEachElement(strands_.size(), [&](int i) {
            const int strand = strands_[i];
            if (type == IHair::PerVertex) {
                // Read at the strand's place in the source and written at its place in the target.
                // Different entries of the list write to separate ranges, so their order does not
                // matter.
                const Span<const T> values = SliceOrEmpty(from, sourceLayout_[strand]);
                std::ranges::copy(values, to.subspan(topologies_[i].startingVertexIndex, values.size()).begin());
            } else if (strand < from.size()) {
                to[i] = from[strand];
            }
        });
    }

    // Copies the triangle roots, then renumbers base strands, since their indices count in the
    // source. A strand whose base was not chosen is left without a root.
    void CopyRoots() {
        const Span<MeshSurfacePosition> roots = target_.WriteSurfaceDependencies();
        Gather(IHair::PerStrand, source_.ReadSurfaceDependencies(), roots);
        if (std::ranges::none_of(roots, HasBaseStrand<MeshSurfacePosition>)) return;

        std::vector<int> newIndices(sourceLayout_.GetStrandCount(), NoRootFace);
        // Runs backwards so that the first copy of a repeated strand wins: for strands 5, 2, 5 the
        // entry for 5 is set to 2 and then to 0, and the entry for 2 is 1.
        for (int i = strands_.size() - 1; i >= 0; --i) newIndices[strands_[i]] = i;
        RenumberBaseStrands(roots,
                            [&](int base) { return base < std::ssize(newIndices) ? newIndices[base] : NoRootFace; });
    }

    void CopyIds() {
        // Begins with the source indices, which remain as ids for strands that the source's id
        // array does not reach.
        std::vector<StrandId> ids(strands_.begin(), strands_.end());
        Gather(IHair::PerStrand, source_.ReadStrandIds(), Span(ids));
        target_.SetStrandIds(0, strands_.size(), ids.data());
    }

    // Guide numbers refer to the guide hair, not to this one, so unlike base strands they are not
    // renumbered.
    void CopyGuides() {
        const GuideLists lists = source_.ReadGuideLists();
        auto records = Core::Array<GuideDependency>::Uninitialized(strands_.size());
        ForEachElement(strands_.size(), [&](int i) { records[i] = GuideDependency::FromList(lists[strands_[i]]); });
        target_.SetGuideDependencies(0, strands_.size(), records.data());
    }

    void CopyRotations() {
        const Span<float> rotations = target_.WriteStrandRotations();
        ForEachElement(rotations.size(),
                       [&](int i) { source_.GetStrandRotationsImpl(strands_[i], 1, &rotations[i], IHair::PerStrand); });
    }

    void CopyChannels(IHair::StrandDataType type) {
        const std::vector<StrandChannelName> names = source_.GetStrandChannelNames(type);
        const int channelCount = static_cast<int>(names.size());
        // The channels must exist before the loop can write their values.
        target_.SetStrandChannelCount(type, channelCount);
        target_.SetStrandChannelNames(type, 0, channelCount, names.data());
        for (int channel = 0; channel < channelCount; ++channel) {
            Gather(type, source_.ReadStrandChannel(type, channel), target_.WriteStrandChannel(type, channel));
        }
    }

    void CopyTextureCoordinates() {
        const int channelCount = source_.GetTextureCoordinateChannelCount();
        target_.SetTextureCoordinateChannelCount(channelCount);
        for (int channel = 0; channel < channelCount; ++channel) {
            const IHair::StrandDataType type = source_.GetTextureCoordinateDataType(channel);
            // Gather treats whatever is not per vertex as per strand, so other types have to be
            // stopped here.
            if (type != IHair::PerStrand && type != IHair::PerVertex) QV_THROW(Logic, nullptr);
            Gather(type, source_.ReadTextureCoordinates(channel), target_.WriteTextureCoordinates(channel, type));
        }
    }

    const IHair& source_;
    IHair& target_;
    const Span<const int> strands_;
    const StrandLayout sourceLayout_;
    /// Of the chosen strands in the target.
    Core::Array<StrandTopology> topologies_;
    // While the constructor runs, this is also the start of the next strand.
    int vertexCount_ = 0;
};

}  // namespace

void HairBaseSA::GetSubset(IHair& target, const int* strandIndices, int count, const IPolygonMeshSA* mesh) const {
    // A target of another class throws here, before anything has changed.
    auto& targetHair = dynamic_cast<HairBaseSA&>(target);
    // Must come before the copy reads the frames: that read validates without a mesh, which would
    // mark them valid without placing the roots on it. Changed rotations of stored frames are then
    // turned in as well.
    ValidateStrandToObjectTransformsImpl(mesh, false);
    TurnFramesByChangedRotations();

    std::unique_ptr<IHair> snapshot;
    // Shaping the target empties it, which would destroy the source if both are the same hair. The
    // snapshot lives until the copy is done.
    if (&targetHair == this) {
        snapshot.reset(Instantiate());
        snapshot->CopyFrom(*this);
    }
    const IHair* source = snapshot ? snapshot.get() : this;
    SubsetCopy copy(*source, target, {strandIndices, count});
    targetHair.usesTopologyOrientation_ = usesTopologyOrientation_;
    copy.Run();
    // The frames went over as the rotations that went with them have turned them.
    targetHair.ForgetRotationsOfStoredFrames();
}

// A recorded reference length takes precedence, so a subset of a subset still answers for the
// first whole. Zero means that none is recorded, and is also the result for a hair without
// strands.
float HairBaseSA::GetLengthOfLongestInWhole() const {
    if (referenceLength_ != 0) return referenceLength_;
    // The longest is the same however the strands are split into blocks.
    const auto longestOfBlock = [&](int first, int last) {
        float longest = 0;
        for (int strand = first; strand < last; ++strand) longest = std::max(longest, GetStrandLength(strand));
        return longest;
    };
    return ParallelReduce(0, GetStrandCount(), 0.0f, longestOfBlock, [](float a, float b) { return std::max(a, b); });
}

namespace {
constexpr float AlmostNone = 0.00001f;
constexpr float AlmostAll = 0.99999f;
}  // namespace

void HairBaseSA::GetSubset(IHair& target, float fraction, const IPolygonMeshSA* mesh) const {
    // The target is left as it is, not emptied.
    if (fraction <= AlmostNone) return;
    // The share stands for the whole hair: each strand is shaped as it is there, and a share of all of it as well, so
    // that operators that take strands' shares of the longest agree with a render, whatever changes lengths after.
    const float longest = GetLengthOfLongestInWhole();
    if (fraction >= AlmostAll) {
        target.CopyFrom(*this);
        return dynamic_cast<HairBaseSA&>(target).SetReferenceLength(longest);
    }
    // After the two limits above, only a fraction that is not a number can fail this.
    if (!QV_VERIFY(fraction > 0.0f && fraction <= 1.0f)) return;

    const std::vector<int> strands = ChooseSubset(fraction);
    GetSubset(target, strands.data(), static_cast<int>(strands.size()), mesh);
    // The length was measured before the copy, so it holds even when the target is this hair.
    dynamic_cast<HairBaseSA&>(target).SetReferenceLength(longest);
}

// Draws once for each strand, so the number chosen varies: 0.25 of 1000 strands gives about 250.
// The indices come out ascending and without repeats.
std::vector<int> HairBaseSA::ChooseSubset(float fraction) const {
    if (fraction <= AlmostNone || !(fraction < AlmostAll)) {
        std::vector<int> strands(fraction <= AlmostNone ? 0 : GetStrandCount());
        std::iota(strands.begin(), strands.end(), 0);
        return strands;
    }
    static const RandomGeneratorContext context(ProjectId::Hair, AlgorithmId{1}, 0, 1);
    // A new generator starts from the same fixed context on each call, so the same strand count
    // and fraction give the same strands.
    UniformRandomGenerator random(context);
    std::vector<int> strands;
    for (int strand = 0, strandCount = GetStrandCount(); strand < strandCount; ++strand) {
        if (random.GetNextBernoulliBoolValue(fraction)) strands.push_back(strand);
    }
    return strands;
}

}  // namespace Quorvel::Plumara
