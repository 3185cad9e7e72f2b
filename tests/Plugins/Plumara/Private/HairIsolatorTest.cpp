/*
 * Checks how a set of isolated strand ids narrows a list of strand indices, and how that set is
 * brought up to date from the strands' surface positions. Filtering looks ids up in the hair, puts
 * isolated strands first, then thins isolated and other strands by separate fractions. Recovery
 * drops ids the hair no longer has and adds strands rooted in the same mesh polygons. The two work
 * on different numbers: the set holds ids, the filtered list holds indices.
 */
#include "Plugins/Plumara/Private/HairIsolator.h"

#include <numeric>

#include "Plugins/HostTriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;

// The list is taken by value, since the filter rewrites it in place; callers can reuse theirs. It
// also expects the filter to report that it applied.
std::vector<int> Filter(const HairIsolator& isolator, const IHair& hair, std::vector<int> list, float isolatedFraction,
                        float otherFraction) {
    EXPECT_TRUE(isolator.FilterIsolatedStrands(hair, list, isolatedFraction, otherFraction));
    return list;
}

std::vector<int> Iota(int count) {
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

TEST(HairIsolatorTest, NothingIsolatedLeavesTheListAlone) {
    const HairIsolator isolator;
    std::vector<int> list = {3, 1};
    // With an empty set the filter returns false and does not touch the list, whatever the
    // fractions.
    EXPECT_FALSE(isolator.FilterIsolatedStrands(TestHair::Uniform(4, 2), list, 1, 1));
    EXPECT_THAT(list, ElementsAre(3, 1));
}

TEST(HairIsolatorTest, AnEmptyListTakesTheIsolatedStrandsAndOthersSpreadByBisection) {
    HairIsolator isolator;
    const TestHair withIds = TestHair::Uniform(9, 2).WithIdsFrom(10);
    isolator.isolatedStrandIds = {15, 12, 99};  // 99 is no longer there.
    // Ids start at 10, so 15 and 12 are indices 5 and 2, and the result comes in index order.
    EXPECT_THAT(Filter(isolator, withIds, {}, 1, 0), ElementsAre(2, 5));

    // Without ids, ids are indices.
    isolator.isolatedStrandIds = {7, 3, 50};
    EXPECT_THAT(Filter(isolator, TestHair::Uniform(9, 2), {}, 1, 0), ElementsAre(3, 7));

    isolator.isolatedStrandIds = {18};
    // Id 18 is index 8 and comes first. Of the eight others, 0.375 gives three: 4 from the middle,
    // then one from either side.
    EXPECT_THAT(Filter(isolator, withIds, {}, 1, 0.375f), ElementsAre(8, 4, 2, 7));
    // More than all takes every other strand once.
    const std::vector<int> all = Filter(isolator, withIds, {}, 1, 5);
    EXPECT_THAT(all, UnorderedElementsAreArray(Iota(9)));

    // Half of ten isolated strands, of which the first kept is the middle one.
    isolator.isolatedStrandIds.clear();
    for (StrandId id = 0; id < 10; ++id) isolator.isolatedStrandIds.insert(id);
    const std::vector<int> half = Filter(isolator, TestHair::Uniform(10, 2), {}, 0.5f, 0);
    ASSERT_THAT(half, SizeIs(5));
    EXPECT_EQ(half[0], 5);
}

TEST(HairIsolatorTest, AGivenListPutsItsIsolatedEntriesFirstAndThinsEachPart) {
    HairIsolator isolator;
    isolator.isolatedStrandIds = {2, 5, 7};
    const TestHair hair = TestHair::Uniform(10, 2);
    const std::vector<int> list = {9, 7, 0, 1, 2, 3, 4, 5, 6, 8};
    // Both parts keep the order of the given list. Here a fraction of 0 leaves the other strands
    // in full, whereas with an empty list it adds none.
    EXPECT_THAT(Filter(isolator, hair, list, 1, 0), ElementsAre(7, 2, 5, 9, 0, 1, 3, 4, 6, 8));
    // All of them, in bisection order, and no further than the list.
    const std::vector<int> more = Filter(isolator, hair, list, 1, 4);
    ASSERT_THAT(more, SizeIs(10));
    EXPECT_THAT(std::vector(more.begin(), more.begin() + 3), ElementsAre(7, 2, 5));
    EXPECT_THAT(std::vector(more.begin() + 3, more.end()), UnorderedElementsAre(9, 0, 1, 3, 4, 6, 8));

    const std::vector<int> thinned = Filter(isolator, hair, list, 0.34f, 0.5f);
    // Counts are rounded down: 0.34 of three isolated entries is 1, and 0.5 of the seven others is
    // 3.
    ASSERT_THAT(thinned, SizeIs(1 + 3));
    EXPECT_THAT(std::vector(thinned.begin(), thinned.begin() + 1), Each(AnyOf(2, 5, 7)));
    EXPECT_THAT(std::vector(thinned.begin() + 1, thinned.end()), Each(AnyOf(9, 0, 1, 3, 4, 6, 8)));
}

class HairIsolatorRecoveryTest : public PluginTest {};

TEST_F(HairIsolatorRecoveryTest, StrandsInThePolygonsOfIsolatedStrandsBecomeIsolated) {
    const auto strip = MakeQuadStrip(3);
    PolygonObjectWrapper wrapper;
    wrapper.Make(strip.get(), nullptr);
    const HostTriangleMeshAccess access(wrapper);
    const HostTriangleMeshAccessHandle mesh = *access.GetAccessHandle();
    ASSERT_EQ(GetTriangleFaceCount(mesh), 6);
    // A quad is two triangles, and k picks one of them.
    const auto triangleOf = [&](int polygon, int k) { return GetPolygonTriangleIndex(mesh, polygon, k); };

    // Strands 0 and 1 share polygon 1; 2 is in polygon 2; 3 is off the mesh, 4 not on it at all.
    TestHair hair = TestHair::Uniform(5, 2).WithIdsFrom(100);
    hair.SetUseSurfaceDependency(true);
    hair.SetStrandCount(5);
    const std::vector<MeshSurfacePosition> roots = {{triangleOf(1, 0), {1, 0, 0}},
                                                    {triangleOf(1, 1), {1, 0, 0}},
                                                    {triangleOf(2, 0), {1, 0, 0}},
                                                    {99, {1, 0, 0}},
                                                    {-1, {}}};
    ASSERT_TRUE(hair.SetSurfaceDependencies(0, 5, roots.data()));

    HairIsolator isolator;
    // Strand 101 is on the other triangle of the same quad as 100, so it joins: polygons are
    // matched, not triangles. 104 exists and stays although it has no root, and 777 is dropped.
    // 104 does not draw in 103, though both are off the mesh.
    isolator.isolatedStrandIds = {100, 104, 777};
    ASSERT_TRUE(isolator.RecoverIsolatedStrandIds(hair, mesh));
    EXPECT_THAT(isolator.isolatedStrandIds, ElementsAre(100, 101, 104));

    // Without a mesh, only the strands themselves stay.
    isolator.isolatedStrandIds = {100, 103};
    // 101 is not added this time, as no mesh is there to tell that it shares a polygon with 100.
    ASSERT_TRUE(isolator.RecoverIsolatedStrandIds(hair, nullptr));
    EXPECT_THAT(isolator.isolatedStrandIds, ElementsAre(100, 103));
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
