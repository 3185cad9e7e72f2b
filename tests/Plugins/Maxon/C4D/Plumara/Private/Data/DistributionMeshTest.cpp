/*
 * Checks the cached copy of a linked mesh and the channel that watches its texture tags. The
 * cacher reads the link from the object's container and keeps its copy until it is invalidated,
 * while the channel remembers what it last saw and reports a difference once. The helpers of the
 * fixture join these steps, so that each test only changes the scene and asks again.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshCacher.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshChannel.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;

class DistributionMeshTest : public PluginTest {
protected:
    static constexpr int LinkId = 2000, ChannelId = 2001;

    void SetUp() override {
        PluginTest::SetUp();
        op_ = AddObject(Onull);
        strip_ = Doc().InsertObject(MakeQuadStrip(2));
        // Drops what the setup may have logged, so that a test can expect an empty console.
        TakeConsole();
    }

    bool Link(const BaseList2D* node) {
        op_->GetDataInstance()->SetLink(LinkId, node);
        // Without this the cacher would keep its valid copy and not look at the new link.
        cacher_.InvalidateDistributionMesh();
        return cacher_.ValidateDistributionMesh(op_, LinkId);
    }

    bool Changed() { return channel_.DistributionMeshChannelChanged(&Doc(), cacher_.GetDistributionMeshAccess()); }

    // Writes the channel straight into the container and returns what the validation makes of it.
    int Clamped(int channel) {
        op_->GetDataInstance()->SetInt32(ChannelId, channel);
        channel_.ValidateChannelParameter(op_, ChannelId);
        return op_->GetDataInstance()->GetInt32(ChannelId);
    }

    BaseObject* op_ = nullptr;
    PolygonObject* strip_ = nullptr;
    DistributionMeshCacher cacher_;
    DistributionMeshChannel channel_;
};

TEST_F(DistributionMeshTest, TheCopyLastsUntilItIsInvalidated) {
    ASSERT_TRUE(Link(strip_));
    strip_->GetPointW()[0].y = 5;
    // The copy is still valid, so the point that was moved to 5 is read as 0.
    EXPECT_TRUE(cacher_.ValidateDistributionMesh(op_, LinkId));
    EXPECT_EQ(GetVertex(cacher_.GetDistributionMeshAccess(), 0).y, 0);
    // A link to a tag leads to the mesh that carries it, and the new copy has the moved point.
    ASSERT_TRUE(Link(strip_->MakeTag(Tpolygonselection)));
    EXPECT_EQ(GetVertex(cacher_.GetDistributionMeshAccess(), 0).y, 5);
}

TEST_F(DistributionMeshTest, ALinkWithoutASurfaceLeavesNoMesh) {
    for (const BaseObject* refused : {AddObject(Ospline), static_cast<BaseObject*>(nullptr)}) {
        // A good link comes first in each round, to show that the refused one drops the earlier
        // mesh.
        ASSERT_TRUE(Link(strip_));
        EXPECT_FALSE(Link(refused) || cacher_.IsDistributionMeshCacheValid());
        EXPECT_EQ(cacher_.GetDistributionMeshAccess(), nullptr);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(DistributionMeshTest, EachChangeOfTheTextureTagsIsReportedOnce) {
    // The second call must be false, as the first has taken note of the change.
    const auto changedOnce = [&] { return Changed() && !Changed(); };
    ASSERT_TRUE(Link(strip_));
    EXPECT_TRUE(changedOnce());
    strip_->GetTag(Tuvw)->SetDirty(DIRTYFLAGS::DATA);
    EXPECT_TRUE(changedOnce());
    strip_->MakeTag(Tpolygonselection);
    // A selection tag has no part in texturing and is not reported.
    EXPECT_FALSE(Changed());

    strip_->InsertTag(UVWTag::Alloc(2));
    EXPECT_TRUE(changedOnce());
    strip_->MakeTag(Ttexture);
    EXPECT_TRUE(changedOnce());
    // Two UVW tags allow the channels 0 and 1, so 5 becomes 1, while -1 is kept.
    EXPECT_THAT((std::vector{Clamped(-1), Clamped(1), Clamped(5)}), testing::ElementsAre(-1, 1, 1));

    Link(nullptr);
    EXPECT_TRUE(changedOnce());
    // Without a mesh the channel falls back to 0.
    EXPECT_EQ(Clamped(3), 0);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
