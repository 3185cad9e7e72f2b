// Hair grown at a viewport share on a mesh whose points have moved since its roots were planted: the viewport shows the
// strands that a render grows of the ids that it shows.

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using Method = Quorvel::Plumara::RootGenerator::RootGenerationMethod;

/// Hair from forty guides on a strip 40 wide and 20 deep, 2000 strands of which the viewport shows a tenth.
class ShareOnMovedMeshTest : public PluginTest {
protected:
    void Build(int method) {
        strip_ = AddQuadStrip(2);
        for (Vector& point : strip_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
        strip_->Message(MSG_UPDATE);
        groom_ = AddGroom(strip_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_.hair->SetName("Grown");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[1]->SetParameter(HairFromGuidesModifier::Distribution, method);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 2000);
        groom_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        Evaluate();
    }

    /// Tilts and stretches the strip, as a deformation of the mesh does: its faces keep their order.
    void MovePoints() {
        for (Vector& point : strip_->GetPointW()) point = Vector(point.x * 1.3, point.y + 0.3 * point.x, point.z);
        strip_->Message(MSG_UPDATE);
        Evaluate();
    }

    Strays Compare() {
        const auto shown = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_GT(shown.size(), 20u);
        return FindStrays(shown, Render("Grown"), 1e-5f);
    }

    PolygonObject* strip_ = nullptr;
    Groom groom_;
};

// A render keeps the roots planted before the mesh's points moved, as the viewport does while the share stands. A share
// edited afterwards is planted where the mesh now stands, which holds other roots than those: the viewport must show
// only roots that a render grows, where they stand, at every share, a keyed one included.
TEST_F(ShareOnMovedMeshTest, AShareEditedAfterThePointsMoveShowsTheRendersRoots) {
    for (const int method : {Method::Even, Method::RandomArea, Method::RandomFace}) {
        SCOPED_TRACE("distribution " + std::to_string(method));
        Build(method);
        MovePoints();
        EXPECT_EQ(Compare().count, 0) << "moved";
        for (const double share : {0.37, 0.05, 0.6}) {
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
            EXPECT_EQ(Compare().count, 0) << "share " << share;
        }
        constexpr int Fps = 30;
        ASSERT_TRUE(Host::SetAnimation(*groom_[1], DescID(HairFromGuidesModifier::ViewportFraction),
                                       {{BaseTime(0, Fps), 0.05}, {BaseTime(10, Fps), 0.6}}));
        Doc().SetTime(BaseTime(7, Fps));
        Evaluate();
        EXPECT_EQ(Compare().count, 0) << "keyed";
        Doc().SetTime(BaseTime(0, Fps));
        std::ignore = groom_.hair->Remove();
        std::ignore = strip_->Remove();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Even's viewport share is the first of its evenly spread roots. Where the points move unevenly, a share edited
// afterwards shows the same first roots of the render, carried by the mesh: about as many as it showed before the move
// (the guides may take a few others), and the very strands of the share before the edit once it is edited back.
TEST_F(ShareOnMovedMeshTest, AnEvenShareEditedAfterAnUnevenMoveKeepsItsCount) {
    Build(Method::Even);
    const auto shownIds = [&] {
        std::vector<unsigned> ids;
        for (const auto& [id, points] : GetStrandsById(GetPublishedHair(groom_.hair))) ids.push_back(id);
        return ids;
    };
    constexpr double Shares[] = {0.37, 0.05, 0.6};
    std::map<double, size_t> before;
    for (const double share : Shares) {
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
        before[share] = shownIds().size();
    }
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    // Faces near the ends stretch more than those in the middle, and the strip bends.
    for (Vector& point : strip_->GetPointW())
        point = Vector(point.x + 0.02 * point.x * std::abs(point.x), point.y + 0.01 * point.z * point.z, point.z);
    strip_->Message(MSG_UPDATE);
    Evaluate();
    const std::vector<unsigned> carried = shownIds();
    for (const double share : Shares) {
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
        EXPECT_NEAR(static_cast<double>(shownIds().size()), static_cast<double>(before[share]), 0.02 * before[share])
            << "share " << share;
        EXPECT_EQ(Compare().count, 0) << "share " << share;
    }
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    EXPECT_EQ(shownIds(), carried);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
