/*
 * Tests the helpers that read and write parameters and user data of host nodes, and the checkers
 * that tell whether a link, an object or a mesh has changed. Many tests write a value to one
 * shared null object and read it back, some of them through a clone or a saved scene. Failing
 * calls are tested too: they must give a neutral value, and the console is compared with the exact
 * lines they may print. The checkers remember what they saw last, so in their tests the order of
 * the calls is part of what is tested.
 */
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/NativeFormat.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/NodeStorage.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Nodes/DirtyChecker.h"
#include "Plugins/Maxon/C4D/Nodes/ObjectListDirtyChecker.h"
#include "Plugins/Maxon/C4D/Nodes/PolygonDirtyChecker.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

#include <cstring>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

// Gives each test a fresh null object and one value holder. The getters that take `data_`
// overwrite it, so a pointer into it is good only until the next such call.
class Nodes : public PluginTest {
protected:
    static constexpr int Id = 2001;

    // The name appears in the expected console lines. The member initializer has already added the
    // object when this body runs.
    Nodes() { node_->SetName("Thing"); }

    /// A node with an integer from 0 to 10 under `Id`, and a real without limits after it.
    static BaseObject* AddDescribedNode() {
        // The description text is registered under the name that the plugin registration then
        // refers to, and only after both can an object of the type be added.
        constexpr int Type = 999001;
        Host::AddDescriptionText("OSteps", "int 2001 \"Count\" 0..10 step=2\nreal 2002 \"Free\" step=1");
        RegisterObjectPlugin(Type, "Steps", 0, {}, "OSteps");
        return AddObject(Type);
    }

    BaseObject* node_ = AddObject(Onull);
    GeData data_;
};

TEST_F(Nodes, ValuesComeBackAsWritten) {
    SetNodeInt32(node_, Id, 2);
    // An integer may be read as a bool; 2 is not zero and reads as true.
    EXPECT_TRUE(GetNodeBool(node_, Id));
    SetNodeTime(node_, Id, BaseTime(3, 30));
    // Times are equal when they name the same moment: 3/30 and 1/10 of a second are one value.
    EXPECT_EQ(GetNodeTime(node_, Id), BaseTime(1, 10));
    SetNodeString(node_, Id, "text");
    EXPECT_EQ(GetNodeString(node_, Id), "text");
    SetNodeMatrix(node_, Id, MatrixRotX(1));
    EXPECT_EQ(GetNodeMatrix(node_, Id), MatrixRotX(1));
    SetNodeSubVector(node_, Id + 1, 5, {1, 2, 3});
    EXPECT_EQ(GetNodeSubVector(node_, Id + 1, 5), Vector(1, 2, 3));

    const double xs[] = {0, 1}, ys[] = {0, 0.5};
    ASSERT_TRUE(SetNodeSplinePositions(node_, Id, 2, xs, ys));
    EXPECT_EQ(GetNodeSplineData(node_, Id, data_)->GetKnot(1)->interpolation, CustomSplineKnotInterpolation::Cubic);
    // Starts with a value of its own to show that the ramp's values replace the contents instead
    // of following them. They come out as x and y in turn.
    std::vector<float> knots = {9};
    GetRampValues(data_, knots);
    EXPECT_THAT(knots, ElementsAre(0, 0, 1, 0.5));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(Nodes, FailuresPrintOneLineAndGiveTheNeutralValue) {
    // A real under the id makes each getter below that asks for another type refuse it.
    SetNodeFloat(node_, Id, 2);
    EXPECT_FALSE(GetNodeBool(node_, Id));
    EXPECT_FALSE(GetNodeInExcludeData(node_, Id, data_));
    EXPECT_FALSE(GetNodeBaseLink(node_, Id, data_));
    // Nothing is stored under the next id. That gives no link but also no console line: only a
    // value of the wrong type is worth a message here.
    EXPECT_FALSE(GetNodeBaseLink(node_, Id + 1, data_));
    EXPECT_FALSE(CheckNodeParameterType(node_, Id, DA_LONG));
    // A parameter that is not there passes the type check, because there is no type to contradict
    // the expected one.
    EXPECT_TRUE(CheckNodeParameterType(node_, Id + 1, DA_LONG));
    EXPECT_EQ(GetNodeSubVector(node_, Id + 1, 5), Vector());
    EXPECT_EQ(GetNodeMatrix(nullptr, Id), Matrix());
    // Reported under the name of `SetNodeInt32`, to which the bool setter passes its work.
    SetNodeBool(nullptr, Id, true);
    EXPECT_FALSE(SetNodeSplinePositions(nullptr, Id, 0, nullptr, nullptr));
    EXPECT_THAT(TakeConsole(),
                ElementsAre("::GetNodeBool() [Thing] Param [2001] not a Bool [19]",
                            "::GetNodeInExcludeData() [Thing] Param [2001] not a InExclude [19]",
                            "::GetNodeBaseLink() [Thing] Param [2001] not a BaseLink [19]",
                            "Wrong attribute type. Expect DA_LONG, got DA_REAL", "::GetNodeSubVector() VECTOR_X fail",
                            "::GetNodeMatrix() Node is null!", "::SetNodeInt32() Node is null!",
                            "::SetNodeSplinePositions() Node is null!"));
}

TEST_F(Nodes, LinksAreCheckedForKindDocumentAndLife) {
    BaseTag* tag = node_->MakeTag(Tphong);
    SetNodeLink(node_, Id, tag);
    EXPECT_EQ(GetNodeLinkTag(node_, Id, data_, &Doc()), tag);
    // The link is good, but its target is not in this other document, so it is not given.
    EXPECT_FALSE(GetNodeLink(node_, Id, data_, BaseDocument::Alloc().get()));
    EXPECT_FALSE(GetBaseLinkLink<BaseObject>(nullptr, data_.GetBaseLink()));
    // The link leads to a tag. Asking for a shader is a mistake in kind and prints a line.
    EXPECT_FALSE(GetNodeLinkShader(node_, Id, data_, nullptr));
    tag->Delete();
    // A deleted target gives null in silence, which is why the console holds only the shader's
    // line.
    EXPECT_FALSE(GetNodeLinkTag(node_, Id, data_, nullptr));
    EXPECT_THAT(TakeConsole(), ElementsAre("::GetNodeLinkShader() [Thing] Param [2001] not a shader [133]"));
}

TEST_F(Nodes, SteppingStaysWithinTheLimits) {
    BaseObject* node = AddDescribedNode();
    SetNodeInt32(node, Id, 4);
    // One step is 2, so from 4 three steps give 10, one more stays at the limit 10, and two back
    // give 6. `INT_MAX` steps do not fit an int once doubled, and the value stays 6.
    for (const auto& [steps, expected] : {std::pair(3, 10), {1, 10}, {-2, 6}, {INT_MAX, 6}}) {
        StepNodeParameter(node, Id, steps);
        EXPECT_EQ(GetNodeInt32(node, Id), expected);
    }
    SetNodeFloat(node, Id + 1, 1);
    StepNodeParameter(node, Id + 1, 1);
    // The real's description names no limits, yet a step up from 1 leaves 1, while a step down
    // gives 0.
    EXPECT_EQ(GetNodeFloat(node, Id + 1), 1);
    StepNodeParameter(node, Id + 1, -1);
    EXPECT_EQ(GetNodeFloat(node, Id + 1), 0);
}

TEST_F(Nodes, DescriptionsAreAdjusted) {
    BaseObject* node = AddDescribedNode();
    Description description;
    ASSERT_TRUE(node->GetDescription(&description));
    // 77 is not in the description. It must be passed over and not added, which the last check of
    // this block confirms.
    C4DGUIHideAttributes(&description, {77, Id}, true);
    C4DGUISetParameterLabel(&description, Id, "Label");
    C4DGUISetParameterLabel(nullptr, Id, "Label");
    EXPECT_TRUE(description.GetParameterI(Id)->GetBool(DESC_HIDE));
    EXPECT_EQ(description.GetParameterI(Id)->GetString(DESC_SHORT_NAME), "Label");
    EXPECT_FALSE(DescriptionContainsParameter(&description, 77));

    SetNodeBool(node, Id, true);
    // The button takes its label from the bool under the id: true picks the second text.
    EXPECT_TRUE(C4DGUIMakeToggleButton(node, &description, Id, "Off", "On"));
    EXPECT_EQ(description.GetParameterI(Id)->GetString(DESC_NAME), "On");
}

TEST_F(Nodes, AddressesNameTheirParameter) {
    EXPECT_EQ(GetDescriptionId(1001), 1001);
    // For user data the number within the user data is what counts, not the id of the container
    // around it.
    EXPECT_EQ(GetDescriptionId(DescID::UserData(5)), 5);
    // The bare container names no entry, so the answer is -1.
    EXPECT_EQ(GetDescriptionId(ID_USERDATA), -1);
}

TEST_F(Nodes, UserDataSurvivesCloningAndSaving) {
    SplineData ramp;
    ramp.SetKnots({{{0, 0.25, 0}}});
    ASSERT_TRUE(SetUserData(node_, SplineData::TypeId, Id, &ramp));
    ASSERT_TRUE(AddDynamicUserData(node_, "Strip", DTYPE_LONG, false));
    ASSERT_TRUE(SetDynamicUserDataLong(node_, "Strip", 7));

    // The clone and the loaded scene are two separate ways of copying user data, and the loop
    // holds both to the same values.
    const auto clone = node_->GetClone();
    ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("scene.c4d")));
    const auto loaded = LoadDocument(folder_.File("scene.c4d"));
    for (const BaseObject* copy : {clone.get(), loaded->GetFirstObject()}) {
        ASSERT_TRUE(GetUserData(copy, SplineData::TypeId, Id, data_));
        EXPECT_EQ(*data_.GetCustom<SplineData>(), ramp);
        // Set to 0 for each copy, so that a 7 left from the copy before cannot pass for a value
        // read.
        int value = 0;
        EXPECT_TRUE(GetDynamicUserDataLong(copy, "Strip", value));
        EXPECT_EQ(value, 7);
    }
    EXPECT_FALSE(GetUserData(node_, InExcludeData::TypeId, Id, data_));
    EXPECT_FALSE(SetUserData(node_, SplineData::TypeId, Id, nullptr));
    EXPECT_THAT(TakeConsole(), ElementsAre("::GetUserData() Wrong data type", "::SetUserData() customData is null!"));
}

/// Puts `extra` after the bytes of the memory block that starts at `block`, and grows that block and every chunk
/// around it by as much, so that the scene's values from `begin` on read as if they had been written so.
void GrowBlock(std::string& bytes, std::size_t begin, std::size_t block, std::string_view extra) {
    using Size = std::uint64_t;
    // The size follows the one-byte kind letter and so may lie at an odd address, which is why it
    // is copied out with `memcpy`.
    const auto sizeAt = [&](std::size_t at) {
        Size size = 0;
        std::memcpy(&size, &bytes[at + 1], sizeof size);
        return size;
    };
    const auto grow = [&](std::size_t at) {
        const Size size = sizeAt(at) + extra.size();
        std::memcpy(&bytes[at + 1], &size, sizeof size);
    };
    // Each value is its kind's letter and then what the kind holds; a chunk holds the values that follow it.
    std::vector<std::size_t> around;
    // Walks value by value from the start of the scene, since only such a walk tells which chunks
    // are open around the block.
    for (std::size_t at = begin; at < block;) {
        switch (bytes[at]) {
            case '{':
                // A chunk is around the block if it ends after the block's start. One at 100 with
                // size 50 ends at 159: it holds a block at 120 but not one that starts at 159.
                if (at + 1 + sizeof(Size) + sizeAt(at) > block) around.push_back(at);
                // Steps over the header only, so that the values inside the chunk, and chunks
                // within it, are walked too.
                at += 1 + sizeof(Size);
                break;
            case 's':
            case 'p':
            // These hold their size themselves and are skipped whole; the kinds below have a fixed
            // width.
            case 'b': at += 1 + sizeof(Size) + sizeAt(at); break;
            case 'i':
            case '@':
            case 'd': at += 1 + sizeof(int); break;
            case 'l':
            case 'f': at += 1 + sizeof(double); break;
            case 't': at += 1 + 2 * sizeof(double); break;
            case 'v': at += 1 + sizeof(Vector); break;
            case 'm': at += 1 + sizeof(Matrix); break;
            // The length of an unknown kind is unknown too, so the walk cannot go on. `FAIL`
            // returns from the function, which works only because it returns nothing.
            default: FAIL() << "no value starts at " << at;
        }
    }
    // The walk must stop exactly at a memory block; otherwise the position passed in was not the
    // start of a value.
    ASSERT_EQ(bytes[block], 'b');
    // The insertion comes before the block grows, because its place is worked out from the old
    // size. The chunks noted all start before the block, so their positions stay right.
    bytes.insert(block + 1 + sizeof(Size) + sizeAt(block), extra);
    grow(block);
    for (const std::size_t chunk : around) grow(chunk);
}

// A scene's ramp of more knots than a ramp takes can only be damaged or foreign: it opens with the first of them,
// and the console names the file, the node and the parameter, as a groom's or a script's ramp would be named.
TEST_F(Nodes, ARampOfMoreKnotsThanARampTakesIsNamedWithItsParameterWhenTheSceneOpens) {
    BaseObject* curl = AddObject(PluginId::CurlModifier);
    curl->SetName("Curl");
    // As many knots as a ramp takes, so that a single further one is too many.
    std::vector<CustomSplineKnot> knots(SplineData::MostKnots);
    for (std::size_t i = 0; i < knots.size(); ++i) knots[i].position = {double(i) / knots.size(), 0.5, 0};
    SplineData full;
    ASSERT_TRUE(full.SetKnots(knots));
    ASSERT_TRUE(curl->SetParameter(DescID(Plumara::CurlModifier::MagnitudeRamp), GeData(SplineData::TypeId, full)));
    ASSERT_TRUE(SetUserData(node_, SplineData::TypeId, Id, &full));

    const std::string path = folder_.File("scene.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), path));
    std::string bytes = ReadFile(path);
    HyperFile contents, block;
    // Writing the document and the knots separately gives the length of the scene's values and the
    // exact bytes of a ramp's block, so that both can be found in the file.
    ASSERT_TRUE(Host::NodeStorage(contents).Write(Doc()) && block.WriteArray(knots));
    // The scene's values are the tail of the file: in a file of 1000 bytes with 900 of values they
    // begin at 100.
    const std::size_t begin = bytes.size() - contents.GetBytes().size();
    const CustomSplineKnot more{.position = {1, 0.5, 0}};
    // The later of the two ramps first: growing it moves nothing before it.
    const std::size_t first = bytes.find(block.GetBytes()), last = bytes.rfind(block.GetBytes());
    // Both ramps must be found as two separate blocks, or one of them would stay as it was.
    ASSERT_TRUE(first != std::string::npos && first != last);
    for (const std::size_t at : {last, first}) {
        GrowBlock(bytes, begin, at, {reinterpret_cast<const char*>(&more), sizeof more});
    }
    // Runs over the final bytes, after both blocks have grown and before they are written.
    Host::NativeFormat::Seal({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()});
    WriteFile(path, bytes);
    // Drops what was printed so far, so that the comparison below sees only the messages of
    // loading.
    TakeConsole();

    const auto loaded = LoadDocument(path);
    ASSERT_TRUE(loaded);
    const std::string kept = " in " + path + " could not be read whole; what could be read of it is kept";
    // User data that no description shows is no parameter that a name can be given for.
    EXPECT_THAT(TakeConsole(), UnorderedElementsAre(
                                   "\"Magnitude Ramp\" of \"Curl\"" + kept,
                                   "\"Thing\" in " + path +
                                       " has values that could not be read whole; what could be read of them is kept"));
    for (const BaseObject* object = loaded->GetFirstObject(); object; object = object->GetNext()) {
        const GeData ramp = object->GetName() == "Curl"
                                ? object->GetParameter(DescID(Plumara::CurlModifier::MagnitudeRamp))
                                : object->GetParameter(DescID::UserData(Id, SplineData::TypeId));
        ASSERT_TRUE(ramp.GetCustom<SplineData>()) << object->GetName().Utf8();
        // What is kept is the first knots up to the limit, which are exactly those set at the
        // start; the added one is gone.
        EXPECT_EQ(ramp.GetCustom<SplineData>()->GetKnots(), knots);
    }
}

TEST_F(Nodes, UserDataHoldsInnerIntegersAndLinks) {
    ASSERT_TRUE(SetUserDataLong(node_, DTYPE_SUBCONTAINER, 3, 1, 42));
    // Goes into the same inner container as the integer, under the next inner id, and must leave
    // that integer in place.
    ASSERT_TRUE(SetUserDataBaseLink(node_, DTYPE_SUBCONTAINER, 3, 2, node_));
    EXPECT_EQ(GetUserDataLong(node_, DTYPE_SUBCONTAINER, 3, 1), 42);
    EXPECT_EQ(GetUserDataBaseLink(node_, DTYPE_SUBCONTAINER, 3, 2, &Doc()), node_);
}

TEST_F(Nodes, NamedUserDataIsMadeOnceInOneGroup) {
    AddDynamicUserData(node_, "A", DTYPE_LONG, false);
    // The name and type exist already, so no second entry is made and the first keeps its setting:
    // it stays visible although hiding is asked for now.
    AddDynamicUserData(node_, "A", DTYPE_LONG, true);
    // Another type under the same name does make an entry of its own, in the same group.
    AddDynamicUserData(node_, "A", DTYPE_REAL, true);
    std::vector<std::pair<int, bool>> typesAndHiding;
    for (const auto& entry : *node_->GetDynamicDescription())
        typesAndHiding.emplace_back(entry.settings.GetId(), entry.settings.GetBool(DESC_HIDE));
    EXPECT_THAT(typesAndHiding, ElementsAre(Pair(DTYPE_GROUP, false), Pair(DTYPE_LONG, false), Pair(DTYPE_REAL, true)));

    EXPECT_FALSE(DeleteDynamicUserData(node_, "B"));
    EXPECT_TRUE(DeleteDynamicUserData(node_, "A"));
    // With the entry gone the setter has nothing to write to; it does not make one.
    EXPECT_FALSE(SetDynamicUserDataLong(node_, "A", 1));
}

TEST_F(Nodes, AShaderLinkIsDirtyOnceForEachChange) {
    DirtyChecker checker(Id);
    // True when the first call reports the change and the second, with nothing changed in between,
    // does not.
    const auto checkTwice = [&] {
        return checker.IsShaderLinkDirty(node_, &Doc()) && !checker.IsShaderLinkDirty(node_, &Doc());
    };
    // A missing link is what a new checker starts from, so it is no change.
    EXPECT_FALSE(checker.IsShaderLinkDirty(node_, &Doc()));

    BaseShader* color = MakeColorShader(node_, 0.5);
    SetNodeLinkShader(node_, Id, color);
    EXPECT_TRUE(checkTwice());
    // The link stays the same here; the change is in a parameter of the shader it leads to.
    SetNodeFloat(color, COLORSHADER_BRIGHTNESS, 2);
    EXPECT_TRUE(checkTwice());

    auto* map = Doc().InsertObject(MakeQuadStrip(1))->MakeTag(Tvertexmap)->As<VertexMapTag>();
    BaseShader* reader = node_->InsertShader(BaseShader::Alloc(Xvertexmap));
    // The weights are two steps away from the node: the link leads to the shader and the shader
    // reads the map.
    SetNodeLink(reader, SLA_DIRTY_VMAP_OBJECT, map);
    SetNodeLinkShader(node_, Id, reader);
    EXPECT_TRUE(checkTwice());
    // NaN is not equal to itself, so a checker that compared the weights with `==` would report a
    // change at every call. It must count as one change only.
    for (const float weight : {0.5f, NAN}) {
        map->GetDataAddressW()[1] = weight;
        EXPECT_TRUE(checkTwice()) << weight;
    }

    SetNodeLinkShader(node_, Id, nullptr);
    EXPECT_TRUE(checkTwice());
}

TEST_F(Nodes, AnObjectThatMissesAPassIsDirtyAgain) {
    ObjectListDirtyChecker checker;
    EXPECT_TRUE(checker.CheckDirty(node_, 1));
    checker.Finish();
    EXPECT_FALSE(checker.CheckDirty(node_, 1));
    // The second argument is part of what is remembered: going from 1 to 2 is a change.
    EXPECT_TRUE(checker.CheckDirty(node_, 2));
    checker.Finish();
    EXPECT_FALSE(checker.CheckDirty(node_, 2));
    checker.Finish();
    // The first `Finish` ends the pass in which the object was checked; this one ends a pass
    // without it, and the object is forgotten.
    checker.Finish();
    EXPECT_TRUE(checker.CheckDirty(node_, 2));
}

TEST_F(Nodes, TopologyIsTheObjectAndItsCounts) {
    PolygonObject *mesh = Doc().InsertObject(MakeQuadStrip(2)), *twin = Doc().InsertObject(MakeQuadStrip(2));
    PolygonDirtyChecker checker;
    EXPECT_FALSE(checker.CheckIfSameTopology(twin));
    // The twin has the same counts, but topology belongs to one object, so changing to another is
    // a change.
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
    mesh->GetPointW()[0].y = 5;
    // Moving a point leaves the counts as they are, so the topology is the same.
    EXPECT_TRUE(checker.CheckIfSameTopology(mesh));
    // Leaves one polygon where there were two.
    mesh->ResizeObject(6, 1);
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
    EXPECT_FALSE(checker.CheckIfSameTopology(node_));
    // The mesh has not changed since the last check of it. The null object in between has no
    // topology and made the checker forget the mesh.
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
