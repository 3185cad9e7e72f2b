// Hair grown on a mesh while a later operator has the hair object follow another object.

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Evaluate;
using testing::IsEmpty;

using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;

/// The strands of a hair by id, carried into the world by `toWorld`.
StrandsById GetInWorld(const std::shared_ptr<Quorvel::Plumara::IHair>& hair, const Matrix& toWorld) {
    StrandsById world;
    if (!hair) return world;
    const Testing::StrandPoints points = Testing::GetAllStrands(*hair);
    for (std::size_t strand = 0; strand < points.size(); ++strand) {
        std::vector<Geometry::Vector3f>& placed = world[hair->GetStrandIds()[strand]];
        for (const Geometry::Vector3f& point : points[strand])
            placed.push_back(GetCommonValue(toWorld * GetHostValue(point)));
    }
    return world;
}

/// How far the farthest point of `some` lies from that of the strand of the same id in `all`; 1e30 where `some` is
/// empty or holds a strand that `all` lacks or that has another number of points.
float GetLargestMove(const StrandsById& some, const StrandsById& all) {
    float largest = some.empty() ? 1e30f : 0;
    for (const auto& [id, points] : some) {
        const auto found = all.find(id);
        if (found == all.end() || found->second.size() != points.size()) return 1e30f;
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return largest;
}

class GrownHairFollowTest : public Testing::PluginTest {
protected:
    static constexpr int RenderCount = 300;

    /// Where the hair stands in the world: the render's hair, the viewport's hair and the viewport's guides.
    struct Placed {
        StrandsById rendered, shown, guides;
    };

    void SetUp() override {
        PluginTest::SetUp();
        placed_ = Testing::AddQuadStrip(2);
        placed_->SetName("placed");
        other_ = Testing::AddQuadStrip(2);
        other_->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
        other_->SetName("other");
    }

    /// Guides from Mesh and Hair from Guides on `placed_`, with a share of `share` in the viewport.
    Testing::Groom Grow(double share, bool remembersRoots = false) {
        Testing::Groom groom =
            Testing::AddGroom(placed_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        groom[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        Evaluate();
        if (remembersRoots) Testing::Edit(groom[0], GuidesFromMeshModifier::RememberRoots, true);
        return groom;
    }

    /// A Ground Strands on `other_` that moves no strand: it only has the hair object follow `other_`.
    BaseObject* AddFollower(Testing::Groom& groom) {
        BaseObject* follower = groom.Add(PluginId::GroundStrandsModifier);
        PlOperator::FromObject(follower)->SetInputMesh(other_);
        Evaluate();
        Testing::Edit(follower, GroundStrandsBase::SetPositions, false);
        Testing::Edit(follower, GroundStrandsBase::SetRotations, false);
        Testing::Edit(follower, GroundStrandsBase::Ungrounded, false);
        return follower;
    }

    Placed GetPlaced() {
        BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
        Placed placed;
        placed.shown = GetInWorld(Testing::GetPublishedHair(hairObject), hairObject->GetMg());
        placed.guides =
            GetInWorld(Testing::GetPlugHair(hairObject->GetDown(), PlugId::OutputGuides), hairObject->GetMg());
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* rendered = FindFirstObjectByType(&clone, PluginId::HairObject);
            placed.rendered = GetInWorld(Testing::GetPublishedHair(rendered), rendered->GetMg());
            return true;
        }));
        return placed;
    }

    /// Fails unless the hair stands as `expected` in the render and the viewport, and every strand of the viewport
    /// is the render's strand of the same id.
    void ExpectPlacedAs(const Placed& expected, const std::string& when) {
        const Placed placed = GetPlaced();
        EXPECT_LT(GetLargestMove(expected.rendered, placed.rendered), Tolerance()) << when << ": the render";
        EXPECT_LT(GetLargestMove(expected.guides, placed.guides), Tolerance()) << when << ": the guides";
        EXPECT_LT(GetLargestMove(placed.shown, placed.rendered), Tolerance()) << when << ": the viewport";
        EXPECT_EQ(placed.shown.size(), expected.shown.size()) << when;
    }

    /// The strip is some 15 across at most, 100 out, and its strands up to 365 long: they move by rounding only, some
    /// 1.5e-4.
    static float Tolerance() { return 1e-3f; }

    PolygonObject* placed_ = nullptr;
    PolygonObject* other_ = nullptr;
};

const Matrix Turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
const std::pair<const char*, Matrix> Placements[] = {
    {"scale 1", Turned},
    {"scale 7.3", Turned* MatrixScale(Vector(7.3))},
    {"scaled unevenly", Turned* MatrixScale(Vector(7.3, 3, 5))},
};

// Grown guides and the hair grown from them stand on their mesh, in the render and the viewport, whichever object the
// hair object follows: a later operator that has it follow another object moves no strand, at every scale of the
// mesh, for every share of the viewport, with the roots planted or remembered.
TEST_F(GrownHairFollowTest, GrownHairStaysOnItsMeshWhenALaterOperatorHasTheHairObjectFollowAnother) {
    for (const auto& [scaling, placement] : Placements) {
        for (const double share : {1.0, 0.5}) {
            for (const bool remembersRoots : {false, true}) {
                const std::string name = std::string(scaling) + ", share " + std::to_string(share) +
                                         (remembersRoots ? ", remembered roots" : "");
                SCOPED_TRACE(name);
                placed_->SetMg(placement);
                Testing::Groom groom = Grow(share, remembersRoots);
                const Placed grown = GetPlaced();
                ASSERT_GT(grown.rendered.size(), std::size_t(RenderCount / 2));
                ASSERT_GT(grown.guides.size(), 10u);

                AddFollower(groom);
                ASSERT_EQ(groom.hair->GetMg(), other_->GetMg());
                ExpectPlacedAs(grown, "following the other");
                std::ignore = groom.hair->Remove();
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
