/*
 * Checks how splines are resampled into guides of a fixed point count, which frame each guide is
 * stored in and which input is refused. The fixture holds the splines, the wrappers built from
 * them and the guides for the length of a test: AddSpline fills the first two, and Update runs a
 * new generator over the wrappers into the same guides. A second Update in a test therefore starts
 * from what the first one left, which several tests rely on. Points pass through the spline's
 * placement and the generator's transform into strand space, and through the strand's frame into
 * object space.
 */
#include "Plugins/Plumara/Private/GuidesFromCurvesGenerator.h"

#include "Platform/Host/Objects/SplineObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/C4DCurveWrapper.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Guides;

Xform3f Translation(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

class GuidesFromCurvesTest : public PluginTest {
protected:
    /// A straight spline of three points, placed by `placement`.
    const SplineObject& AddSpline(const std::vector<Vector>& points, const Matrix& placement) {
        // The list holds pointers, so a spline keeps its address when a later call makes the list
        // grow. The local reference is to the list's element and is good only until the next
        // emplace_back.
        std::unique_ptr<SplineObject>& spline =
            splines_.emplace_back(SplineObject::Alloc(int(points.size()), SPLINETYPE::LINEAR));
        std::ranges::copy(points, spline->GetPointW().begin());
        spline->SetMg(placement);
        curves_.emplace_back(*spline, Matrix(), 0);
        return *spline;
    }

    // With no `transforms`, SetCurveTransforms is not called at all, which is a different input
    // from passing an empty list.
    bool Update(int pointCount, const std::vector<Xform3f>* transforms = nullptr,
                const Xform3f& transform = Xform3f::Identity()) {
        GuidesFromCurvesGenerator generator(&guides_, pointCount);
        generator.transform_ = transform;
        generator.SetCurves(curves_);
        if (transforms) generator.SetCurveTransforms(*transforms);
        return generator.UpdateState();
    }

    std::vector<std::unique_ptr<SplineObject>> splines_;
    C4DCurveWrapper::List curves_;
    Guides guides_;
};

TEST_F(GuidesFromCurvesTest, EachSplineBecomesAGuideInItsStartFrame) {
    AddSpline({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 2, 0)}, MatrixMove(Vector(5, 0, 0)));
    // Two points go in and three come out: the segment from z = 1 to z = 3 is resampled with a new
    // point at z = 2.
    AddSpline({Vector(0, 0, 1), Vector(0, 0, 3)}, Matrix());
    // The list is one short: the second curve has no transform of its own.
    const std::vector<Xform3f> transforms = {Translation({0, 10, 0})};
    ASSERT_TRUE(Update(3, &transforms, Translation({0, 0, 100})));

    ASSERT_EQ(guides_.GetStrandCount(), 2);
    ASSERT_EQ(guides_.GetVertexCount(), 6);
    EXPECT_THAT(guides_.GetStrandIds(), ElementsAre(0, 1));
    StrandTopology topologies[2];
    ASSERT_TRUE(guides_.GetStrandTopologies(0, 2, topologies));
    // Each guide gets three points whatever its spline had, so the second one starts at vertex 1 *
    // 3.
    EXPECT_EQ(topologies[1].startingVertexIndex, 3);
    EXPECT_EQ(topologies[1].vertexCount, 3);

    // Stored in the start frame, the inverse of the spline's placement; in object space after both transforms.
    const Span<const Xform3f> frames = guides_.ReadStrandToObjectTransforms();
    // The inverse of the placement gives (-5, 0, 0) and the curve's own transform adds (0, 10, 0).
    EXPECT_THAT(frames[0], IsNear(Translation({-5, 10, 0})));
    EXPECT_THAT(frames[1], IsNear(Xform3f::Identity()));
    // The first spline point goes from (0, 0, 0) to (5, 0, 0) by its placement and to (5, 0, 100)
    // by the generator's transform. The frame then takes it to (0, 10, 100) in object space, so
    // the placement cancels out and the other two transforms remain.
    EXPECT_THAT(guides_.GetStrandPoints(0, IHair::Strand),
                ElementsAre(IsNear(Vector3f(5, 0, 100)), IsNear(Vector3f(6, 0, 100)), IsNear(Vector3f(6, 2, 100))));
    EXPECT_THAT(guides_.GetStrandPoints(0, IHair::Object),
                ElementsAre(IsNear(Vector3f(0, 10, 100)), IsNear(Vector3f(1, 10, 100)), IsNear(Vector3f(1, 12, 100))));
    EXPECT_THAT(guides_.GetStrandPoints(1, IHair::Object),
                ElementsAre(IsNear(Vector3f(0, 0, 101)), IsNear(Vector3f(0, 0, 102)), IsNear(Vector3f(0, 0, 103))));
    MeshSurfacePosition roots[2];
    // The roots are checked only when the guides keep them; a guide made from a curve then has
    // face 0 with all weights zero.
    if (guides_.HasSurfaceDependency()) {
        ASSERT_TRUE(guides_.GetSurfaceDependencies(0, 2, roots));
        EXPECT_EQ(roots[1].faceIndex, 0);
        EXPECT_THAT(roots[1].barycentricCoordinate, IsNear(Vector3f(0, 0, 0)));
    }
}

TEST_F(GuidesFromCurvesTest, GuidesThatKeepObjectSpaceGetTheSamePoints) {
    AddSpline({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 2, 0)}, MatrixMove(Vector(5, 0, 0)));
    TestHair guides = TestHair::Guides();
    // These guides store object space, so the generator has to apply the frame before it writes.
    // The first point becomes (5, 0, 0) by the placement and returns to (0, 0, 0) by its inverse.
    guides.SetCoordinateSpace(IHair::Object);
    GuidesFromCurvesGenerator generator(&guides, 3);
    generator.SetCurves(curves_);
    ASSERT_TRUE(generator.UpdateState());
    EXPECT_THAT(guides.GetStrandPoints(0, IHair::Object),
                ElementsAre(IsNear(Vector3f(0, 0, 0)), IsNear(Vector3f(1, 0, 0)), IsNear(Vector3f(1, 2, 0))));
}

TEST_F(GuidesFromCurvesTest, PointCountsAndEmptyLists) {
    // An empty list of curves is valid input and gives empty guides. That differs from never
    // setting a list, which the last test expects to fail.
    ASSERT_TRUE(Update(4));
    EXPECT_EQ(guides_.GetStrandCount(), 0);
    EXPECT_EQ(guides_.GetVertexCount(), 0);

    AddSpline({Vector(0, 0, 0), Vector(2, 0, 0)}, Matrix());
    ASSERT_TRUE(Update(2));
    EXPECT_THAT(GetAllVertices(guides_), ElementsAre(IsNear(Vector3f(0, 0, 0)), IsNear(Vector3f(2, 0, 0))));

    // One point is the start; fewer is refused, and the guides stay as they were.
    ASSERT_TRUE(Update(1));
    EXPECT_THAT(GetAllVertices(guides_), ElementsAre(IsNear(Vector3f(0, 0, 0))));
    for (const int count : {0, -3}) {
        EXPECT_FALSE(Update(count));
        // The one vertex is left from Update(1) above; a refusal that cleared or resized the
        // guides first would show here.
        EXPECT_EQ(guides_.GetVertexCount(), 1);
    }
}

TEST_F(GuidesFromCurvesTest, RootChannelZeroIsReset) {
    AddSpline({Vector(0, 0, 0), Vector(2, 0, 0)}, Matrix());
    ASSERT_TRUE(Update(2));
    // The channels are added after a first run, so the second run meets guides that already carry
    // data. Both are filled with 5; channel 0 must come back as 0 while channel 1 keeps its 5,
    // even though the point count changes from 2 to 3.
    guides_.SetStrandChannelCount(IHair::PerStrand, 2);
    guides_.SetStrandChannelAllData(IHair::PerStrand, 0, 2, 5.0f);
    ASSERT_TRUE(Update(3));
    EXPECT_EQ(guides_.GetStrandChannelData(0, 0), 0);
    EXPECT_EQ(guides_.GetStrandChannelData(1, 0), 5);
}

TEST_F(GuidesFromCurvesTest, MissingGuidesOrCurvesAreRefused) {
    const AssertionCounter assertions;
    // Missing guides are caught by the constructor with an exception, whereas missing curves are
    // reported later by UpdateState, through an assertion and a false result.
    EXPECT_THROW(GuidesFromCurvesGenerator(nullptr, 3), std::invalid_argument);
    GuidesFromCurvesGenerator generator(&guides_, 3);
    EXPECT_FALSE(generator.UpdateState());
    EXPECT_EQ(assertions.LastExpression(), "curves_ != nullptr");
    EXPECT_EQ(GuidesFromCurvesGenerator::GetOperatorDefinition().type, 7);
    EXPECT_STREQ(GuidesFromCurvesGenerator::GetOperatorDefinition().GetParameter(0).name, "pointCount");
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
