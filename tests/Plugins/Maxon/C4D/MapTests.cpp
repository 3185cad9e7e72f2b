/*
 * Turns a shader linked on a host node into values for strands and checks them. Sample in the
 * fixture runs the whole path in its needed order: Update reads the node, the user hands out a
 * map, Initialize takes the coordinates, and only then are values read by strand index. The tests
 * change the link, the shader or the invert flag on the shared node, then look at the values, at
 * IsDirty, or at what still works after a Reset. The last test needs no node and looks up a strand
 * channel by texture coordinate.
 */
#include <cmath>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DTextureMap.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Plumara/Private/StrandChannelTextureSampler.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using testing::Each;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

class MapTest : public Testing::PluginTest {
protected:
    static constexpr int Link = 2001, Invert = 2002;

    void SetUp() override {
        PluginTest::SetUp();
        node_ = AddObject(Onull);
        SetNodeBool(node_, Invert, false);
        user_.Initialize(Link, Invert);
    }

    BaseShader* LinkShader(int type) {
        BaseShader* shader = node_->InsertShader(BaseShader::Alloc(type));
        SetNodeLinkShader(node_, Link, shader);
        return shader;
    }

    /// Two squares side by side, of which the left one has the weight 1 and the far edge of the right one 0.
    VertexMapTag* AddWeights() {
        BaseObject* strip = Doc().InsertObject(Testing::MakeQuadStrip(2));
        auto* tag = strip->InsertTag(NodeCast<VertexMapTag>(VariableTag::Alloc(Tvertexmap, 6)));
        // Points are numbered in pairs along the strip, so the first four are the edges at x = 0
        // and x = 1.
        std::ranges::fill(tag->GetDataAddressW().first(4), 1.0f);
        return tag;
    }

    /// The map's values for strands at these coordinates.
    std::vector<float> Sample(std::vector<Vector3f> coordinates) {
        EXPECT_TRUE(user_.Update(node_, &Doc(), nullptr));
        auto map = user_.GetTextureMapWithPerStrandValues();
        // The size has to be taken before the next line moves the coordinates away.
        std::vector<float> values(coordinates.size());
        map.Initialize(std::move(coordinates));
        // The last argument is the fallback. It comes back when the user has no parameter, so -1
        // tells "no map" from a black or white one.
        for (unsigned strand = 0; strand < values.size(); ++strand) values[strand] = map.GetValue(strand, 0, -1);
        return values;
    }

    static auto AreNear(std::vector<float> expected) { return Pointwise(FloatNear(0.005f), expected); }

    BaseObject* node_ = nullptr;
    C4DMapUser user_;
};

TEST_F(MapTest, AnEmptyLinkIsWhiteAndNoParameterIsNoMap) {
    EXPECT_THAT(Sample({{}}), ElementsAre(1));
    EXPECT_FALSE(user_.HasShader());
    EXPECT_EQ(C4DTextureMap(user_).CreateSampler({}, false), nullptr);

    // A fresh user has had no Initialize and so knows no parameter. Its Update still succeeds, but
    // reading gives the fallback instead of white.
    user_ = {};
    EXPECT_THAT(Sample({{}}), ElementsAre(-1));
}

TEST_F(MapTest, AnEmptyLinkOrAColourIsSampledOnceForEveryCoordinate) {
    const auto sampleAnywhere = [&] {
        EXPECT_TRUE(user_.Update(node_, &Doc(), nullptr));
        auto map = user_.GetTextureMapWithPerStrandValues();
        map.InitializeTiles();
        EXPECT_TRUE(map.IsSampledOnce());
        std::vector<float> values(1000);
        // Tasks may run at the same time; each writes its own element, so the vector needs no
        // lock.
        ParallelForEach(0, 1000, [&](int i) { values[i] = map.GetValue(Vector3f(i * 0.001f, 0.5f, 0)); });
        return values;
    };
    EXPECT_THAT(sampleAnywhere(), Each(1));
    SetNodeLinkShader(node_, Link, MakeColorShader(node_, Vector(0.2, 0.4, 0.6)));
    SetNodeBool(node_, Invert, true);
    // The colour's grey is the mean (0.2 + 0.4 + 0.6) / 3 = 0.4, and inverted 0.6.
    EXPECT_THAT(sampleAnywhere(), Each(FloatNear(0.6f, 1e-6f)));

    // A gradient differs from place to place, so one sample cannot stand for the others.
    LinkShader(Xgradient);
    EXPECT_TRUE(user_.Update(node_, &Doc(), nullptr));
    auto gradient = user_.GetTextureMapWithPerStrandValues();
    gradient.InitializeTiles();
    EXPECT_FALSE(gradient.IsSampledOnce());
}

TEST_F(MapTest, AColourIsClampedAndInverted) {
    BaseShader* shader = MakeColorShader(node_, Vector(-1, 0.4, 7));
    SetNodeLinkShader(node_, Link, shader);
    // The channels are clamped to (0, 0.4, 1) before the mean is taken, which gives 1.4 / 3;
    // unclamped it would be 6.4 / 3.
    EXPECT_THAT(Sample({{}, {1, 1, 0}}), AreNear({1.4f / 3, 1.4f / 3}));

    SetNodeBool(node_, Invert, true);
    // The flag has already changed on the node, yet the message decides: one about parameter 2003
    // leaves the user as it is, one about the invert flag makes it dirty.
    const DescID changed(Invert), other(2003);
    const DescriptionPostSetValue otherMessage{&other}, message{&changed};
    EXPECT_FALSE(user_.IsDirty(node_, &otherMessage));
    EXPECT_TRUE(user_.IsDirty(node_, &message));
    EXPECT_THAT(Sample({{}}), AreNear({1.6f / 3}));

    // Both are taken before the Reset and must keep the shader's inverted colour, 1 - (0, 0.4, 1)
    // = (1, 0.6, 0), without the user. After its Cleanup the copy reads as white, not as the
    // fallback.
    auto copy = user_.GetHostMapWithPerStrandValues();
    const C4DTextureMap texture(user_);
    user_.Reset();
    copy.Initialize(std::vector<Vector3f>(1));
    EXPECT_EQ(copy.GetValue3(0, 0), Vector3f(1, 0.6f, 0));
    EXPECT_EQ(texture.CreateSampler(std::vector<Vector3f>(1), true)->GetValue3(0, {}), Vector3f(1, 0.6f, 0));
    copy.Cleanup();
    EXPECT_EQ(copy.GetValue(0, 0, -1), 1);
}

TEST_F(MapTest, AGradientIsBakedOnceAndReadWithinItsImage) {
    LinkShader(Xgradient);
    // The gradient runs along x. Coordinates outside 0 to 1 take the value of the nearer edge, so
    // -3 gives 0 and 1e30 gives 1, and NaN gives 0. Clamping has to come before any conversion to
    // a pixel index, because converting such a float to an integer is undefined.
    const std::vector<float> values =
        Sample({{0, 0, 0}, {0.5f, 0, 0}, {1, 1, 0}, {-3, 0, 0}, {1e30f, 0, 0}, {NAN, NAN, 0}});
    EXPECT_THAT(values, AreNear({0, 0.5f, 1, 0, 1, 0}));

    TextureTiles first, second;
    Evaluate(*user_.GetShaderWrapper(), first);
    // Runs Update and the sampling once more with nothing changed on the node, so the single tile
    // must be the same afterwards.
    Sample({{}});
    Evaluate(*user_.GetShaderWrapper(), second);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(first, second);
}

TEST_F(MapTest, OtherShadersAreSampledOnceAStrandBeforeAnyLoop) {
    struct Counter : ShaderData {
        Vector Output(BaseShader*, const ChannelData* where) override {
            // Shader plugins are called on the main thread here, which is why the samples are
            // taken before a loop can spread over threads.
            EXPECT_TRUE(GeIsMainThread());
            ++count;
            return Vector(where->p.x);
        }
        int count = 0;
    };
    constexpr int CounterType = 1000001;
    ASSERT_TRUE(RegisterShaderPlugin(
        CounterType, "Counter", 0, [] { return std::make_unique<Counter>(); }, ""));
    BaseShader* shader = LinkShader(CounterType);

    std::vector<Vector3f> coordinates(10000);
    // Only the last coordinate differs from zero, so the value also shows that samples keep the
    // order of the strands.
    coordinates.back().x() = 0.25f;
    EXPECT_EQ(Sample(coordinates).back(), 0.25f);
    // One call for each of the 10000 coordinates; reading the values back adds none.
    EXPECT_EQ(shader->GetNodeData<Counter>()->count, 10000);
}

TEST_F(MapTest, AVertexMapIsOneGreyATriangleAndFollowsRepainting) {
    BaseShader* shader = LinkShader(Xvertexmap);
    // The places lie in the triangles with points (0, 1, 3), (2, 3, 5) and (2, 5, 4). With the
    // weights 1, 1, 1, 1, 0, 0 their means are 1, 2/3 and 1/3.
    const std::vector<Vector3f> places = {{0.1f, 0.9f, 0}, {0.6f, 0.9f, 0}, {0.9f, 0.1f, 0}};
    EXPECT_THAT(Sample(places), ElementsAre(0, 0, 0));

    VertexMapTag* weights = AddWeights();
    SetNodeLink(shader, SLA_DIRTY_VMAP_OBJECT, weights);
    EXPECT_THAT(Sample(places), AreNear({1, 2 / 3.f, 1 / 3.f}));
    EXPECT_FALSE(user_.IsDirty(node_, nullptr));

    // Now only points 0 and 1 weigh 1. The first triangle has the mean 2/3, inverted 1/3; the
    // others have 0, inverted 1.
    std::ranges::fill(weights->GetDataAddressW().subspan(2), 0.0f);
    SetNodeBool(shader, SLA_DIRTY_VMAP_INVERT, true);
    EXPECT_THAT(Sample(places), AreNear({1 / 3.f, 1, 1}));

    // Point 4 belongs to the third triangle alone. No message is passed, so the change must be
    // noticed from the tag itself, and the NaN must read like a weight of 0, inverted 1.
    weights->GetDataAddressW()[4] = NAN;
    EXPECT_TRUE(user_.IsDirty(node_, nullptr));
    EXPECT_EQ(Sample(places)[2], 1);
}

TEST_F(MapTest, AVertexMapIsReadOnTheDistributionMeshAndAgainWhenThatIsNew) {
    VertexMapTag* weights = AddWeights();
    SetNodeLink(LinkShader(Xvertexmap), SLA_DIRTY_VMAP_OBJECT, weights);
    const auto* source = weights->GetObject()->As<PolygonObject>();
    Hair hair;
    hair.SetMesh(source, source);
    // Clearing the tag after SetMesh shows where the values come from: the 1 at the end can only
    // be the weight the hair's mesh had taken over before.
    std::ranges::fill(weights->GetDataAddressW(), 0.0f);

    ASSERT_TRUE(user_.Update(node_, &Doc(), nullptr, hair.GetDistributionMesh()));
    EXPECT_FALSE(user_.IsDirty(node_, nullptr, hair.GetDistributionMesh()));
    // The source is the same, but the distribution mesh is a new one, and that alone makes the
    // user dirty.
    hair.SetMesh(source, source);
    EXPECT_TRUE(user_.IsDirty(node_, nullptr, hair.GetDistributionMesh()));

    // The first mesh is baked only now, after the hair has let go of it.
    auto map = user_.GetHostMapWithPerStrandValues();
    map.InitializeTiles();
    EXPECT_EQ(map.GetValue(HostVector(0.25, 0.5, 0)), 1);
}

TEST_F(MapTest, ABrokenOffPreparationIsRetriedOnce) {
    SetNodeLinkShader(node_, Link, MakeColorShader(node_, 0.25));
    BaseThread stopped;
    stopped.RequestBreak();
    EXPECT_FALSE(user_.Update(node_, &Doc(), &stopped));
    EXPECT_THAT(TakeConsole(), ElementsAre("BaseShaderWrapper:: InitRender() INITRENDERRESULT_USERBREAK"));
    // The second break in a row is accepted: Update succeeds, the shader counts as failed and the
    // map reads as white. Sample then passes no thread, and the shader is prepared after all.
    EXPECT_TRUE(user_.Update(node_, &Doc(), &stopped));
    EXPECT_TRUE(user_.ShaderFailedToInitialize());
    EXPECT_EQ(user_.GetHostMapWithPerStrandValues().GetValue(HostVector()), 1);
    EXPECT_THAT(Sample({{}}), ElementsAre(0.25f));
}

TEST_F(MapTest, ADisplacementMapOutlivesItsUserAndItsShader) {
    SetNodeLinkShader(node_, Link, MakeColorShader(node_, 0.25));
    // No coordinates are needed; the call is there for its Update, which prepares the shader.
    Sample({});
    Hair copy;
    {
        Hair hair;
        hair.SetDisplacementMapShader(user_.GetShaderWrapper());
        copy.CopyFrom__deprecated(hair);
    }
    user_.Reset();
    EXPECT_EQ(copy.GetDisplacementMap()->Evaluate(Vector3f()), 0.25f);
    // The shader hangs on the node and goes with it. The hair's map remains and reads as white
    // from then on.
    node_->Delete();
    EXPECT_EQ(copy.GetDisplacementMap()->Evaluate(Vector3f()), 1);
}

TEST(StrandChannelTextureSamplerTest, ReadsTheNearestStrand) {
    Testing::TestHair hair = Testing::TestHair::Uniform(2, 3);
    hair.AddTextureChannel(IHair::PerStrand, std::vector<Vector3f>{{0, 0, 0}, {1, 1, 0}});
    const Plugins::Plumara::StrandChannel channel{
        Plugins::Plumara::StrandChannelType::PerVertex,
        hair.AddChannel(IHair::PerVertex, L"a", std::vector<float>{1, 2, 3, 4, 5, 6})};

    Plugins::Plumara::StrandChannelTextureSampler sampler;
    sampler.Set(hair, 0);
    // The first two coordinates choose the strand, the third the point along it. Strand 0 has the
    // values 1, 2, 3, and 0.9 of its two segments is 1.8, cut to point 1 with the value 2. Past
    // the end, 7 gives the last point, and NaN the first.
    EXPECT_EQ(sampler.GetChannelValue(channel, {0.2f, 0.2f, 0.9f}, nullptr), 2);
    EXPECT_EQ(sampler.GetChannelValue(channel, {0.8f, 0.8f, 7}, nullptr), 6);
    EXPECT_EQ(sampler.GetChannelValue(channel, {0.8f, 0.8f, NAN}, nullptr), 4);

    const Testing::TestHair empty;
    sampler.Set(empty, 0);
    EXPECT_EQ(sampler.GetChannelValue(channel, {}, nullptr), 0);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
