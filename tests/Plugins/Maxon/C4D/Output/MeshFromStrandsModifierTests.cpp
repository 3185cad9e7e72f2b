/*
 * Checks the modifier that turns a hair object's strands into a polygon mesh, by evaluating a
 * small groom and reading back the result. The tests set parameters on modifier_, let the host
 * evaluate, and then inspect the mesh that Output() finds in the hair object's caches. Cases cover
 * the shape of the cross sections, UVW channels, materials, proxies, export, creation from the
 * menu, rebuilding, and loading a saved scene. Tags are compared through small summaries, because
 * their order and their links matter as much as their number. Several tests run their cases one
 * after another on the same modifier, so a case begins with what the last one left.
 */
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using M = MeshFromStrandsModifier;
using Testing::Evaluate;

/// The name, the material and the restriction of a texture tag, or the name of another tag.
struct TagSummary {
    std::string name;
    const BaseList2D* material = nullptr;
    std::string restriction = {};

    // Materials are compared by address, so a tag matches only if it links to the very material of
    // the scene and not to an equal one.
    bool operator==(const TagSummary&) const = default;
    // Lets a failed expectation print the tags in readable form.
    friend std::ostream& operator<<(std::ostream& out, const TagSummary& tag) {
        return out << tag.name << " " << tag.material << " " << tag.restriction;
    }
};

class MeshFromStrandsModifierTest : public ModifierTest {
protected:
    // The base class is set up first. MakeGroom then builds the groom, and the tests reach its
    // hair object through groom_ and the modifier through modifier_.
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::MeshFromStrandsModifier);
    }

    /// What the modifier has written into the hair object's placeholder.
    const PolygonObject& Output() const {
        // The mesh is looked up anew on each call, since an evaluation may put another one into
        // the cache. Don't keep the reference over an edit: copy the counts or points that are to
        // be compared later.
        const BaseObject* mesh = groom_.hair->GetCache()->GetDeformCache();
        EXPECT_TRUE(mesh && mesh->IsInstanceOf(Opolygon));
        return *static_cast<const PolygonObject*>(mesh);
    }

    static std::vector<std::string> GetTagNames(const BaseObject& object, int type) {
        std::vector<std::string> names;
        for (const BaseTag& tag : object.Tags())
            if (tag.GetType() == type) names.push_back(tag.GetName().Utf8());
        return names;
    }

    /// The texture and selection tags, in their order.
    std::vector<TagSummary> GetMaterialTags() const {
        std::vector<TagSummary> tags;
        for (const BaseTag& tag : Output().Tags()) {
            // A selection is summed up by its name alone, which is the name that a texture tag's
            // restriction refers to.
            if (tag.GetType() == Tpolygonselection) tags.push_back({tag.GetName().Utf8()});
            if (tag.GetType() != Ttexture) continue;
            GeData holder;
            // The fixed word "texture" stands in for the tag's own name, so that the expected
            // lists depend only on the material and the restriction. An empty restriction means
            // that the material covers the whole mesh.
            tags.push_back({"texture", GetNodeLink(&tag, TEXTURETAG_MATERIAL, holder, &Doc()),
                            GetNodeString(&tag, TEXTURETAG_RESTRICTION).Utf8()});
        }
        return tags;
    }

    // Wraps the objects as the value of a list parameter. Their order is kept, and it decides
    // which material belongs to which group.
    static GeData MakeList(const std::vector<const BaseList2D*>& objects) {
        InExcludeData list;
        for (const BaseList2D* object : objects) list.InsertObject(object);
        return {InExcludeData::TypeId, list};
    }

    std::vector<BaseMaterial*> AddMaterials(int count) const {
        std::vector<BaseMaterial*> materials;
        for (int index = 0; index < count; ++index) materials.push_back(Doc().InsertMaterial(Material::Alloc()));
        return materials;
    }
};

// Checks the counts against a formula. Each strand point carries one ring of points, and each of
// the PointCount - 1 segments between two points carries one polygon per side. A ribbon of size 3
// so has 4 points across and 3 polygons per segment.
TEST_F(MeshFromStrandsModifierTest, TubesAndRibbonsHaveTheirCrossSectionsOnEveryPointOfEveryStrand) {
    struct Case {
        // The type and the size are the modifier's parameters, while ringSize and sides are what
        // they should give. A cylinder closes its ring, so it has as many sides as points; a
        // ribbon is open and has one side fewer.
        int type, size;
        bool isStrip;
        int ringSize, sides;
    };
    // Sizes 1 and 2 of a cylinder both give 3 points, the fewest that enclose a volume. As a
    // strip, even a cylinder of size 6 comes down to 2 points and 1 side. The strip must stay
    // last, because the console is checked just before it and again after the loop.
    const Case cases[] = {
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 1, false, 3, 3},
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 2, false, 3, 3},
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 6, false, 6, 6},
        {Quorvel::Plumara::MeshFromHairGenerator::Ribbon, 3, false, 4, 3},
        {Quorvel::Plumara::MeshFromHairGenerator::Ribbon, 1, false, 2, 1},
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 6, true, 2, 1},
    };
    for (const Case& c : cases) {
        // Strips select their roots, which this host cannot.
        if (c.isStrip) {
            // The cases before the strip must have logged nothing, so that what is found after the
            // loop comes from the strip alone.
            EXPECT_THAT(TakeConsole(), IsEmpty());
        }
        // The type and the size are set before the Edit, so that the mesh read after it reflects
        // all three parameters.
        modifier_->SetParameter(M::MeshType, c.type);
        modifier_->SetParameter(M::CrossSectionSize, c.size);
        Edit(modifier_, M::StripOutput, c.isStrip);
        const PolygonObject& mesh = Output();
        EXPECT_EQ(mesh.GetPointCount(), StrandCount * PointCount * c.ringSize) << c.type << " " << c.size;
        EXPECT_EQ(mesh.GetPolygonCount(), StrandCount * (PointCount - 1) * c.sides) << c.type << " " << c.size;
        EXPECT_EQ(mesh.GetName(), "MOD:" + modifier_->GetName());
    }
    // Each entry must name the one call that the host lacks; another message fails the test.
    EXPECT_THAT(TakeConsole(), Each(HasSubstr("SetVertexSelection")));
}

// Follows the channels from the parameters to the tags. The count sizes the arrays, ShownChannel
// chooses the element that the single parameters edit, and the evaluation makes one UVW tag per
// channel.
TEST_F(MeshFromStrandsModifierTest, EachMappingChannelBecomesAUvwTagOfTheMeshAndOfTheHairObject) {
    BaseTag* texture = groom_.hair->MakeTag(Ttexture);
    // Starts from a flat projection, so that the later check for UVW shows that the modifier has
    // changed it.
    texture->SetParameter(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_FLAT);

    Edit(modifier_, M::MappingChannelCount, 3);
    EXPECT_EQ(GetNodeIntegerArraySize(modifier_, M::MappingMethods), 3u);
    EXPECT_EQ(GetNodeFloatArraySize(modifier_, M::MappingWidths), 3u);
    // The shown channel counts from 1 and the arrays from 0: with channel 2 shown, the method 3
    // lands in element 1 and element 0 keeps its 0.
    Edit(modifier_, M::ShownChannel, 2);
    Edit(modifier_, M::MappingMethod, 3);
    Edit(modifier_, M::MappingWidth, 0.5);
    GeData holder;
    EXPECT_EQ(GetNodeIntegerArray(modifier_, M::MappingMethods, holder)->GetInt32(1), 3);
    EXPECT_EQ(GetNodeIntegerArray(modifier_, M::MappingMethods, holder)->GetInt32(0), 0);
    // Showing channel 1 again must bring back the 0 of element 0, not the 3 that was entered last.
    Edit(modifier_, M::ShownChannel, 1);
    EXPECT_EQ(GetNodeInt32(modifier_, M::MappingMethod), 0);

    // On the hair object the channels that are new go before the one that it had.
    EXPECT_THAT(GetTagNames(*groom_.hair, Tuvw), ElementsAre("channel2", "channel3", "channel1"));
    EXPECT_THAT(GetTagNames(Output(), Tuvw), ElementsAre("channel1", "channel2", "channel3"));
    EXPECT_EQ(GetNodeInt32(texture, TEXTURETAG_PROJECTION), TEXTURETAG_PROJECTION_UVW);
    // The hair object's tags come along, but for its hair material.
    EXPECT_THAT(GetTagNames(Output(), Ttexture), SizeIs(1));

    // The shown channel stays within the count, which never falls below one.
    Edit(modifier_, M::ShownChannel, 3);
    Edit(modifier_, M::MappingChannelCount, 2);
    EXPECT_EQ(GetNodeInt32(modifier_, M::ShownChannel), 2);
    Edit(modifier_, M::MappingChannelCount, 0);
    EXPECT_EQ(GetNodeInt32(modifier_, M::MappingChannelCount), 1);
    // The count is already limited, and the array resized to match, when SetParameter returns; no
    // Edit is needed for it.
    modifier_->SetParameter(M::MappingChannelCount, 1'000'000);
    EXPECT_EQ(GetNodeInt32(modifier_, M::MappingChannelCount), M::MaxMappingChannels);
    EXPECT_EQ(GetNodeIntegerArraySize(modifier_, M::MappingMethods), unsigned(M::MaxMappingChannels));
    Edit(modifier_, M::MappingChannelCount, 1);
    EXPECT_EQ(GetNodeIntegerArraySize(modifier_, M::MappingMethods), 1u);
}

// Compares the full tag order as well as the links. Where a selection has a material, the texture
// tag stands directly before the selection that it is restricted to.
TEST_F(MeshFromStrandsModifierTest, MaterialsGoToTheSelectionsOfTheirIdsOrElseInTurn) {
    const std::vector<BaseMaterial*> materials = AddMaterials(3);
    // Short names for the three materials, so that the expected lists below stay readable.
    const auto [a, b, c] = std::tuple(materials[0], materials[1], materials[2]);
    // The list and the groups are what the modifier is given, and expected holds the tags in the
    // order in which they must stand on the mesh.
    struct Case {
        std::vector<const BaseList2D*> list;
        std::string groups;
        std::vector<TagSummary> expected;
    };
    // The strands are in the groups 0, 1, 2, 0 and so on, and the group chooses the material.
    const Case cases[] = {
        // A list of one covers the mesh, whatever the ids.
        {{b}, "", {{"Strand Selection.0"}, {"Strand Selection.1"}, {"Strand Selection.2"}, {"texture", b}}},
        {{a, b, c},
         "",
         {{"texture", a, "Strand Selection.0"},
          {"Strand Selection.0"},
          {"texture", b, "Strand Selection.1"},
          {"Strand Selection.1"},
          {"texture", c, "Strand Selection.2"},
          {"Strand Selection.2"}}},
        // Group 2 lies beyond a list of two: the selections take the materials in turn, and the third finds none.
        {{b, a},
         "",
         {{"texture", b, "Strand Selection.0"},
          {"Strand Selection.0"},
          {"texture", a, "Strand Selection.1"},
          {"Strand Selection.1"},
          {"Strand Selection.2"}}},
        // One group alone gives no selection, and its own material covers the mesh.
        {{a, b, c}, "2", {{"texture", c}}},
        {{a, b}, "2", {{"texture", a}}},
    };
    // Without this the strand group would not choose the material, and the expected pairs of group
    // and material would not hold.
    modifier_->SetParameter(M::MaterialByStrandGroup, true);
    for (const Case& test : cases) {
        // The pattern is set first, so that the mesh read after the Edit has both the new pattern
        // and the new list.
        modifier_->SetParameter(M::StrandGroupPattern, String(test.groups));
        Edit(modifier_, M::Materials, MakeList(test.list));
        EXPECT_THAT(GetMaterialTags(), ElementsAreArray(test.expected)) << test.list.size() << " " << test.groups;
    }
    // The pattern is still "2" from the last case, where the mesh had a texture tag and no
    // selection. Emptying the list must take that texture tag away too.
    Edit(modifier_, M::Materials, MakeList({}));
    EXPECT_THAT(GetMaterialTags(), IsEmpty());
}

// Goes from no proxy, which gives an empty mesh, to a list in which only the last of three entries
// can give one.
TEST_F(MeshFromStrandsModifierTest, ProxiesAreCopiedOntoEachStrandAndThoseThatGiveNoMeshAreSkipped) {
    Edit(modifier_, M::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
    // The cross section belongs to tubes and ribbons, so its size is disabled while proxies are
    // used.
    EXPECT_FALSE(modifier_->GetEnabling(M::CrossSectionSize));
    EXPECT_EQ(Output().GetPolygonCount(), 0);

    // Two quads give four triangles.
    PolygonObject* proxy = Doc().InsertObject(MakeQuadStrip(2));
    BaseObject* empty = Doc().InsertObject(BaseObject::Alloc(Onull));
    BaseObject* gone = Doc().InsertObject(BaseObject::Alloc(Onull));
    const GeData list = MakeList({gone, empty, proxy});
    // Deleted only after the list has taken it, so that the list holds an entry whose object has
    // left the scene.
    gone->Delete();
    Edit(modifier_, M::Proxies, list);
    // Every strand must carry the one usable proxy, with its 4 triangles and the 6 points of a
    // strip of two quads. A strand given one of the other two entries would lower both counts.
    EXPECT_EQ(Output().GetPolygonCount(), StrandCount * 4);
    EXPECT_EQ(Output().GetPointCount(), StrandCount * 6);

    // The proxy is a dependency: editing it builds the mesh again.
    const std::vector<Vector> before(Output().GetPointR().begin(), Output().GetPointR().end());
    for (Vector& point : proxy->GetPointW()) point.x *= 2;
    // Writing to the points does not tell the host of the change. The message does, and without it
    // the evaluation could keep the old mesh.
    proxy->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_FALSE(std::ranges::equal(Output().GetPointR(), before));
}

// Covers the end of the stack: a modifier behind the mesh must not run, and the mesh can be taken
// out of the hair object by the Export button or by the example command.
TEST_F(MeshFromStrandsModifierTest, TheMeshClosesTheStackAndIsExportedAsOneUndoStep) {
    // The replacement comes before the modifier is added, so that the new object is a test
    // operator whose computeCount can be read.
    TestOperator::Replace({PluginId::CurlModifier});
    BaseObject* after = groom_.Add(PluginId::CurlModifier);
    Evaluate();
    EXPECT_EQ(TestOperator::Of(after).computeCount, 0);

    groom_.hair->SetName("Fur");
    // A moved and turned hair object shows that the export takes over the global matrix; at the
    // origin a lost matrix would go unnoticed.
    groom_.hair->SetMg(MatrixMove({10, 20, 30}) * MatrixRotY(0.5));
    Evaluate();
    // Kept as a number, because both ways of export are compared with it after further
    // evaluations.
    const int polygons = Output().GetPolygonCount();
    ASSERT_GT(polygons, 0);
    Press(modifier_, M::Export);
    BaseObject* exported = Doc().GetFirstObject();
    EXPECT_EQ(exported->GetName(), "Fur as Mesh");
    EXPECT_EQ(exported->GetMg(), groom_.hair->GetMg());
    EXPECT_EQ(exported->As<PolygonObject>()->GetPolygonCount(), polygons);
    EXPECT_EQ(Doc().GetActiveObject(), exported);
    // A single undo must remove the exported object, so that the user need not step back through
    // parts of the export.
    Doc().DoUndo();
    EXPECT_NE(Doc().GetFirstObject()->GetName(), "Fur as Mesh");

    // The example command finds the same mesh, in a stack that makes hair.
    TestOperator::Replace({PluginId::HairFromGuidesModifier});
    groom_.hair->InsertChild(BaseObject::Alloc(PluginId::HairFromGuidesModifier), groom_[0]);
    Evaluate();
    // The command works on the active object, which the export above had changed to the new mesh.
    Doc().SetActiveObject(groom_.hair);
    EXPECT_TRUE(CallCommand(PluginId::SdkExampleCommand, 2));
    EXPECT_THAT(TakeConsole(), Contains("Created Polygon: Fur as Polygon"));
    EXPECT_EQ(Doc().GetFirstObject()->As<PolygonObject>()->GetPolygonCount(), polygons);
}

TEST_F(MeshFromStrandsModifierTest, CreatedFromTheMenuItGivesAHairObjectWithoutMaterialThePolygonHairMaterial) {
    // The test means something only if the hair object has no texture tag to begin with.
    ASSERT_FALSE(groom_.hair->GetTag(Ttexture));
    // The host sends this message to an object created from its menu, so sending it by hand stands
    // for that step.
    modifier_->Message(MSG_MENUPREPARE, &Doc());
    Evaluate();
    const BaseTag* texture = groom_.hair->GetTag(Ttexture);
    ASSERT_TRUE(texture);
    GeData holder;
    // A tag alone is not enough: its link must lead to a material in this document.
    EXPECT_TRUE(GetNodeLink(texture, TEXTURETAG_MATERIAL, holder, &Doc()));

    // A hair object that has a material keeps it.
    modifier_->Message(MSG_MENUPREPARE, &Doc());
    Evaluate();
    EXPECT_EQ(GetTagNames(*groom_.hair, Ttexture).size(), 1u);
}

// Checks both kinds of evaluation: one in which the strands are the same but the output must still
// be filled, and one in which the strands change and the mesh must follow.
TEST_F(MeshFromStrandsModifierTest, EveryEvaluationWritesTheMeshAndNewStrandsRebuildIt) {
    const int polygons = Output().GetPolygonCount();
    // Choosing the channel to show changes nothing of the mesh, yet the host has the modifiers run on a new copy.
    Edit(modifier_, M::ShownChannel, 1);
    EXPECT_EQ(Output().GetPolygonCount(), polygons);
    EXPECT_EQ(Output().GetName(), "MOD:" + modifier_->GetName());

    // The new shape is no parameter of the host, so the edit of Height is what makes the operator
    // run again. Half the strands give half the polygons, which is exact as long as StrandCount is
    // even.
    TestOperator::Of(groom_[0]).shape = [](Plugin::Hair& hair) { Fill(hair, MakeStrands(StrandCount / 2)); };
    Edit(groom_[0], TestOperator::Height, 5.0);
    EXPECT_EQ(Output().GetPolygonCount(), polygons / 2);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// The points and polygons of a mesh, and the type, name and coordinates of each of its tags, in their order.
struct MeshSummary {
    explicit MeshSummary(const PolygonObject& mesh) : points(mesh.GetPointR().begin(), mesh.GetPointR().end()) {
        for (const CPolygon& polygon : mesh.GetPolygonR())
            for (int corner = 0; corner < 4; ++corner) corners.push_back(polygon[corner]);
        for (const BaseTag& tag : mesh.Tags()) {
            tags.emplace_back(tag.GetType(), tag.GetName().Utf8());
            // Only UVW tags have coordinates, so the coordinates hold one list per UVW tag and not
            // one per tag.
            if (tag.GetType() != Tuvw) continue;
            const std::span<const UVWStruct> data = static_cast<const UVWTag&>(tag).GetDataAddressR();
            coordinates.emplace_back(data.begin(), data.end());
        }
    }
    // Compares exactly, without a tolerance: the same input must give the same numbers whichever
    // way the mesh was built.
    bool operator==(const MeshSummary&) const = default;

    std::vector<Vector> points;
    std::vector<int> corners;
    std::vector<std::pair<int, std::string>> tags;
    std::vector<std::vector<UVWStruct>> coordinates;
};

// Guards the reuse of the last mesh. After each change the result must equal that of a cloned
// groom which is evaluated for the first time, so no points, tags or coordinates of the case
// before may remain.
TEST_F(MeshFromStrandsModifierTest, AMeshBuiltOverTheLastOneIsTheOneThatAFreshModifierBuilds) {
    const std::vector<BaseMaterial*> materials = AddMaterials(2);
    modifier_->SetParameter(M::Materials, MakeList({materials[0], materials[1]}));
    struct Case {
        int type, channels, strands, seed;
    };
    // The order matters, as each case is built over the one before. The steps change the seed,
    // then the type with fewer channels, then the strands with more channels, then empty the mesh
    // and fill it again.
    const Case cases[] = {
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 3, StrandCount, 1},
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 3, StrandCount, 2},
        {Quorvel::Plumara::MeshFromHairGenerator::Ribbon, 1, StrandCount, 2},
        {Quorvel::Plumara::MeshFromHairGenerator::Ribbon, 2, StrandCount / 2, 2},
        // A seed of 0 builds nothing, which leaves an empty mesh without coordinates.
        {Quorvel::Plumara::MeshFromHairGenerator::Ribbon, 2, StrandCount / 2, 0},
        {Quorvel::Plumara::MeshFromHairGenerator::Cylindrical, 2, StrandCount, 3},
    };
    for (const Case& c : cases) {
        const auto shape = [&](Plugin::Hair& hair) { Fill(hair, MakeStrands(c.strands)); };
        TestOperator::Of(groom_[0]).shape = shape;
        modifier_->SetParameter(M::MeshType, c.type);
        modifier_->SetParameter(M::MappingChannelCount, c.channels);
        modifier_->SetParameter(M::Seed, c.seed);
        // The sum differs from that of the case before whenever the strands or the seed change.
        // From the second case to the third it stays the same, and only the modifier's own
        // parameters differ.
        Edit(groom_[0], TestOperator::Height, double(c.strands + c.seed));
        // Taken by value before the clone is added, because the evaluation below may replace the
        // output.
        const MeshSummary built(Output());

        BaseObject* copy = Doc().InsertObject(NodeCast<BaseObject>(groom_.hair->GetClone()));
        // The clone's first child is a test operator of its own and needs the same shape, or the
        // two grooms would start from different strands.
        TestOperator::Of(copy->GetDown()).shape = shape;
        Evaluate();
        const BaseObject* fresh = copy->GetCache() ? copy->GetCache()->GetDeformCache() : nullptr;
        ASSERT_TRUE(fresh && fresh->IsInstanceOf(Opolygon));
        EXPECT_EQ(built, MeshSummary(*static_cast<const PolygonObject*>(fresh)))
            << c.type << " " << c.channels << " " << c.strands << " " << c.seed;
        // Two empty meshes would also be equal, so this makes sure that only the seed of 0 gives
        // one.
        EXPECT_EQ(built.points.empty(), c.seed == 0);
        // Removed so that the next case again starts with the one groom.
        copy->Delete();
    }
}

TEST_F(MeshFromStrandsModifierTest, ParametersAreEnabledByWhatTheyDependOnAndArraysAreRepairedOnLoad) {
    ExpectDescriptionToFitDefaults();
    // Both of the engine's strand group parameters take the pattern, and the material map starts empty, so that
    // the materials are chosen at random until a map is linked.
    EXPECT_THAT(PlModifier::FromObject(modifier_)->GetParamPlugs(),
                ElementsAre(Pair(0, M::MeshType), Pair(1, M::StrandGroupPattern), Pair(2, M::Seed),
                            Pair(3, M::StrandGroupPattern), Pair(4, M::ConformToSurface)));
    GeData holder;
    EXPECT_EQ(GetNodeLink(modifier_, M::MaterialMap, holder, &Doc()), nullptr);
    const auto enabled = [&](int id) { return modifier_->GetEnabling(id); };
    // Both must be disabled for this to pass, as the or of the two has to be false.
    EXPECT_FALSE(enabled(M::PackIslands) || enabled(M::GroupIslands));
    EXPECT_TRUE(enabled(M::SourceTextureChannel) && enabled(M::MappingWidth));
    // Islands swaps the two groups: it enables packing and grouping, and disables the texture
    // channel and the width.
    Edit(modifier_, M::Islands, true);
    EXPECT_TRUE(enabled(M::PackIslands) && enabled(M::GroupIslands));
    EXPECT_FALSE(enabled(M::SourceTextureChannel) || enabled(M::MappingWidth));
    EXPECT_TRUE(enabled(M::ScaleProxiesByWidth));
    Edit(modifier_, M::UniformProxyScale, true);
    EXPECT_FALSE(enabled(M::ScaleProxiesByWidth));

    // A scene whose arrays lost their length, or whose shown channel is none, is mended when it is read.
    Edit(modifier_, M::MappingChannelCount, 2);
    // Resizing the array directly, and writing to the container on the next line, goes round the
    // limits that apply when a parameter is set. The scene is therefore saved with 5 methods for 2
    // channels and with channel 0 shown.
    ResizeNodeIntegerArray(modifier_, M::MappingMethods, 5);
    modifier_->GetDataInstance()->SetInt32(M::ShownChannel, 0);
    const TemporaryFolder folder;
    const Filename file = folder.File("Scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    const std::unique_ptr<BaseDocument> loaded = LoadDocument(file, SCENEFILTER_ALL);
    ASSERT_TRUE(loaded);
    const BaseObject* copy = FindFirstObjectByType(loaded.get(), PluginId::MeshFromStrandsModifier);
    ASSERT_TRUE(copy);
    // The channel count of 2 is what the arrays are fitted to, so the methods shrink from 5 to 2,
    // while the shown channel rises from 0 to the lowest valid 1.
    EXPECT_EQ(GetNodeIntegerArraySize(copy, M::MappingMethods), 2u);
    EXPECT_EQ(GetNodeBooleanArraySize(copy, M::IslandFlags), 2u);
    EXPECT_EQ(GetNodeInt32(copy, M::ShownChannel), 1);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
