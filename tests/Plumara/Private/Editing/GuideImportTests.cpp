/*
 * Feeds straight curves to the editor's ImportCurves and checks the guides that come out of it.
 * Guides are made on a flat mesh, the curves are paired with a transform, and the import then
 * either reshapes the guide whose root a curve starts near or adds a new one. Results are read
 * from the output guides, which hold the committed edit, or from the scratch hair passed to the
 * call. Tolerances are used where points are computed, and exact equality where a guide must not
 * have been touched.
 */
#include <gmock/gmock.h>

#include <set>

#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Strands/ICurves.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara {
namespace {

using Testing::IsNear;
using Testing::TestGuidesEditor;
using Testing::TestHair;
using Testing::TestMesh;

/// Straight curves from a start by an offset.
class Lines : public ICurves {
public:
    // Each pair is a start and an offset, not a start and an end, so the curve runs from first to
    // first + second.
    explicit Lines(std::vector<std::pair<Vector3f, Vector3f>> lines) : lines_(std::move(lines)) {}
    int GetCurveCount() const override { return static_cast<int>(lines_.size()); }
    // Linear in t: a start of (1, 1, 0) with an offset of (0, 0, 1) gives (1, 1, 0.5) at t = 0.5.
    // The offset's length is thus the curve's length.
    Vector3f GetPoint(int curve, float t, bool) const override {
        return lines_[curve].first + t * lines_[curve].second;
    }
    // The same at every t, as the curve is straight. The offset must not be zero, or there is no
    // direction to normalize.
    Vector3f GetDirection(int curve, float, bool) const override { return lines_[curve].second.normalized(); }

private:
    std::vector<std::pair<Vector3f, Vector3f>> lines_;
};

// The order of the members matters: the guides are rooted on the mesh and the editor is built from
// the guides, so each must be declared after what it uses.
struct ImportFixture {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestHair guides = TestHair::OnMesh(mesh, 2, 5, 1);
    TestGuidesEditor editor{guides};
    TestHair scratch;

    ImportFixture() { editor.SetDistributionMesh(&mesh); }

    // Reads the hair the editor was built from, so it gives the place of the root before the
    // import.
    Vector3f Root(int strand) const { return guides.GetStrandPoints(strand, IHair::Object)[0]; }

    void Import(const Lines& lines, int pointCount, const Xform3f& transform = Xform3f::Identity()) {
        const GuidesEditor::CurvesWithTransform curves[] = {{&lines, transform}};
        // The tests' near curves start 0.05 from a root. That is more than 0.01, but its square,
        // 0.0025, is less, so the match they expect fits a limit on the squared distance.
        editor.ImportCurves(scratch, &mesh, curves, Xform3f::Identity(), 0.01f, pointCount, nullptr);
    }
};

TEST(ImportCurves, ReshapesTheGuideItStartsAtAndAddsTheOthers) {
    ImportFixture f;
    // The first starts within the replace distance of guide 1 and leans over; the second lies away from both.
    const Vector3f far(1.3f, 1.4f, 0);
    // The second curve starts 0.5 above the mesh, so it must be lowered before it can be rooted
    // there.
    const Lines lines({{f.Root(1) + Vector3f(0.05f, 0, 0), {2, 0, 2}}, {far + Vector3f(0, 0, 0.5f), {0, 0, 1}}});
    f.Import(lines, 7);

    // Both curves go into a single edit.
    ASSERT_EQ(f.editor.GetCommits().size(), 1u);
    const IHair& output = f.editor.GetOutputGuides();
    ASSERT_EQ(output.GetStrandCount(), 3);
    const std::vector<Vector3f> reshaped = output.GetStrandPoints(1, IHair::Object);
    ASSERT_EQ(reshaped.size(), 5u) << "keeps its point count";
    // The five points span the whole curve, although seven were asked for: the tip ends at the
    // full offset from the root.
    EXPECT_THAT(reshaped[4] - reshaped[0], IsNear(Vector3f(2, 0, 2), 1e-4));
    EXPECT_EQ(output.GetStrandPoints(0, IHair::Object), f.guides.GetStrandPoints(0, IHair::Object));

    const std::vector<Vector3f> added = output.GetStrandPoints(2, IHair::Object);
    ASSERT_EQ(added.size(), 7u);
    EXPECT_THAT(added[0], IsNear(far, 1e-4)) << "grounded on the mesh";
    // The curve ran from z = 0.5 to 1.5 and the guide runs from 0 to 1, so the tip was lowered as
    // far as the root and the length is kept.
    EXPECT_THAT(added[6] - added[0], IsNear(Vector3f(0, 0, 1), 1e-4)) << "moved down as a whole";
    const std::vector<StrandId> ids = output.GetStrandIds();
    // A set drops duplicates, so a size of 3 means that no two of the three guides share an id.
    EXPECT_EQ(std::set<StrandId>(ids.begin(), ids.end()).size(), 3u) << "the new guide has an id of its own";
    MeshSurfacePosition root;
    output.GetSurfaceDependencies(2, 1, &root);
    EXPECT_GE(root.faceIndex, 0);
}

// A point count of -1 leaves the choice to the import. The guide here has 2 points, which the
// minimum raises to 3.
TEST(ImportCurves, TakesThePointCountOfTheFirstGuideAndAtLeastThree) {
    TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestGuidesEditor editor(TestHair::OnMesh(mesh, 1, 2, 1));
    TestHair scratch;
    const Lines lines({{{1, 1, 0}, {0, 0, 1}}});
    const GuidesEditor::CurvesWithTransform curves[] = {{&lines, Xform3f::Identity()}};
    editor.ImportCurves(scratch, nullptr, curves, Xform3f::Identity(), 0.01f, -1, nullptr);
    // Without a mesh the editable guides are back at one strand after the commit, and the imported
    // strand is found in the scratch hair.
    ASSERT_EQ(editor.GetEditableGuides().GetStrandCount(), 1) << "reverted";
    ASSERT_EQ(editor.GetCommits().size(), 1u);
    EXPECT_EQ(scratch.GetStrandCount(), 1);
    EXPECT_EQ(scratch.GetStrandPointCount(0), 3);

    // With no guide to take a count from, the import still makes 3 points.
    TestGuidesEditor empty(TestHair::Guides());
    empty.SetDistributionMesh(&mesh);
    empty.ImportCurves(scratch, &mesh, curves, Xform3f::Identity(), 0.01f, -1, nullptr);
    ASSERT_EQ(empty.GetOutputGuides().GetStrandCount(), 1);
    EXPECT_EQ(empty.GetOutputGuides().GetStrandPointCount(0), 3);
}

TEST(ImportCurves, GuidesOfOneLengthTakeACurveOfAnotherAsANewGuide) {
    const TestMesh mesh = TestMesh::Plane(4, 4, 4, 4);
    TestHair guides = TestHair::OnMesh(mesh, 2, 5, 1);
    guides.SetUsesStrandTopology(false);
    // All strands now share one count of 5, so an added guide cannot have a count of its own.
    guides.SetGlobalStrandPointCount(5);
    ASSERT_EQ(guides.GetStrandCount(), 2);
    const Testing::StrandPoints before = Testing::GetAllStrands(guides);
    // 5 equals the shared count and 7 does not; both must end as a guide of 5 points.
    for (const int pointCount : {5, 7}) {
        SCOPED_TRACE(pointCount);
        // A new editor for each count, so that the guide added in one round is not among the
        // guides of the next.
        TestGuidesEditor editor(guides);
        editor.SetDistributionMesh(&mesh);
        TestHair scratch;
        const Vector3f far(1.3f, 1.4f, 0);
        const Lines lines({{far, {0, 0, 1}}});
        const GuidesEditor::CurvesWithTransform curves[] = {{&lines, Xform3f::Identity()}};
        editor.ImportCurves(scratch, &mesh, curves, Xform3f::Identity(), 0.01f, pointCount, nullptr);

        // Replayed on the input, the new guide has the guides' point count, along the curve.
        const IHair& output = editor.GetOutputGuides();
        ASSERT_EQ(output.GetStrandCount(), 3);
        EXPECT_EQ(output.GetStrandPoints(0, IHair::Object), before[0]);
        EXPECT_EQ(output.GetStrandPoints(1, IHair::Object), before[1]);
        const std::vector<Vector3f> added = output.GetStrandPoints(2, IHair::Object);
        ASSERT_EQ(added.size(), 5u);
        EXPECT_THAT(added[0], IsNear(far, 1e-4));
        // Point 2 of 5 lies at 2 / 4 of the curve, hence half the offset.
        EXPECT_THAT(added[2] - added[0], IsNear(Vector3f(0, 0, 0.5f), 1e-4));
        EXPECT_THAT(added.back() - added[0], IsNear(Vector3f(0, 0, 1), 1e-4));
    }
}

TEST(ImportCurves, PlacesCurvesByTheirTransformInTheGuidesSpace) {
    ImportFixture f;
    const Lines lines({{{0, 0, 0}, {0, 0, 1}}});
    const Xform3f moved(1, 0, 0, 0, 1, 0, 0, 0, 1, 1.1f, -1.2f, 0);
    const GuidesEditor::CurvesWithTransform curves[] = {{&lines, moved}};
    // The last three numbers of a transform are its translation. The curve is moved to x = 1.1 and
    // the guides' object sits at x = 0.1, so in the guides' space the root is at 1.1 - 0.1 = 1.
    const Xform3f object(1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1f, 0, 0);
    f.editor.ImportCurves(f.scratch, &f.mesh, curves, object, 0.01f, 4, nullptr);
    ASSERT_EQ(f.editor.GetOutputGuides().GetStrandCount(), 3);
    EXPECT_THAT(f.editor.GetOutputGuides().GetStrandPoints(2, IHair::Object)[0], IsNear(Vector3f(1, -1.2f, 0), 1e-4));
}

TEST(ImportCurves, ACurveRootedAtItsEndGrowsFromThereWhetherItReshapesAGuideOrAddsOne) {
    // Hangs down onto the mesh, so its end is its root; the guide it makes grows up from there along it.
    const Vector3f rise(0.5f, 0, 1);
    for (const bool nearGuide : {true, false}) {
        SCOPED_TRACE(nearGuide ? "reshaping a guide" : "adding one");
        ImportFixture f;
        const Vector3f end = f.Root(1) + (nearGuide ? Vector3f(0.05f, 0, 0) : Vector3f(0.75f, 0.4f, 0));
        // Starts at the top and runs by -rise, which puts t = 1 on the mesh at the wanted root.
        const Lines lines({{end + rise, -rise}});
        f.Import(lines, 5);

        const IHair& output = f.editor.GetOutputGuides();
        ASSERT_EQ(output.GetStrandCount(), nearGuide ? 2 : 3);
        const std::vector<Vector3f> guide = output.GetStrandPoints(nearGuide ? 1 : 2, IHair::Object);
        ASSERT_EQ(guide.size(), 5u);
        EXPECT_THAT(guide[0], IsNear(end, 1e-4));
        // Checks the points between as well: point 2 must be at half the rise, (0.25, 0, 0.5). A
        // guide that kept the curve's own direction would fail here with the signs reversed.
        for (int k = 1; k < 5; ++k) EXPECT_THAT(guide[k] - guide[0], IsNear(rise * (k / 4.0f), 1e-4)) << k;
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
