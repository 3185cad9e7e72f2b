/*
 * Checks the path by which per-strand colours travel from a modifier to the renderer. A strand
 * shader holds one value per strand for the hair renderer and a preview image for ordinary
 * sampling. StrandShaderUser keeps a template of such a shader on its owner node and puts a copy
 * of it into hair materials. The width modifier drives that user from its map and also writes its
 * width and ramp to materials and tags. Shaders have to be given their colours first and then be
 * prepared with InitRender before strands are sampled.
 */
#include <tuple>

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseMaterial.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/BaseTag.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderUser.h"
#include "Plugins/Maxon/C4D/Scene/Renderers.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int WidthShader = PluginId::StrandWidthShader, RootShader = PluginId::StrandRootShader;

/// What the hair renderer gets for some strands of a prepared shader.
std::vector<Vector> SampleStrands(BaseShader& shader, std::initializer_list<int> strands) {
    std::vector<Vector> values;
    // Vector(-1) marks a strand for which the shader gave no sample at all, as opposed to one it
    // answered with InvalidColor.
    for (const int strand : strands) values.push_back(Host::SampleStrand(shader, strand, 0.5).value_or(Vector(-1)));
    return values;
}

// Takes the ordinary sampling path, which knows a surface position but no strand, and so reads the
// preview.
Vector SampleAt(BaseShader& shader, double u, double v) {
    ChannelData where;
    where.p = Vector(u, v, 0);
    return shader.Sample(&where);
}

class StrandShaderTest : public Testing::PluginTest {
protected:
    // Inserts the shader into owner_ and prepares it, in that order: the colours must be set
    // before InitRender, because the strand samples come from what was prepared.
    BaseShader* AddShader(int type, std::vector<Vector> values, std::vector<Vector> preview = {}) {
        BaseShader* shader = owner_->InsertShader(BaseShader::Alloc(type));
        StrandShaderBase::SetColors(shader, owner_, values, preview);
        EXPECT_EQ(shader->InitRender(InitRenderStruct(&Doc())), INITRENDERRESULT::OK);
        return shader;
    }

    // This initialiser runs while the fixture is being constructed, so the object exists before
    // SetUp is called.
    BaseObject* owner_ = AddObject(Onull);
};

TEST_F(StrandShaderTest, StrandsWrapAroundTheValuesAndEachShaderKeepsItsOwn) {
    BaseShader* widths = AddShader(WidthShader, {Vector(1), Vector(2), Vector(3)});
    BaseShader* others = AddShader(WidthShader, {Vector(9)});
    // The strand index wraps by the number of values: 3 % 3 = 0 gives the first and 7 % 3 = 1 the
    // second. A negative index does not wrap and gives InvalidColor.
    EXPECT_THAT(SampleStrands(*widths, {0, 1, 2, 3, 7, -1}),
                ElementsAre(Vector(1), Vector(2), Vector(3), Vector(1), Vector(2), StrandShaderBase::InvalidColor));
    EXPECT_THAT(SampleStrands(*others, {0, 5}), ElementsAre(Vector(9), Vector(9)));

    // FreeRender drops the prepared values, so sampling afterwards is answered as invalid. The
    // empty list on the next line has no count to wrap by and must be caught as well.
    widths->FreeRender();
    EXPECT_THAT(SampleStrands(*widths, {0}), ElementsAre(StrandShaderBase::InvalidColor));
    EXPECT_THAT(SampleStrands(*AddShader(RootShader, {}), {0}), ElementsAre(StrandShaderBase::InvalidColor));
    // The getter needs a holder it can write to, and dereferencing the temporary pointer supplies
    // one. It lives until the whole check is done, long enough to compare the node pointer.
    EXPECT_EQ(GetNodeLink(others, StrandShaderBase::Source, *std::make_unique<GeData>(), &Doc()), owner_);
    // The link can be read but is shown greyed out.
    EXPECT_FALSE(others->GetEnabling(StrandShaderBase::Source));
}

TEST_F(StrandShaderTest, ThePreviewIsReadByItsCellsWhiteOutsideAndTheLogoStandsInForNone) {
    std::vector<Vector> preview(StrandShaderBase::PreviewWidth * StrandShaderBase::PreviewWidth);
    // Each cell holds its own index, so a sampled value tells which cell was read.
    for (std::size_t i = 0; i < preview.size(); ++i) preview[i] = Vector(double(i));
    BaseShader* shader = AddShader(RootShader, {}, preview);
    const Vector white(1);
    // The cell is int(v * 100) * 100 + int(u * 100), so (0.5, 0.25) reads 2550. With u 1 the
    // column is 100, which at v 0.5 is cell 5100, the start of row 51, and at v 0.995 is 10000,
    // one past the end. NaN and 1e30 must be turned away before the conversion, because converting
    // them to an integer is undefined.
    const std::tuple<double, double, Vector> cases[] = {
        {0.5, 0.25, Vector(25 * 100 + 50)},
        {0.999, 0.999, Vector(99 * 100 + 99)},
        {-0.004, 0, Vector(0)},      // the integer part of a fraction of a cell below
        {1, 0.5, Vector(51 * 100)},  // the cells count on into the next row
        {1, 0.995, white},           // and past the last one
        {0, -0.01, white},
        {-2, NAN, white},
        {0.999, 1e30, white},
    };
    for (const auto& [u, v, expected] : cases) EXPECT_EQ(SampleAt(*shader, u, v), expected) << u << ", " << v;

    // The logo's transparent corner lies over dark grey; its inside is its own.
    BaseShader* empty = AddShader(RootShader, {});
    EXPECT_EQ(SampleAt(*empty, 0, 0), Vector(20.0 / 255));
    // For the logo, a v that is no number reads the same as v 0.
    EXPECT_EQ(SampleAt(*empty, 1, NAN), SampleAt(*empty, 1, 0));
}

class StrandShaderUserTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        Testing::Fill(hair_, MakeStrands());
    }

    BaseObject* owner_ = AddObject(Onull);
    Hair hair_;
    StrandShaderUser user_;
};

TEST_F(StrandShaderUserTest, TheTemplateHoldsTheValuesAndChangesWithTheShaderType) {
    user_.Update(owner_, &hair_, WidthShader, Vector(0.5));
    BaseShader* shader = user_.GetTemplate(owner_);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetType(), WidthShader);
    ASSERT_EQ(shader->InitRender(InitRenderStruct(&Doc())), INITRENDERRESULT::OK);
    // Checks the first and the last strand, so the values must cover the whole hair.
    EXPECT_THAT(SampleStrands(*shader, {0, StrandCount - 1}), ElementsAre(Vector(0.5), Vector(0.5)));
    shader->FreeRender();

    // A template cannot change its type, so another type means another shader. The old one has to
    // leave the owner's list, or shaders would pile up with each change.
    user_.Update(owner_, &hair_, RootShader, Vector(1));
    EXPECT_EQ(user_.GetTemplate(owner_)->GetType(), RootShader);
    EXPECT_EQ(owner_->GetFirstShader(), user_.GetTemplate(owner_)) << "The old one is gone";
    EXPECT_FALSE(owner_->GetFirstShader()->GetNext());

    // A hair without strands is not the same as no hair: it still gives a template and a full
    // preview of 100 * 100 cells, just no values. Null, further down, removes the template.
    Hair none;
    user_.Update(owner_, &none, RootShader, Vector(1));
    EXPECT_THAT(user_.GetValues(), IsEmpty());
    EXPECT_EQ(user_.GetPreview().size(), 10000u);
    EXPECT_TRUE(user_.GetTemplate(owner_)) << "No strands still make a template";

    user_.Update(owner_, nullptr, RootShader, Vector(1));
    EXPECT_FALSE(owner_->GetFirstShader()) << "No hair takes it away";
    // The node owns the template alone, so deleting it frees it once.
    user_.Update(owner_, &hair_, RootShader, Vector(1));
    // The fixture destroys user_ later, when its template is already gone with the node.
    owner_->Delete();
}

TEST_F(StrandShaderUserTest, AMaterialGetsACopyThatLaterUpdatesChangeInPlace) {
    BaseMaterial* material = Doc().InsertMaterial(BaseMaterial::Alloc(Mhair));
    ASSERT_TRUE(material);
    user_.Update(owner_, &hair_, WidthShader, Vector(0.5));
    // The material gets a shader of its own, since the template stays in the owner's list and a
    // shader belongs to one node.
    user_.SetHairMaterialShader(owner_, &Doc(), material, HAIRMATERIAL_THICKNESS_SHADER);
    GeData holder;
    BaseShader* linked = GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc());
    ASSERT_TRUE(linked);
    EXPECT_NE(linked, user_.GetTemplate(owner_));

    user_.Update(owner_, &hair_, WidthShader, Vector(0.25));
    user_.SetHairMaterialShader(owner_, &Doc(), material, HAIRMATERIAL_THICKNESS_SHADER);
    // The second pass has to refresh the shader already linked and keep the object, so pointers
    // and links to it stay valid while the value goes from 0.5 to 0.25.
    EXPECT_EQ(GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc()), linked);
    ASSERT_EQ(linked->InitRender(InitRenderStruct(&Doc())), INITRENDERRESULT::OK);
    EXPECT_THAT(SampleStrands(*linked, {3}), ElementsAre(Vector(0.25)));
    linked->FreeRender();

    // A shader of another type stays where it is.
    BaseShader* color = material->InsertShader(BaseShader::Alloc(Xcolor));
    // Moves the link to a colour shader, which ClearHairMaterialShader must respect. The strand
    // shader remains in the material, so it can be linked again below and then be cleared.
    SetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, color);
    user_.ClearHairMaterialShader(&Doc(), material, HAIRMATERIAL_THICKNESS_SHADER);
    EXPECT_EQ(GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc()), color);
    SetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, linked);
    user_.ClearHairMaterialShader(&Doc(), material, HAIRMATERIAL_THICKNESS_SHADER);
    EXPECT_FALSE(GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc()));
}

class ChangeWidthShaderTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::ChangeWidthModifier);
    }

    // Looks the user up in the modifier's node data on each call, so a check sees its present
    // state.
    const StrandShaderUser& User() const {
        return modifier_->GetNodeData<ChangeWidthModifier>()->GetStrandShaderUser();
    }
};

TEST_F(ChangeWidthShaderTest, TheWidthMapReachesTheShaderAfterItsChangesAndAfterARender) {
    // Without a map each strand has the value 1. The width itself is not part of these values, as
    // the end of this test shows with a width of 3 and values of 0.5.
    EXPECT_THAT(User().GetValues(), testing::Each(Vector(1)));
    ASSERT_TRUE(User().GetTemplate(modifier_));

    BaseShader* grey = LinkShader(ChangeWidthModifier::WidthMap, Xcolor);
    EXPECT_THAT(User().GetValues(), testing::Each(Vector(1))) << "A new shader starts white";
    Testing::Edit(grey, COLORSHADER_COLOR, Vector(0.5));
    EXPECT_THAT(User().GetValues(), testing::Each(Vector(0.5)));

    // A width alone leaves the shader as it is, until a render has been.
    const auto getStamp = [&] { return User().GetTemplate(modifier_)->GetDirty(DIRTYFLAGS::DATA); };
    const unsigned stamp = getStamp();
    Testing::Edit(modifier_, ChangeWidthModifier::Width, 2.0);
    EXPECT_EQ(getStamp(), stamp);
    RenderNotificationData notification;
    // The notification changes no shader by itself. It makes the next evaluation write the
    // template again, which the edit to 3.0 then sets off.
    modifier_->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
    EXPECT_EQ(getStamp(), stamp) << "The render alone computes nothing";
    Testing::Edit(modifier_, ChangeWidthModifier::Width, 3.0);
    EXPECT_NE(getStamp(), stamp);
    EXPECT_THAT(User().GetValues(), testing::Each(Vector(0.5)));
}

TEST_F(ChangeWidthShaderTest, AHairMaterialTakesTheWidthItsRampAndTheShader) {
    BaseMaterial* material = Doc().InsertMaterial(BaseMaterial::Alloc(Mhair));
    // Switched off beforehand, so the check below shows that the update itself turns the thickness
    // on.
    SetNodeBool(material, HAIRMATERIAL_THICKNESS_ENABLE, false);
    Testing::Edit(modifier_, ChangeWidthModifier::Width, 2.5);
    PlModifier* modifier = PlModifier::FromObject(modifier_);
    modifier->UpdateRenderPropertiesFromAttributes(&Doc(), material, true);
    EXPECT_TRUE(GetNodeBool(material, HAIRMATERIAL_THICKNESS_ENABLE));
    // Root and tip get the same width. The change along the strand comes from the curve, which is
    // compared with the modifier's ramp below.
    EXPECT_EQ(GetNodeFloat(material, HAIRMATERIAL_THICKNESS_ROOT), 2.5);
    EXPECT_EQ(GetNodeFloat(material, HAIRMATERIAL_THICKNESS_TIP), 2.5);
    // The splines are read through holders, so comparing two of them takes two holders that live
    // at the same time.
    GeData ramp, ownRamp, holder;
    EXPECT_TRUE(*GetNodeSplineData(material, HAIRMATERIAL_THICKNESS_CURVE, ramp) ==
                *GetNodeSplineData(modifier_, ChangeWidthModifier::WidthRamp, ownRamp));
    BaseShader* linked = GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->GetType(), WidthShader);

    // False stands for a modifier that is off, and takes the shader out of the material again.
    modifier->UpdateRenderPropertiesFromAttributes(&Doc(), material, false);
    EXPECT_FALSE(GetNodeLinkShader(material, HAIRMATERIAL_THICKNESS_SHADER, holder, &Doc()));
    // There may be no material at all; the call has to accept null.
    modifier->UpdateRenderPropertiesFromAttributes(&Doc(), nullptr, true);

    // An Arnold tag takes the width and the ramp, and keeps them when the modifier is off.
    constexpr int ArnoldWidth = 1953584561, ArnoldWidthRamp = 1368519606;
    // The description goes in first because the registration below refers to it by name. It gives
    // the tag the two parameters that the modifier writes.
    Host::AddDescriptionText("TArnoldTest", "length 1953584561 \"Width\"\nramp 1368519606 \"Width Scale\"");
    ASSERT_TRUE(RegisterTagPlugin(ArnoldParametersTagId, "Arnold", 0, {}, "TArnoldTest"));
    BaseTag* tag = groom_.hair->InsertTag(BaseTag::Alloc(ArnoldParametersTagId));
    ASSERT_TRUE(tag);
    // The same call serves tags and materials, so what is written depends on the type of the node
    // passed in.
    modifier->UpdateRenderPropertiesFromAttributes(&Doc(), tag, true);
    EXPECT_EQ(GetNodeFloat(tag, ArnoldWidth), 2.5);
    GeData tagRamp;
    EXPECT_TRUE(*GetNodeSplineData(tag, ArnoldWidthRamp, tagRamp) ==
                *GetNodeSplineData(modifier_, ChangeWidthModifier::WidthRamp, ownRamp));
    Testing::Edit(modifier_, ChangeWidthModifier::Width, 1.5);
    // The width is now 1.5 but the modifier is off, so the tag must keep its 2.5.
    modifier->UpdateRenderPropertiesFromAttributes(&Doc(), tag, false);
    EXPECT_EQ(GetNodeFloat(tag, ArnoldWidth), 2.5);

    // A copy of the modifier has a template of its own.
    BaseObject* copy = groom_.hair->InsertChild(modifier_->GetClone(COPYFLAGS::NONE), modifier_);
    const StrandShaderUser& copied = copy->GetNodeData<ChangeWidthModifier>()->GetStrandShaderUser();
    ASSERT_TRUE(copied.GetTemplate(copy));
    EXPECT_NE(copied.GetTemplate(copy), User().GetTemplate(modifier_));
    EXPECT_EQ(copied.GetValues(), User().GetValues());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
