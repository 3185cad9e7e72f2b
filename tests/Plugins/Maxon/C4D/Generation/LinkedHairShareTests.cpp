// A hair object that grows on, or is shaped by, what another hair object makes of its strands: the viewport shows the
// strands that a render grows of the ids that it shows, whatever share of its strands the other one shows.

#include <map>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;

using Strands = std::map<unsigned, std::vector<Geometry::Vector3f>>;

/// A source groom on a strip that shows a tenth of its strands in the viewport and ends in a converter, and a second
/// groom that takes what the converter makes.
class LinkedHairShareTest : public PluginTest {
protected:
    /// The strands of a hair object in a render of the document.
    static Strands Render(const char* name) {
        Strands strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = GetStrandsById(GetPublishedHair(clone.SearchObject(name)));
            return true;
        }));
        return strands;
    }

    /// How many of the strands that the viewport shows have no strand of their id and point count in a render, and how
    /// far the others lie from theirs at most.
    static std::pair<int, float> CompareWithRender(const Strands& shown, const Strands& rendered) {
        int strays = 0;
        float largest = 0;
        for (const auto& [id, points] : shown) {
            const auto found = rendered.find(id);
            if (found == rendered.end() || found->second.size() != points.size()) {
                ++strays;
                continue;
            }
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], found->second[point]));
        }
        return {strays, largest};
    }

    void SetUp() override {
        PluginTest::SetUp();
        sourceMesh_ = AddQuadStrip(2);
        source_ = AddGroom(sourceMesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        source_.hair->SetName("Source");
        source_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        source_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 60);
        source_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
    }

    /// The second groom, named "Grown", with operators after the first that take the source.
    void AddGrown(const std::vector<int>& operators, const BaseObject* mesh) {
        grown_ = AddGroom(mesh, operators);
        grown_.hair->SetName("Grown");
        Evaluate();
    }

    /// Scales the source's mesh and guides about the origin.
    void ScaleSource(double scale) {
        const int count = sourceMesh_->GetPointCount();
        for (int point = 0; point < count; ++point)
            sourceMesh_->GetPointW()[point] = sourceMesh_->GetPointW()[point] * scale;
        sourceMesh_->Message(MSG_UPDATE);
        source_[0]->SetParameter(GuidesFromMeshModifier::Length,
                                 scale * source_[0]->GetParameter(GuidesFromMeshModifier::Length).GetFloat());
        Evaluate();
    }

    /// That the viewport shows the render's strands of its ids, at each share of the source and of the grown hair.
    void ExpectRenderStrandsAtEveryShare(const BaseObject* grownHairFromGuides, double scale) {
        const Strands rendered = Render("Grown");
        ASSERT_FALSE(rendered.empty());
        for (const double sourceShare : {1.0, 0.5, 0.1}) {
            Edit(source_[1], HairFromGuidesModifier::ViewportFraction, sourceShare);
            for (const double share : {1.0, 0.5, 0.1}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", source share " << sourceShare << ", share " << share);
                if (grownHairFromGuides)
                    Edit(const_cast<BaseObject*>(grownHairFromGuides), HairFromGuidesModifier::ViewportFraction, share);
                const Strands shown = GetStrandsById(GetPublishedHair(grown_.hair));
                ASSERT_FALSE(shown.empty());
                const auto [strays, gap] = CompareWithRender(shown, rendered);
                EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
                EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand";
                EXPECT_TRUE(Render("Grown") == rendered) << "the render is the same at any share";
                if (!grownHairFromGuides) break;
            }
        }
    }

    PolygonObject* sourceMesh_ = nullptr;
    Groom source_, grown_;
};

// The other groom's strands grew on the mesh of the source's viewport share: 192 of 195 strands had no render strand
// of their id.
TEST_F(LinkedHairShareTest, HairGrownOnAMeshFromStrandsShowsTheRenderStrandsAtEveryShare) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, source_.hair);
    grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 400);
    Evaluate();
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) ScaleSource(scale);
        ExpectRenderStrandsAtEveryShare(grown_[1], scale);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The guides followed the splines of the source's viewport share.
TEST_F(LinkedHairShareTest, GuidesFromTheCurvesOfAnotherGroomAreTheRenderCurves) {
    source_.Add(PluginId::CurvesFromStrandsModifier);
    AddGrown({PluginId::GuidesFromCurvesModifier}, nullptr);
    InExcludeData list;
    list.InsertObject(source_.hair, 1);
    Edit(grown_[0], GuidesFromCurvesModifier::Curves, GeData(InExcludeData::TypeId, list));
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) ScaleSource(scale);
        ExpectRenderStrandsAtEveryShare(nullptr, scale);
        EXPECT_EQ(GetStrandsById(GetPublishedHair(grown_.hair)).size(), Render("Source").size())
            << "a guide for each strand of the render";
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
