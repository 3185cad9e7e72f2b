/*
 * Checks the behaviour of hair data that is shared between the plugin's hair and its guides. It
 * covers copying with shared storage, the order of the sources for texture coordinates, the lookup
 * of a vertex's strand, the handling of bad indices and the merging of guide channels. The
 * fixture's hair starts empty, and the tests fill it from a TestHair description. Several steps
 * build on the state left by the step before, so their order matters.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Maxon::C4D::Plumara::Guides;
using Maxon::C4D::Plumara::Hair;

class CommonHairTest : public PluginTest {
protected:
    Vector3f Coordinate(unsigned strand, unsigned point, int channel = 0) const {
        return GetCommonValue(hair_.GetTextureCoordinate(strand, point, channel));
    }

    /// Guides with the ids 70 and 71, both of which the hair's two strands follow, crosswise.
    std::shared_ptr<Guides> FollowGuides(TestHair strands) {
        auto guides = std::make_shared<Guides>();
        Fill(*guides, strands.WithIdsFrom(70));
        hair_.SetGuides(guides);
        // This creates the records that the two setters below overwrite. Without a record, a
        // setter only records a failed assertion and stores nothing.
        hair_.GenerateDirectGuideDependencies();
        // Strand 0 follows guide 71 first and strand 1 follows 70, so code that takes the strand's
        // index for the guide's gives swapped values.
        hair_.SetGuideDependency__deprecated(0, {{71, 70, -1}, {}});
        hair_.SetGuideDependency__deprecated(1, {{70, 71, -1}, {}});
        return guides;
    }

    Hair hair_;
    AssertionCounter assertions_;
};

TEST_F(CommonHairTest, CopyFromSharesExactlyTheChosenGroups) {
    // The source holds one strand, one selected strand and one channel of either kind, so the
    // counts below can be compared directly with true or false.
    TestHair strands = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}});
    strands.AddChannel(IHair::PerStrand, L"a", std::vector{1.0f});
    strands.AddTextureChannel(IHair::PerStrand, std::vector<Vector3f>(1));
    strands.WithIdsFrom(5).SetSelectedStrandIdSet(std::vector{5u});
    Fill(hair_, strands);
    hair_.SetGuides(std::make_shared<Guides>());
    hair_.SetMesh(MakeQuadStrip(1).get(), nullptr);

    // Group -1 switches all five flags off. The guides and the mesh are expected in every round,
    // as no flag governs them.
    for (int group = -1; group < 5; ++group) {
        Hair copy;
        copy.CopyFrom(hair_, group == 0, group == 1, group == 2, group == 3, group == 4);
        // Equal data pointers mean that the storage is shared, not merely that the values are the
        // same.
        EXPECT_EQ(copy.ReadVertices().data() == hair_.ReadVertices().data(), group == 0);
        EXPECT_EQ(copy.ReadStrandIds().data() == hair_.ReadStrandIds().data(), group == 1);
        EXPECT_EQ(copy.GetSelectedStrandCount(), group == 2);
        EXPECT_EQ(copy.GetTextureCoordinateChannelCount(), group == 3);
        EXPECT_EQ(copy.GetStrandChannelCount(IHair::PerStrand), group == 4);
        EXPECT_EQ(copy.GetGuides(), hair_.GetGuides());
        EXPECT_TRUE(copy.HasDistributionMesh());
    }

    Hair copy, subset;
    copy.CopyFrom(hair_);
    // Writing to a copy that shares its vertices must first give it storage of its own, or the
    // source's point would move as well.
    copy.SetStrandPoint__deprecated(0, 1, {7, 7, 7});
    EXPECT_EQ(hair_.GetStrandPointReference(0, 1), Vector3f(0, 0, 1));
    EXPECT_EQ(copy.GetStrandPointReference(0, 1), Vector3f(7, 7, 7));

    const int first = 0;
    hair_.GetSubset(subset, &first, 1, nullptr);
    EXPECT_TRUE(subset.HasDistributionMesh() && subset.GetGuides() == hair_.GetGuides());
    // A TestHair is also hair, but not of the plugin's type, so the copy is refused with an
    // exception.
    EXPECT_THROW(copy.CopyFrom(strands), std::bad_cast);
}

// Each step adds a source that takes precedence over those before it. From the strongest down they
// are the custom channel, the root on the mesh, the guide, the strand's frame and the point
// itself. A source that is in use but has no answer gives zero and does not fall back to the next.
TEST_F(CommonHairTest, TextureCoordinatesComeFromTheFirstSourceThatThereIs) {
    Fill(hair_, TestHair::Uniform(2, 3));
    EXPECT_EQ(Coordinate(1, 2), Vector3f(1, 0, 1)) << "the point";
    // This overload takes a vertex index: point 2 of strand 1, with three points a strand, is 1 *
    // 3 + 2 = 5.
    EXPECT_EQ(GetCommonValue(hair_.GetTextureCoordinate(5, 0)), Vector3f(1, 0, 1));

    hair_.UsesPerStrandTransformations(true);
    hair_.SetStrandCount(2);
    hair_.SetStrandTransform(1, Matrix(Vector(4, 5, 6), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    EXPECT_EQ(Coordinate(1, 2), Vector3f(4, 5, 6)) << "the frame";

    TestHair guides = TestHair::Uniform(2, 3);
    guides.AddTextureChannel(IHair::PerStrand, std::vector<Vector3f>{{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}});
    FollowGuides(guides);
    // Strand 0 follows guide 71, the second one, hence its value. Channel 3 is asked for although
    // the guides have one channel.
    EXPECT_EQ(Coordinate(0, 0, 3), Vector3f(0.3f, 0.4f, 0)) << "the guide";
    hair_.SetGuideDependency__deprecated(0, {{99, -1, -1}, {}});
    EXPECT_EQ(Coordinate(0, 0), Vector3f()) << "an unknown guide";

    hair_.KeepsSurfaceDependency(true);
    // Turning the option on makes no records by itself, so the count is set again before a root is
    // written at index 1.
    hair_.SetStrandCount(2);
    hair_.SetMesh(MakeQuadStrip(1).get(), nullptr);
    const MeshSurfacePosition root{0, {0.25f, 0.25f, 0.5f}};
    hair_.WriteSurfaceDependencies()[1] = root;
    const Vector3f onMesh = root.Interpolate(hair_.GetDistributionMeshSA()->GetTriangleTextureCoordinates(0, 0).data());
    EXPECT_FLOAT_EQ(onMesh.x(), 0.5f);
    EXPECT_THAT(Coordinate(1, 1), IsNear(Vector3f(onMesh.x(), onMesh.y(), 0.5f))) << "the mesh";
    EXPECT_EQ(Coordinate(0, 1), Vector3f()) << "no root";
    // Strand 0 now grows from strand 1, whose root lies on the mesh, so the lookup goes through
    // one strand to reach the surface.
    hair_.WriteSurfaceDependencies()[0] = Quorvel::Plumara::MakeRootOnStrand(1, 0.5f);
    EXPECT_THAT(Coordinate(0, 2), IsNear(Vector3f(onMesh.x(), onMesh.y(), 0))) << "the root of the base strand";
    // Strand 1 now grows from strand 0 in turn. The chain 0, 1, 0 never reaches the mesh, and the
    // lookup has to end and give zero.
    hair_.WriteSurfaceDependencies()[1] = Quorvel::Plumara::MakeRootOnStrand(0, 0.5f);
    EXPECT_EQ(Coordinate(0, 2), Vector3f()) << "a loop";

    hair_.SetUsingCustomTextureCoordinates(true);
    hair_.SetTextureCoordinate(1, 2, {0.5, 0.75, 1});
    EXPECT_EQ(Coordinate(1, 2), Vector3f(0.5f, 0.75f, 1)) << "the channel";
    EXPECT_EQ(Coordinate(1, 2, 4), Vector3f(0.5f, 0.75f, 1)) << "channel 0";
    // The hair has two strands, so index 2 is past the end. Here that gives zero, not an
    // exception.
    EXPECT_EQ(Coordinate(2, 0), Vector3f()) << "no strand";
}

TEST_F(CommonHairTest, FindsTheStrandOfAVertexOrSaysThatItCannot) {
    unsigned strand = 99;
    EXPECT_FALSE(hair_.LookupStrandIndex(0, strand));
    EXPECT_EQ(hair_.GetVertexStrandIndex(0), -1);

    // Strands of one and three points: vertex 0 belongs to strand 0, vertices 1 to 3 to strand 1.
    Fill(hair_, TestHair::FromStrands({std::vector<Vector3f>(1), std::vector<Vector3f>(3)}));
    // The lookup fails until its table is built, and leaves the output argument as it was.
    EXPECT_FALSE(hair_.LookupStrandIndex(1, strand));
    EXPECT_EQ(strand, 99u);
    EXPECT_TRUE(hair_.InitVertexLookupTable());
    EXPECT_EQ(hair_.GetVertexStrandIndex(1), 1);
    EXPECT_FALSE(hair_.LookupStrandIndex(4, strand));
    EXPECT_EQ(hair_.GetFirstVertexIndex(1), 1u);
    // A strand past the end gives 0, which is also the first vertex of strand 0, so callers cannot
    // tell the two apart by the result.
    EXPECT_EQ(hair_.GetFirstVertexIndex(2), 0u);

    hair_.UsesGlobalPerStrandPointCount(true);
    hair_.SetGlobalStrandPointCount(2);
    // With a global count of 2 the two lookups differ: this one still gives strand 1, as the table
    // says, while GetVertexStrandIndex gives 1 / 2 = 0.
    EXPECT_TRUE(hair_.LookupStrandIndex(1, strand));
    EXPECT_EQ(strand, 1u);
    EXPECT_EQ(hair_.GetVertexStrandIndex(1), 0);
}

TEST_F(CommonHairTest, GettersThrowPastTheEndAndSettersOnlyRecordIt) {
    Fill(hair_, TestHair::FromStrands({std::vector<Vector3f>(2)}));
    // The message is the text of the failed condition, so renaming that member or parameter
    // changes what is expected here.
    EXPECT_THAT([&] { hair_.GetStrandTopology(1); },
                ThrowsMessage<std::out_of_range>("strandIndex < strandTopologies_.Read().size()"));
    EXPECT_THROW(hair_.GetSurfaceDependency__deprecated(0), std::out_of_range);
    EXPECT_THROW(hair_.GetGuideDependency__deprecated(0), std::out_of_range);
    EXPECT_THROW(hair_.GetVertex__deprecated(2), std::out_of_range);
    EXPECT_THROW(hair_.GetStrandPoint__deprecated(1, 1), std::out_of_range);

    assertions_.Reset();
    const SurfaceDependency root;
    hair_.KeepsSurfaceDependency(true);
    hair_.SetStrandTopology(1, {});
    hair_.SetSurfaceDependency__deprecated(0, root);
    // The two numbers add up to 0 in 32 bits, so a range check on their sum alone would let them
    // through.
    hair_.SetSurfaceDependencies(&root, 1, 0xFFFFFFFF);
    hair_.SetGuideDependency__deprecated(0, {});
    // Four setter calls past the end, four recorded assertions, and no exception.
    EXPECT_EQ(assertions_.Count(), 4);
}

TEST_F(CommonHairTest, MergesTheGuidesChannelsThatItLacksExceptTheirFirst) {
    TestHair strands = TestHair::Uniform(2, 2), guides = strands;
    strands.AddChannel(IHair::PerStrand, L"both", std::vector<float>{1, 2});
    // As the first channel of the guides, "Selection" is passed over. "both" exists already and
    // keeps the hair's values 1 and 2, so "new" is the one channel added, at index 1.
    guides.AddChannel(IHair::PerStrand, L"Selection", std::vector<float>{1, 1});
    guides.AddChannel(IHair::PerStrand, L"both", std::vector<float>{3, 4});
    guides.AddChannel(IHair::PerStrand, L"new", std::vector<float>{5, 6});
    // Two channels, so that one is left to merge after the first is passed over. Merging per
    // vertex then throws.
    for (const auto name : {L"first", L"second"}) guides.AddChannel(IHair::PerVertex, name, std::vector<float>(4));
    Fill(hair_, strands);
    hair_.GenerateDirectGuideDependencies();
    EXPECT_EQ(hair_.GetGuideDependency__deprecated(1), (GuideDependency{{1, 1, 1}, {0, 0, 0}}));
    FollowGuides(guides);

    hair_.MergeGuideStrandChannelsIntoThisHair(IHair::PerStrand);
    EXPECT_EQ(hair_.GetStrandChannelCount(IHair::PerStrand), 2);
    EXPECT_EQ(hair_.GetChannelIndex(IHair::PerStrand, L"new"), 1);
    EXPECT_THAT(ToVector(hair_.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(1, 2));
    // The values follow the crosswise dependencies: strand 0 takes 6 from guide 71, strand 1 takes
    // 5 from guide 70.
    EXPECT_THAT(ToVector(hair_.ReadStrandChannel(IHair::PerStrand, 1)), ElementsAre(6, 5));
    EXPECT_THROW(hair_.MergeGuideStrandChannelsIntoThisHair(IHair::PerVertex), std::logic_error);
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
