// Appending one hair to another, and blending between two.

#include <algorithm>
#include <memory>

#include "Geometry/Native/Interpolation.h"
#include "Geometry/Native/PointBlend.h"
#include "NativeTools/HashCombine.h"
#include "Plumara/Private/Hair/Base/BaseStrandIndices.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {
namespace {

/// Copies what there is of `from` to the elements of `to` from `offset` on.
template <class T>
void CopyTo(Span<const T> from, Span<T> to, int offset) {
    // An offset at or past the end copies nothing, which also keeps &to[offset] from being formed
    // for an empty target. Otherwise the shorter of source and remaining room decides: 10 elements
    // going into a target of 12 at offset 5 copy only 7.
    if (offset < to.size()) CopyElements(from.data(), std::min(from.size(), to.size() - offset), &to[offset]);
}

/// Appends the strands of one hair to another, whose coordinate space it shares.
class Appender {
public:
    // The old counts and switches are read here, before Run changes them. `other` must not be the
    // same object as `hair`, or growing the one would alter the source while it is being read;
    // CombineWith passes a snapshot in that case.
    Appender(IHair& hair, const IHair& other)
        : hair_(hair),
          other_(other),
          firstStrand_(hair.GetStrandCount()),
          firstVertex_(hair.GetVertexCount()),
          addedStrandCount_(other.GetStrandCount()),
          hadTopology_(hair.HasStrandTopology()),
          hadTransforms_(hair.HasStrandToObjectTransforms()) {
        QV_REQUIRE_RANGE(IsWellFormedRange(firstStrand_, addedStrandCount_) &&
                         IsWellFormedRange(firstVertex_, other.GetVertexCount()));
    }

    // Grow comes first, because the steps after it write into the enlarged arrays and test
    // switches that it may have turned on. Roots, guides and ids are appended only where both
    // hairs have them; a hair without them does not gain them here.
    void Run(int idSeed) {
        Grow();
        CopyTo(other_.ReadVertices(), hair_.WriteVertices(), firstVertex_);
        CopyTo(other_.ReadWidths(), hair_.WriteWidths(), firstVertex_);
        if (hair_.HasStrandTopology()) AppendTopologies();
        if (hair_.HasStrandToObjectTransforms()) AppendTransforms();
        if (hair_.HasSurfaceDependency() && other_.HasSurfaceDependency()) AppendRoots();
        if (hair_.HasGuideDependency() && other_.HasGuideDependency()) AppendGuides();
        if (hair_.HasStrandIds() && other_.HasStrandIds()) AppendIds(idSeed);
        AppendTextureCoordinates();
    }

private:
    void Grow() {
        // One shared point count can stay only if the other hair has the same one and no topology
        // of its own. An empty count adopts the other's: 0 and 8 give 8 without topology, 8 and 8
        // change nothing, while 16 and 8 turn topology on.
        if (!hadTopology_) {
            const int otherPointCount = other_.GetGlobalStrandPointCount();
            if (hair_.GetGlobalStrandPointCount() == 0) hair_.SetGlobalStrandPointCount(otherPointCount);
            if (other_.HasStrandTopology() || hair_.GetGlobalStrandPointCount() != otherPointCount) {
                hair_.SetUsesStrandTopology(true);
            }
        }
        if (other_.HasStrandToObjectTransforms()) hair_.SetUseStrandToObjectTransforms(true);
        hair_.SetStrandCount(firstStrand_ + addedStrandCount_);
        hair_.SetVertexCount(firstVertex_ + other_.GetVertexCount());
    }

    void AppendTopologies() {
        const Span<StrandTopology> topologies = hair_.WriteStrandTopologies();
        // Topology that was only just turned on says nothing yet about the old strands, so their
        // ranges are written out from the shared point count. With 16 points each, strand 2 gets
        // start 32 and count 16.
        if (!hadTopology_) {
            const StrandLayout layout(firstStrand_, hair_.GetGlobalStrandPointCount());
            ForEachElement(firstStrand_, [&](int strand) { topologies[strand] = layout[strand]; });
        }
        const StrandLayout layout = other_.GetStrandLayout();
        // The other hair's vertices now lie behind the old ones, so each start moves by
        // firstVertex_ while the count stays. After 100 old vertices, the range {16, 8} becomes
        // {116, 8}.
        ForEachElement(addedStrandCount_, [&](int i) {
            topologies[firstStrand_ + i] = {firstVertex_ + layout[i].startingVertexIndex, layout[i].vertexCount};
        });
    }

    void AppendTransforms() {
        const Span<Xform3f> transforms = hair_.WriteStrandToObjectTransforms();
        // Old strands that had no transforms get the identity, which is also what GetConversion
        // assumes for a missing one, so their points stay where they were.
        if (!hadTransforms_) FillElements(transforms.data(), firstStrand_, Xform3f::Identity());
        CopyTo(other_.ReadStrandToObjectTransforms(), transforms, firstStrand_);
    }

    void AppendRoots() {
        const Span<MeshSurfacePosition> roots = hair_.WriteSurfaceDependencies();
        CopyTo(other_.ReadSurfaceDependencies(), roots, firstStrand_);
        // The copied base indices still count from the other hair's first strand. With 100 old and
        // 20 added strands, base 3 becomes 103, and base 25, which names no added strand, becomes
        // NoRootFace. Only the appended part is renumbered; the old roots are already right.
        RenumberBaseStrands(roots.subspan(firstStrand_),
                            [&](int base) { return base < addedStrandCount_ ? firstStrand_ + base : NoRootFace; });
    }

    void AppendGuides() {
        Core::Array<GuideDependency> records(addedStrandCount_);
        other_.GetGuideDependencies(0, addedStrandCount_, records.data());
        hair_.SetGuideDependencies(firstStrand_, addedStrandCount_, records.data());
    }

    void AppendIds(int idSeed) {
        std::vector<StrandId> ids = other_.GetStrandIds();
        for (StrandId& id : ids) {
            // The hash starts afresh from the seed for each strand, so a new id depends only on
            // the seed and the old id, not on the strand's place in the list. The same seed gives
            // the same ids again.
            auto hash = static_cast<std::uint64_t>(idSeed);
            HashCombine(hash, id);
            id = static_cast<StrandId>(hash);
        }
        hair_.SetStrandIds(firstStrand_, addedStrandCount_, ids.data());
    }

    /// Where only one hair has a channel, the strands of the other get zeros.
    void AppendTextureCoordinates() {
        // Must be read before the channel count is raised, since it later tells the channels this
        // hair already had from the new ones.
        const int oldChannelCount = hair_.GetTextureCoordinateChannelCount();
        const int otherChannelCount = other_.GetTextureCoordinateChannelCount();
        hair_.SetTextureCoordinateChannelCount(std::max(oldChannelCount, otherChannelCount));
        for (int channel = 0; channel < otherChannelCount; ++channel) {
            // A channel that already exists keeps this hair's data type, and the other hair is
            // asked for its values in that type. A new channel takes the type from the other hair.
            const IHair& decider = channel < oldChannelCount ? hair_ : other_;
            const IHair::StrandDataType type = decider.GetTextureCoordinateDataType(channel);
            // Grow has already raised the counts, so the added elements are the last ones. How
            // many there are depends on the type, hence the other hair's element count for that
            // type.
            const Span<Vector3f> added =
                hair_.WriteTextureCoordinates(channel, type).last(other_.GetElementCount(type));
            other_.GetTextureCoordinates(channel, 0, added.size(), added.data(), type);
        }
    }

    IHair& hair_;
    const IHair& other_;
    const int firstStrand_;
    const int firstVertex_;
    const int addedStrandCount_;
    // Grow may turn both switches on, so the earlier state is kept to tell whether the old strands
    // still need ranges or transforms filled in.
    const bool hadTopology_;
    const bool hadTransforms_;
};

void BlendStrand(Span<Vector3f> points, Span<const Vector3f> goal, float amount, std::vector<Vector3f>& scratch) {
    // The strand keeps its own point count. Scratch first takes on that size, then receives the
    // goal resampled to it, so the loop below can pair points by index. The caller owns scratch
    // and reuses it from strand to strand.
    if (goal.size() != points.size()) {
        scratch.assign(points.begin(), points.end());
        Geometry::Reinterpolate(goal, scratch);
        goal = scratch;
    }
    // From 1 upwards the goal is copied exactly, without rounding and without overshooting: an
    // amount of 1.5 also ends on the goal.
    if (!(amount < 1)) {
        std::ranges::copy(goal, points.begin());
        return;
    }
    // Far from the origin, a strand blending towards another in its plane keeps to it.
    const Geometry::PointBlend blend =
        Geometry::MustKeepSharedAlong(points) ? Geometry::BlendKeepingShared : Geometry::Blend;
    for (int i = 0; i < points.size(); ++i) points[i] = blend(points[i], goal[i], amount);
}

}  // namespace

void HairBaseSA::CombineWith(const IHair& other, int idSeed) {
    std::unique_ptr<IHair> snapshot;
    // Appending a hair to itself would resize the arrays it is reading from, so it reads from a
    // copy.
    if (&other == this) {
        snapshot.reset(Instantiate());
        snapshot->CopyFrom(other);
    }
    // Vertices are copied as raw numbers, so both hairs must be in one space. This converts the
    // other hair in place although it is const; for a hair appended to itself it does nothing.
    other.SetCoordinateSpace(coordinateSpace_);
    Appender(*this, snapshot ? *snapshot : other).Run(idSeed);
    boundingBoxValid_ = false;
}

void HairBaseSA::BlendWith(const IHair& other, float amount) {
    constexpr float AlmostNone = 0.00001f;
    // Written as a negation so that a NaN amount also returns here, before either hair is
    // converted.
    if (!(amount > AlmostNone)) return;

    const StrandLayout layout = GetStrandLayout();
    const StrandLayout otherLayout = other.GetStrandLayout();
    const Span<const StrandId> otherIds = other.ReadStrandIds();
    // Entry i is the strand of this hair that shares its id with strand i of the other, or
    // negative if there is none. The smaller of the two sizes keeps i valid for both the ids and
    // the layout.
    std::vector<int> partners(std::min(otherIds.size(), otherLayout.GetStrandCount()));
    const int count = static_cast<int>(partners.size());
    GetStrandIndices(otherIds.data(), count, partners.data());

    // Strand space differs from strand to strand, so points of two hairs can only be compared in
    // object space. Both conversions come before the vertex spans are taken.
    SetCoordinateSpace(Object);
    other.SetCoordinateSpace(Object);
    const Span<Vector3f> vertices = WriteVertices();
    const Span<const Vector3f> otherVertices = other.ReadVertices();
    ParallelFor(0, count, [&](int first, int last) {
        // One buffer per block, so that threads do not share it and it need not be allocated anew
        // for each strand.
        std::vector<Vector3f> scratch;
        for (int strand = first; strand < last; ++strand) {
            if (partners[strand] < 0) continue;
            BlendStrand(layout.Slice(vertices, partners[strand]), otherLayout.Slice(otherVertices, strand), amount,
                        scratch);
        }
    });
    boundingBoxValid_ = false;
}

}  // namespace Quorvel::Plumara
