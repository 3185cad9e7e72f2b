#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using S = ScatterModifier;

/// The reference's strands are the hair of test operators that stand for guides from mesh and hair from guides.
class ScatterModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::ScatterModifier);
        TestOperator::Replace({PluginId::HairFromGuidesModifier});
        reference_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        Evaluate();
    }

    void SetReferences(const std::vector<const BaseList2D*>& objects) {
        InExcludeData list;
        for (const BaseList2D* object : objects) list.InsertObject(object);
        Edit(modifier_, S::References, GeData(InExcludeData::TypeId, list));
    }

    std::vector<const BaseList2D*> GetReferences() const {
        const GeData value = modifier_->GetParameter(S::References);
        std::vector<const BaseList2D*> objects;
        const auto* list = value.GetCustom<InExcludeData>();
        for (int index = 0; list && index < list->GetObjectCount(); ++index)
            objects.push_back(list->ObjectFromIndex(&Doc(), index));
        return objects;
    }

    /// What the engine's operator makes of the modifier's input with the references' output.
    StrandPoints ScatterByEngine(const std::vector<Groom>& references) const {
        const std::shared_ptr<Hair> input = GetPlugHair(modifier_, PlugId::InputStrands);
        std::vector<std::shared_ptr<Hair>> hairs;
        std::vector<const Plumara::IHair*> pointers;
        for (const Groom& groom : references)
            pointers.push_back(hairs.emplace_back(GetPlugHair(groom.operators.back(), PlugId::OutputStrands)).get());
        Hair output;
        Quorvel::Plumara::Scatter scatter;
        scatter.Apply(*input, pointers, output, input->GetDistributionMeshSA().get());
        return GetAllStrands(output);
    }

    Groom reference_;
};

TEST_F(ScatterModifierTest, WithoutHairObjectsTheStrandsPassThroughAndStayComputed) {
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_FALSE(HasComputed());

    // A list of other objects runs the engine without references, which leaves the strands as they were.
    InExcludeData list;
    list.InsertObject(mesh_);
    modifier_->SetParameter(S::References, GeData(InExcludeData::TypeId, list));
    EXPECT_TRUE(HasComputed());
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr("reference")));
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_FALSE(HasComputed());
}

TEST_F(ScatterModifierTest, ScattersTheOutputOfTheListedHairObjectsAsTheEngineDoesAndFollowsTheirChanges) {
    SetReferences({reference_.hair});
    const StrandPoints scattered = GetOutputStrands();
    EXPECT_NE(scattered, GetAllStrands(MakeStrands()));
    EXPECT_EQ(scattered, ScatterByEngine({reference_}));

    // A switched-off entry still counts.
    InExcludeData list;
    list.InsertObject(reference_.hair, 0);
    Edit(modifier_, S::References, GeData(InExcludeData::TypeId, list));
    EXPECT_EQ(GetOutputStrands(), scattered);

    Edit(reference_[1], TestOperator::Height, 3.0);
    EXPECT_NE(GetOutputStrands(), scattered);
    EXPECT_EQ(GetOutputStrands(), ScatterByEngine({reference_}));

    Edit(modifier_, S::OutputShape, 0);
    EXPECT_TRUE(HasComputed());
    for (const int id : {S::UseBaseStrandShape, S::SeparatePerVertexTextureCoordinates}) {
        Edit(modifier_, id, !modifier_->GetParameter(id).GetBool());
        EXPECT_TRUE(HasComputed()) << id;
    }
}

TEST_F(ScatterModifierTest, AnOperatorInTheListStandsForItsHairObjectButTheOwnHairObjectNeverStays) {
    SetReferences({reference_[1]});
    EXPECT_THAT(GetReferences(), testing::ElementsAre(reference_.hair));

    SetReferences({groom_[0], reference_.hair});
    EXPECT_THAT(GetReferences(), testing::ElementsAre(reference_.hair));
    SetReferences({groom_.hair});
    EXPECT_THAT(GetReferences(), testing::IsEmpty());
}

TEST_F(ScatterModifierTest, OnlyTheSettingsOfTheChosenMethodsCanBeEdited) {
    ExpectDescriptionToFitDefaults();
    struct Case {
        int distribution, generation, atlas;
        std::vector<int> enabled, disabled;
    };
    const Case cases[] = {
        {0, 0, 0, {S::Seed}, {S::DistributionChannel, S::DistributionMap, S::TextureAtlasGeneration}},
        {1,
         3,
         0,
         {S::DistributionChannel, S::TextureAtlasGeneration, S::TextureAtlasScaling},
         {S::Seed, S::DistributionMap, S::TextureAtlasChannel, S::TextureAtlasMaxIslandCount}},
        {2, 3, 2, {S::DistributionMap, S::TextureAtlasChannel, S::TextureAtlasMaxIslandCount}, {S::Seed}},
    };
    for (const Case& c : cases) {
        modifier_->SetParameter(S::DistributionMethod, c.distribution);
        modifier_->SetParameter(S::TextureCoordinateGeneration, c.generation);
        modifier_->SetParameter(S::TextureAtlasGeneration, c.atlas);
        for (const int id : c.enabled) EXPECT_TRUE(modifier_->GetEnabling(id)) << id;
        for (const int id : c.disabled) EXPECT_FALSE(modifier_->GetEnabling(id)) << id;
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
