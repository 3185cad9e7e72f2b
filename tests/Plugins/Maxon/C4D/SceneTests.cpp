/*
 * Checks the helpers that work on a host scene: searching objects, moving and making tags,
 * sampling material channels, recognising renderers, and the vector maths and arrows used for
 * drawing. Each test builds a small scene in the fixture's document, calls the helpers and
 * compares objects, joined tag names or exact numbers. Null and empty input gets a test of its
 * own, since the helpers have to answer it without failing.
 */
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Interface/Drawing.h"
#include "Plugins/Maxon/C4D/Scene/MaterialChannelSampler.h"
#include "Plugins/Maxon/C4D/Scene/Renderers.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

using Scene = PluginTest;

// Adds the tag behind the last one, so that TagNames lists tags in the order they were added.
BaseTag* AddTag(BaseObject* object, int type, const char* name) {
    BaseTag* tag = object->MakeTag(type, object->GetLastTag());
    tag->SetName(name);
    return tag;
}

// Joins the names in list order without a separator, so one string compare checks both which tags
// there are and their order.
std::string TagNames(const BaseObject* object) {
    std::string names;
    for (const BaseTag& tag : object->Tags()) names += tag.GetName().Utf8();
    return names;
}

TEST_F(Scene, SearchesKeepToTheirSubtree) {
    BaseObject* second = AddObject(Onull);
    BaseObject* inner = AddObject(Onull, second);
    BaseObject *deep = AddObject(Osphere, inner), *late = AddObject(Osphere, second);
    BaseObject* first = AddObject(Onull);

    // The array starts with an entry of its own. The search appends to it and returns the new
    // size, 1 + 2 = 3.
    AtomArray found = {first};
    EXPECT_EQ(FindAllObjectsByType(&Doc(), Osphere, found), 3);
    EXPECT_THAT(found, ElementsAre(first, deep, late));
    EXPECT_EQ(FindFirstObjectByType(&Doc(), Osphere), deep);
    // The start object is a null object too but is not its own result; the search begins below it.
    EXPECT_EQ(FindFirstObjectByType(second, Onull, false), inner);
    EXPECT_FALSE(FindFirstObjectByType(first, Osphere, true));
    // Nothing comes after deep within inner, so the walk ends there and does not go on to late,
    // which lies outside.
    EXPECT_FALSE(WalkDownObject(inner, deep));

    BaseLinkArray links(5);
    EXPECT_EQ(CopyBaseLinkArray(&Doc(), found, links), 3);
    // This deletes both spheres, so two of the three links go dead. Copying the array onto itself
    // then keeps the one live link and moves it to the front.
    DeleteAllChildren(second);
    EXPECT_EQ(GetChildrenCount(second), 0);
    EXPECT_EQ(CopyBaseLinkArray(&Doc(), links, links), 1);
    EXPECT_EQ(links[0].ForceGetLink(), first);
}

TEST_F(Scene, NullIsAnsweredNeutrally) {
    DeleteAllChildren(nullptr);
    SetObjectVisible(nullptr, true);
    EXPECT_EQ(GetChildrenCount(nullptr), 0);
    EXPECT_FALSE(GetOrMakeTag(nullptr, Tphong));
    EXPECT_FALSE(GetDistributionObjectFromBaseLink(&Doc(), nullptr));
    // Out of all these calls only the last two print: one for the missing link, one for a new tag
    // that selects nothing.
    EXPECT_FALSE(GetDistributionObjectFromLink(BaseTag::Alloc(Tpolygonselection).get()));
    EXPECT_THAT(TakeConsole(), ElementsAre(EndsWith("BaseLink is empty"), EndsWith("Selection is empty")));
}

TEST_F(Scene, MovedTagsKeepTheirOrder) {
    BaseObject *source = AddObject(Onull), *destination = AddObject(Onull);
    AddTag(source, Ttexture, "A");
    AddTag(source, Tphong, "p");
    // The index counts tags of the same type, so B gets 1 although it is third in the list.
    EXPECT_EQ(GetTagIndexByType(AddTag(source, Ttexture, "B")), 1);
    AddTag(destination, Tphong, "q");
    AddTag(destination, Ttexture, "Old");
    // The destination's own texture tag is removed, and A and B go in front of q in their old
    // order. Tags of other types stay on both sides.
    EXPECT_EQ(MoveTags(source, destination, Ttexture, false), 2);
    EXPECT_EQ(TagNames(source) + "|" + TagNames(destination), "p|ABq");
}

TEST_F(Scene, ATagIsCopiedOnlyOntoANamesakeOfItsType) {
    const auto source = MakeQuadStrip(1), destination = MakeQuadStrip(1);
    source->GetTag(Tuvw)->SetName("A");
    // Marks the source's data, so that the 7 found in the destination's tag later proves a copy
    // into the existing tag.
    source->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressW()[0].a.x = 7;
    AddTag(source.get(), Tuvw, "B");
    auto* kept = destination->GetTag(Tuvw)->As<UVWTag>();
    kept->SetName("A");
    AddTag(destination.get(), Tphong, "B");

    // A finds a UVW tag named A and is copied into it. B finds its name on a phong tag, which does
    // not count, so it is moved over as a tag of its own. Both count towards the 2, and both leave
    // the source.
    EXPECT_EQ(MoveTagsByName(source.get(), destination.get(), Tuvw), 2);
    EXPECT_EQ(TagNames(source.get()) + "|" + TagNames(destination.get()), "|BAB");
    EXPECT_EQ(kept->GetDataAddressR()[0].a.x, 7);
}

TEST_F(Scene, AMissingUvwTagIsProjectedOrBlank) {
    const auto mesh = MakeQuadStrip(3);
    for (const auto& [projection, name] :
         {std::pair(TEXTURETAG_PROJECTION_FLAT, "Projection"), {TEXTURETAG_PROJECTION_UVW, "Generated"}}) {
        // The old tag has to go first, or it would be returned instead of a new one. The new one
        // has an entry for each of the three polygons, and its name tells how it was made.
        mesh->KillTag(Tuvw);
        EXPECT_EQ(GetOrMakeUvwTag(mesh.get(), projection)->As<UVWTag>()->GetDataCount(), 3);
        EXPECT_EQ(TagNames(mesh.get()), name);
    }
    EXPECT_FALSE(GetOrMakeUvwTag(AddObject(Onull), TEXTURETAG_PROJECTION_UVW));
}

TEST_F(Scene, AMaterialMixesItsTextureWithItsColour) {
    Material* material = Doc().InsertMaterial(Material::Alloc());
    const auto sample = [&](int channel) { return MaterialChannelSampler(&Doc(), material, channel).Sample({}).x; };
    SetNodeVector(material, MATERIAL_COLOR_COLOR, Vector(0.5));
    SetNodeFloat(material, MATERIAL_COLOR_BRIGHTNESS, 0.5);
    // Colour times brightness: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(sample(CHANNEL_COLOR), 0.25);

    SetNodeLink(material, MATERIAL_COLOR_SHADER, MakeColorShader(material, 0.75));
    SetNodeFloat(material, MATERIAL_COLOR_TEXTURESTRENGTH, 0.5);
    // The colour is 0.25, the texture 0.75 and the strength 0.5. Mode 0 gives the texture as it
    // is. The others fit going halfway from the colour to the sum 1, the difference 0.5 and the
    // product 0.1875, which makes 0.625, 0.375 and 0.21875.
    for (const auto& [mode, expected] : {std::pair(0, 0.75), {1, 0.625}, {2, 0.375}, {3, 0.21875}}) {
        SetNodeInt32(material, MATERIAL_COLOR_TEXTUREMIXING, mode);
        EXPECT_EQ(sample(CHANNEL_COLOR), expected) << mode;
    }
    SetNodeLink(material, MATERIAL_LUMINANCE_SHADER, MakeColorShader(material, 0.125));
    EXPECT_EQ(sample(CHANNEL_LUMINANCE), 0.125);
    EXPECT_FALSE(MaterialChannelSampler(&Doc(), material, 99).IsInitialized());
}

TEST_F(Scene, RenderersAreToldByTheirIds) {
    SetNodeInt32(Doc().GetActiveRenderData(), RDATA_RENDERENGINE, 1029525);
    EXPECT_TRUE(IsOctaneRendererActive(&Doc()));
    EXPECT_FALSE(IsArnoldRendererActive(&Doc()) || IsRedshiftRendererActive(&Doc()) || IsOctaneRendererActive(nullptr));

    BaseObject* object = AddObject(Onull);
    EXPECT_FALSE(GetArnoldParametersTag(object, false));
    RegisterTagPlugin(OctaneObjectTagId, "Renderer", 0, {}, "");
    // The second call must find the tag of the first, as the last check shows that the object has
    // a single tag. The tag type has to be registered before either call.
    EXPECT_TRUE(AddOctaneHairSupport(object) && AddOctaneHairSupport(object));
    EXPECT_TRUE(GetNodeBool(GetOctaneObjectTag(object), 1303));
    EXPECT_EQ(object->GetFirstTag(), object->GetLastTag());
}

TEST(HostMath, ProjectsAndFindsPerpendiculars) {
    // The second argument is a direction and the line has no ends, so the result may lie beyond it
    // at x 5. A zero direction, on the next line, gives the start point.
    EXPECT_EQ(GetClosestPointOnLine({}, {2, 0, 0}, {5, 3, 0}), Vector(5, 0, 0));
    EXPECT_EQ(GetClosestPointOnLine({1, 1, 1}, {}, {5, 3, 0}), Vector(1));
    EXPECT_EQ(GetPerpendicularPoint({0, 0, 1}), Vector(0, 1, 0));
    EXPECT_EQ(GetPerpendicularPoint({1, 1, 0}), Vector(1, -1, 0));
    // The results are perpendicular but not of unit length: 3 * -2 + 1 * 0 + 2 * 3 = 0, while this
    // one is about 3.6 long.
    EXPECT_EQ(GetPerpendicularPoint({3, 1, 2}), Vector(-2, 0, 3));
    // The offset and the scale have to drop out, leaving what the rotation does alone.
    EXPECT_THAT(GetRotationMatrix(MatrixMove({1, 2, 3}) * MatrixRotY(1) * MatrixScale({2, 3, 4})) * Vector(1, 2, 3),
                IsNearVector(MatrixRotY(1) * Vector(1, 2, 3)));
}

TEST_F(Scene, AnArrowHeadIsAtMostHalfTheArrow) {
    BaseDraw view(&Doc());
    view.SetSize(640, 480);
    view.LookAt({0, 0, -100}, {});
    // The size is given as the last pixel, one less than the width and height.
    EXPECT_EQ(GetViewSize(&view), Vector(639, 479, 0));
    const auto vertex = [&](int call, int index) {
        return Vector(view.GetDrawCalls().at(call).vertices->at(index).position);
    };

    // The arrow is 10 long, so the head of 20 is cut to 5. At 30 degrees its corner lies 5 * cos
    // 30 = 2.5 * sqrt(3) back from the tip and 5 * sin 30 = 2.5 to the side.
    DrawArrowViewport(&view, {0, 0, 100}, {10, 0, 100}, 30, 20);
    EXPECT_LT((view.WS(vertex(1, 1)) - Vector(10 - 2.5 * std::sqrt(3), 2.5, 100)).GetLength(), 1e-3);

    view.ClearDrawCalls();
    // An arrow 2 long cuts the head of 1000 to 1. Here the length is measured along the axis, so
    // the base is centred on x 1, and 45 degrees makes its radius 1 as well.
    DrawArrow3D(&view, {}, {2, 0, 0}, {}, 45, 1000);
    ASSERT_THAT(view.GetDrawCalls(), SizeIs(33));
    EXPECT_THAT(vertex(2, 0), IsNearVector(Vector(1, 0, 0)));
    EXPECT_THAT(vertex(2, 1), IsNearVector(Vector(1, 0, 1)));

    view.ClearDrawCalls();
    // With both ends in one place there is no direction to normalise. The last of the 33 calls
    // must still end on that point and not on something that is no number.
    DrawArrow3D(&view, Vector(1), Vector(1), {}, 45, 10);
    EXPECT_EQ(vertex(32, 2), Vector(1));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
