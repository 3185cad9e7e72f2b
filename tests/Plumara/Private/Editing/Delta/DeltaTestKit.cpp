/*
 * Builds guides on a mesh, edits them by hand or at random, and takes the differences between two
 * states through apply, save and load so that tests can compare the results. EditRandomly drives a
 * RandomEditor, which uses the same Bend, SetRotation and Plant helpers that tests can call
 * directly. The editing helpers change the guides' coordinate space and leave it changed, so each
 * sets the space it needs before it touches any points. ExpectSameGuides is the final comparison,
 * with a tolerance for rounding.
 */
#include "DeltaTestKit.h"

#include <numeric>

#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Support/Foundation/MemoryStream.h"

namespace Quorvel::Testing {

using namespace Plumara;

namespace {

// The space is set first because it decides which coordinates the points hold while the strand
// frames change beneath them.
void RebuildFrames(TestHair& guides, const TestMesh& mesh, IHair::CoordinateSpace keptSpace) {
    guides.SetCoordinateSpace(keptSpace);
    guides.UpdateStrandTransformationsFromDistributionMesh(&mesh, 0, -1, true, false);
}

// Makes random edits that a delta should be able to replay. The random numbers all come from the
// caller's generator, so the same seed and guides lead to the same kinds of edits. One editor
// stands for one edit of several steps, and what it has planted limits its later steps.
class RandomEditor {
public:
    RandomEditor(TestHair& guides, const TestMesh& mesh, std::mt19937& random)
        : guides_(guides), mesh_(mesh), random_(random) {}

    void Edit() {
        // Needs at least one strand, since Pick divides by the count. The deletion below keeps to
        // this by leaving two or more.
        const int strand = Pick(guides_.GetStrandCount());
        const StrandId id = guides_.ReadStrandIds()[strand];
        // Both 7 and 8 fall to the default, so channels are edited twice as often as anything
        // else.
        switch (Pick(9)) {
            case 0: return Bend(guides_, strand, {Real(), Real(), Real()});
            case 1:
                // The rotation of a guide that was planted in the same edit is not replayed.
                if (!isPlanted_) SetRotation(guides_, mesh_, strand, Real());
                return;
            case 2: return MoveRoot(strand);
            case 3: isPlanted_ = true; return Plant(guides_, mesh_, Root(), random_());
            case 4:
                if (guides_.GetStrandCount() > 2) guides_.DeleteStrands(&id, 1);
                return;
            case 5:
                // Groups are switched on before the write, as the guides may not have had any
                // until now.
                guides_.SetUsesStrandGroups(true);
                guides_.WriteStrandGroups()[strand] = Pick(4);
                return;
            case 6:
                return Pick(2) ? guides_.SetSelectedStrandIdSet(std::vector{id})
                               : guides_.SetHiddenStrandIdSet(std::vector{id});
            default: return EditChannel(Pick(2) ? IHair::PerStrand : IHair::PerVertex, strand);
        }
    }

private:
    // Gives 0 to count - 1; count must not be zero.
    int Pick(int count) { return static_cast<int>(random_() % count); }
    // Gives 0.001 to 1 in steps of a thousandth and never 0, so an edit by this amount is never an
    // empty one.
    float Real() { return static_cast<float>(Pick(1000) + 1) / 1000; }

    MeshSurfacePosition Root() {
        // Each of the two weights is at most 0.5, so the third cannot fall below zero and the root
        // stays within its triangle. Two draws of 1 give 0.5, 0.5 and 0, a point on an edge.
        const float u = Real() / 2, v = Real() / 2;
        return {Pick(mesh_.GetTriangleCount()), {u, v, 1 - u - v}};
    }

    void MoveRoot(int strand) {
        // In strand space the points are relative to the root, so the strand keeps its shape when
        // it moves to the new place.
        guides_.SetCoordinateSpace(IHair::Strand);
        guides_.WriteSurfaceDependencies()[strand] = Root();
        RebuildFrames(guides_, mesh_, IHair::Strand);
        if (!isPlanted_ && Pick(2)) SetRotation(guides_, mesh_, strand, Real());
    }

    void EditChannel(IHair::StrandDataType type, int strand) {
        const int count = guides_.GetStrandChannelCount(type);
        // Without any channel one has to be added, and the test for zero also keeps Pick below
        // from dividing by it. Otherwise a quarter of the edits add, and the rest are split evenly
        // between deleting and writing a value.
        if (count == 0 || Pick(4) == 0) {
            // A random number serves as the name, which makes a clash with an existing channel
            // unlikely.
            guides_.AddChannel(type, std::to_wstring(random_()), std::vector(guides_.GetElementCount(type), Real()));
            return;
        }
        const int channel = Pick(count);
        if (Pick(2)) {
            guides_.DeleteStrandChannels(type, &channel, 1);
        } else if (type == IHair::PerStrand) {
            guides_.WriteStrandChannel(type, channel)[strand] = Real();
        } else {
            // Writes one of the strand's first five values, so guides edited at random need at
            // least five points in each strand.
            guides_.GetStrandLayout().Slice(guides_.WriteStrandChannel(type, channel), strand)[Pick(5)] = Real();
        }
    }

    TestHair& guides_;
    const TestMesh& mesh_;
    std::mt19937& random_;
    // Once set it stays set for this editor, so no later step turns any strand, not just the
    // planted one.
    bool isPlanted_ = false;
};

}  // namespace

TestHair MakeGuides(const TestMesh& mesh, int count, int pointCount) {
    TestHair guides = TestHair::OnMesh(mesh, count, pointCount);
    guides.WithIdsFrom(100);
    for (int strand = 0; strand < count; ++strand) Bend(guides, strand, {0.3f, 0.2f, 0.1f});
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        std::vector<float> values(guides.GetElementCount(type));
        for (const wchar_t* name : {L"a", L"b", L"c"}) {
            // Values count up from the code of the channel's letter: "a" holds 97, 98, 99 and so
            // on, "b" starts at 98. Elements differ within a channel, and so do the channels at
            // any one element, so a mix-up shows.
            std::iota(values.begin(), values.end(), static_cast<float>(*name));
            guides.AddChannel(type, name, values);
        }
    }
    return guides;
}

void Bend(TestHair& guides, int strand, const Vector3f& tipOffset) {
    guides.SetCoordinateSpace(IHair::Strand);
    // The offset is given in object space but the points are in strand space, so it is turned into
    // the strand's own frame first.
    const Vector3f offset = TransformVector(Inverse(guides.ReadStrandToObjectTransforms()[strand]), tipOffset);
    const Span<Vector3f> points = guides.GetStrandLayout().Slice(guides.WriteVertices(), strand);
    // The root stays put and the offset grows evenly to the tip: with five points they move by 0,
    // 1/4, 1/2, 3/4 and all of it. A strand of one point skips the loop, and with it a division by
    // zero.
    for (int point = 1; point < points.size(); ++point)
        points[point] += offset * (float(point) / float(points.size() - 1));
}

void SetRotation(TestHair& guides, const TestMesh& mesh, int strand, float angle) {
    guides.SetCoordinateSpace(IHair::Object);
    // The angle alone does not bring the frames up to date; the rebuild that follows works them
    // out from the mesh again.
    guides.SetStrandRotationsImpl(strand, 1, &angle, IHair::PerStrand);
    RebuildFrames(guides, mesh, IHair::Object);
}

void Plant(TestHair& guides, const TestMesh& mesh, const MeshSurfacePosition& root, StrandId id) {
    constexpr int PointCount = 5;
    guides.SetCoordinateSpace(IHair::Strand);
    // Both counts are read before anything grows, as they become the new strand's index and first
    // vertex. With 3 strands of 5 points, the new one is strand 3 and starts at vertex 15.
    const int strand = guides.GetStrandCount(), firstVertex = guides.GetVertexCount();
    guides.SetVertexCount(firstVertex + PointCount);
    guides.SetStrandCount(strand + 1);
    guides.WriteStrandTopologies()[strand] = {firstVertex, PointCount};
    guides.WriteSurfaceDependencies()[strand] = root;
    guides.SetStrandIds(strand, 1, &id);
    // In strand space this is a straight strand along z, four units long, with its first point on
    // the root.
    for (int point = 0; point < PointCount; ++point) guides.WriteVertices()[firstVertex + point] = {0, 0, point};
    // Comes last, since the frame depends on the root written above.
    RebuildFrames(guides, mesh, IHair::Strand);
}

void EditRandomly(TestHair& guides, const TestMesh& mesh, std::mt19937& random) {
    // One editor for all five steps, so that a strand planted in one of them is remembered in the
    // next.
    RandomEditor editor(guides, mesh, random);
    for (int edit = 0; edit < 5; ++edit) editor.Edit();
}

GuidesDelta Diff(const TestHair& before, const TestHair& after, bool multiResolution) {
    return {before, after, ChangedHairComponents::All, multiResolution};
}

// The guides are taken by value, so the caller's own stay as they were and can serve as the
// starting point again.
TestHair Applied(const GuidesDelta& delta, TestHair guides, const TestMesh* mesh) {
    delta.Apply(guides, mesh);
    return guides;
}

std::vector<ValueList::Value> ToValues(const GuidesDelta& delta, GuidesDelta::Changes changes) {
    ValueList list;
    delta.Save(list, changes);
    return list.values;
}

std::string ToChunks(const GuidesDelta& delta) {
    MemoryStream memory;
    EXPECT_TRUE(delta.Save(*memory.Writer()));
    // The bytes are read only after the saving statement has ended. A failed save is reported but
    // does not stop the test, so the bytes may then be incomplete.
    return memory.bytes;
}

GuidesDelta ReloadedFromValues(const GuidesDelta& delta) {
    ValueList list(ToValues(delta));
    // Loading starts from an empty delta, so whatever it holds afterwards came from the saved
    // values.
    GuidesDelta loaded;
    EXPECT_TRUE(loaded.Load(list));
    return loaded;
}

GuidesDelta ReloadedFromChunks(const GuidesDelta& delta) {
    MemoryStream memory(ToChunks(delta));
    GuidesDelta loaded;
    EXPECT_TRUE(loaded.Load(*memory.Reader()));
    return loaded;
}

std::wstring GetChannelNames(const TestHair& guides, IHair::StrandDataType type) {
    std::wstring joined;
    for (const StrandChannelName& name : static_cast<const IHair&>(guides).GetStrandChannelNames(type)) {
        // Puts a comma before each name but the first, as in "a,b,c", so that one comparison
        // covers both the names and their order.
        joined.append(joined.empty() ? L"" : L",").append(name.View());
    }
    return joined;
}

void ExpectSameGuides(const TestHair& actual, const TestHair& expected) {
    constexpr float Tolerance = 2e-4f;
    // Strands are compared by index, so their order counts. Unequal counts end the comparison
    // here, before an index could run past the shorter set.
    ASSERT_EQ(actual.GetStrandCount(), expected.GetStrandCount());
    const HairSelectionStatus actualStatus(actual, true, true, true), expectedStatus(expected, true, true, true);
    const StrandPoints actualPoints = GetAllStrands(actual), expectedPoints = GetAllStrands(expected);
    const auto getGroup = [](const IHair& hair, int strand) {
        // Guides without groups count as having each strand in group 0, so they match guides whose
        // groups are all 0.
        return hair.HasStrandGroups() ? hair.ReadStrandGroups()[strand] : 0;
    };

    for (int strand = 0; strand < actual.GetStrandCount(); ++strand) {
        SCOPED_TRACE(testing::Message() << "strand " << strand);
        ASSERT_EQ(actualPoints[strand].size(), expectedPoints[strand].size());
        for (size_t point = 0; point < actualPoints[strand].size(); ++point) {
            ASSERT_THAT(actualPoints[strand][point], IsNear(expectedPoints[strand][point], Tolerance));
        }
        // Roots must match exactly, whereas positions and angles are allowed a rounding.
        EXPECT_EQ(Delta::GetRoot(actual, strand), Delta::GetRoot(expected, strand));
        EXPECT_NEAR(Delta::GetRotation(actual, strand), Delta::GetRotation(expected, strand), Tolerance);
        EXPECT_EQ(getGroup(actual, strand), getGroup(expected, strand));
        EXPECT_EQ(actualStatus.IsSelected(strand), expectedStatus.IsSelected(strand));
        EXPECT_EQ(actualStatus.IsHidden(strand), expectedStatus.IsHidden(strand));
        EXPECT_EQ(actualStatus.IsFrozen(strand), expectedStatus.IsFrozen(strand));
    }
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        // The names are settled first: the loop below pairs channels by number, which only makes
        // sense if both sides have the same ones in the same order.
        ASSERT_EQ(GetChannelNames(actual, type), GetChannelNames(expected, type));
        for (int channel = 0; channel < actual.GetStrandChannelCount(type); ++channel) {
            // Pointwise also fails when the two lists differ in length.
            EXPECT_THAT(
                ToVector(actual.ReadStrandChannel(type, channel)),
                testing::Pointwise(testing::FloatNear(Tolerance), ToVector(expected.ReadStrandChannel(type, channel))));
        }
    }
}

}  // namespace Quorvel::Testing
