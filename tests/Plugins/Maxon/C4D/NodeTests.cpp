#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Nodes/DirtyChecker.h"
#include "Plugins/Maxon/C4D/Nodes/ObjectListDirtyChecker.h"
#include "Plugins/Maxon/C4D/Nodes/PolygonDirtyChecker.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

class Nodes : public PluginTest {
protected:
    static constexpr int Id = 2001;

    Nodes() { node_->SetName("Thing"); }

    /// A node with an integer from 0 to 10 under `Id`, and a real without limits after it.
    static BaseObject* AddDescribedNode() {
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
    EXPECT_TRUE(GetNodeBool(node_, Id));
    SetNodeTime(node_, Id, BaseTime(3, 30));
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
    std::vector<float> knots = {9};
    GetRampValues(data_, knots);
    EXPECT_THAT(knots, ElementsAre(0, 0, 1, 0.5));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(Nodes, FailuresPrintOneLineAndGiveTheNeutralValue) {
    SetNodeFloat(node_, Id, 2);
    EXPECT_FALSE(GetNodeBool(node_, Id));
    EXPECT_FALSE(GetNodeInExcludeData(node_, Id, data_));
    EXPECT_FALSE(GetNodeBaseLink(node_, Id, data_));
    EXPECT_FALSE(GetNodeBaseLink(node_, Id + 1, data_));
    EXPECT_FALSE(CheckNodeParameterType(node_, Id, DA_LONG));
    EXPECT_TRUE(CheckNodeParameterType(node_, Id + 1, DA_LONG));
    EXPECT_EQ(GetNodeSubVector(node_, Id + 1, 5), Vector());
    EXPECT_EQ(GetNodeMatrix(nullptr, Id), Matrix());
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
    EXPECT_FALSE(GetNodeLink(node_, Id, data_, BaseDocument::Alloc().get()));
    EXPECT_FALSE(GetBaseLinkLink<BaseObject>(nullptr, data_.GetBaseLink()));
    EXPECT_FALSE(GetNodeLinkShader(node_, Id, data_, nullptr));
    tag->Delete();
    EXPECT_FALSE(GetNodeLinkTag(node_, Id, data_, nullptr));
    EXPECT_THAT(TakeConsole(), ElementsAre("::GetNodeLinkShader() [Thing] Param [2001] not a shader [133]"));
}

TEST_F(Nodes, SteppingStaysWithinTheLimits) {
    BaseObject* node = AddDescribedNode();
    SetNodeInt32(node, Id, 4);
    for (const auto& [steps, expected] : {std::pair(3, 10), {1, 10}, {-2, 6}, {INT_MAX, 6}}) {
        StepNodeParameter(node, Id, steps);
        EXPECT_EQ(GetNodeInt32(node, Id), expected);
    }
    SetNodeFloat(node, Id + 1, 1);
    StepNodeParameter(node, Id + 1, 1);
    EXPECT_EQ(GetNodeFloat(node, Id + 1), 1);
    StepNodeParameter(node, Id + 1, -1);
    EXPECT_EQ(GetNodeFloat(node, Id + 1), 0);
}

TEST_F(Nodes, DescriptionsAreAdjusted) {
    BaseObject* node = AddDescribedNode();
    Description description;
    ASSERT_TRUE(node->GetDescription(&description));
    C4DGUIHideAttributes(&description, {77, Id}, true);
    C4DGUISetParameterLabel(&description, Id, "Label");
    C4DGUISetParameterLabel(nullptr, Id, "Label");
    EXPECT_TRUE(description.GetParameterI(Id)->GetBool(DESC_HIDE));
    EXPECT_EQ(description.GetParameterI(Id)->GetString(DESC_SHORT_NAME), "Label");
    EXPECT_FALSE(DescriptionContainsParameter(&description, 77));

    SetNodeBool(node, Id, true);
    EXPECT_TRUE(C4DGUIMakeToggleButton(node, &description, Id, "Off", "On"));
    EXPECT_EQ(description.GetParameterI(Id)->GetString(DESC_NAME), "On");
}

TEST_F(Nodes, AddressesNameTheirParameter) {
    EXPECT_EQ(GetDescriptionId(1001), 1001);
    EXPECT_EQ(GetDescriptionId(DescID::UserData(5)), 5);
    EXPECT_EQ(GetDescriptionId(ID_USERDATA), -1);
}

TEST_F(Nodes, UserDataSurvivesCloningAndSaving) {
    SplineData ramp;
    ramp.SetKnots({{{0, 0.25, 0}}});
    ASSERT_TRUE(SetUserData(node_, SplineData::TypeId, Id, &ramp));
    ASSERT_TRUE(AddDynamicUserData(node_, "Strip", DTYPE_LONG, false));
    ASSERT_TRUE(SetDynamicUserDataLong(node_, "Strip", 7));

    const auto clone = node_->GetClone();
    ASSERT_TRUE(SaveDocument(&Doc(), folder_.File("scene.c4d")));
    const auto loaded = LoadDocument(folder_.File("scene.c4d"));
    for (const BaseObject* copy : {clone.get(), loaded->GetFirstObject()}) {
        ASSERT_TRUE(GetUserData(copy, SplineData::TypeId, Id, data_));
        EXPECT_EQ(*data_.GetCustom<SplineData>(), ramp);
        int value = 0;
        EXPECT_TRUE(GetDynamicUserDataLong(copy, "Strip", value));
        EXPECT_EQ(value, 7);
    }
    EXPECT_FALSE(GetUserData(node_, InExcludeData::TypeId, Id, data_));
    EXPECT_FALSE(SetUserData(node_, SplineData::TypeId, Id, nullptr));
    EXPECT_THAT(TakeConsole(), ElementsAre("::GetUserData() Wrong data type", "::SetUserData() customData is null!"));
}

TEST_F(Nodes, UserDataHoldsInnerIntegersAndLinks) {
    ASSERT_TRUE(SetUserDataLong(node_, DTYPE_SUBCONTAINER, 3, 1, 42));
    ASSERT_TRUE(SetUserDataBaseLink(node_, DTYPE_SUBCONTAINER, 3, 2, node_));
    EXPECT_EQ(GetUserDataLong(node_, DTYPE_SUBCONTAINER, 3, 1), 42);
    EXPECT_EQ(GetUserDataBaseLink(node_, DTYPE_SUBCONTAINER, 3, 2, &Doc()), node_);
}

TEST_F(Nodes, NamedUserDataIsMadeOnceInOneGroup) {
    AddDynamicUserData(node_, "A", DTYPE_LONG, false);
    AddDynamicUserData(node_, "A", DTYPE_LONG, true);
    AddDynamicUserData(node_, "A", DTYPE_REAL, true);
    std::vector<std::pair<int, bool>> typesAndHiding;
    for (const auto& entry : *node_->GetDynamicDescription())
        typesAndHiding.emplace_back(entry.settings.GetId(), entry.settings.GetBool(DESC_HIDE));
    EXPECT_THAT(typesAndHiding, ElementsAre(Pair(DTYPE_GROUP, false), Pair(DTYPE_LONG, false), Pair(DTYPE_REAL, true)));

    EXPECT_FALSE(DeleteDynamicUserData(node_, "B"));
    EXPECT_TRUE(DeleteDynamicUserData(node_, "A"));
    EXPECT_FALSE(SetDynamicUserDataLong(node_, "A", 1));
}

TEST_F(Nodes, AShaderLinkIsDirtyOnceForEachChange) {
    DirtyChecker checker(Id);
    const auto checkTwice = [&] {
        return checker.IsShaderLinkDirty(node_, &Doc()) && !checker.IsShaderLinkDirty(node_, &Doc());
    };
    EXPECT_FALSE(checker.IsShaderLinkDirty(node_, &Doc()));

    BaseShader* color = MakeColorShader(node_, 0.5);
    SetNodeLinkShader(node_, Id, color);
    EXPECT_TRUE(checkTwice());
    SetNodeFloat(color, COLORSHADER_BRIGHTNESS, 2);
    EXPECT_TRUE(checkTwice());

    auto* map = Doc().InsertObject(MakeQuadStrip(1))->MakeTag(Tvertexmap)->As<VertexMapTag>();
    BaseShader* reader = node_->InsertShader(BaseShader::Alloc(Xvertexmap));
    SetNodeLink(reader, SLA_DIRTY_VMAP_OBJECT, map);
    SetNodeLinkShader(node_, Id, reader);
    EXPECT_TRUE(checkTwice());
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
    EXPECT_TRUE(checker.CheckDirty(node_, 2));
    checker.Finish();
    EXPECT_FALSE(checker.CheckDirty(node_, 2));
    checker.Finish();
    checker.Finish();
    EXPECT_TRUE(checker.CheckDirty(node_, 2));
}

TEST_F(Nodes, TopologyIsTheObjectAndItsCounts) {
    PolygonObject *mesh = Doc().InsertObject(MakeQuadStrip(2)), *twin = Doc().InsertObject(MakeQuadStrip(2));
    PolygonDirtyChecker checker;
    EXPECT_FALSE(checker.CheckIfSameTopology(twin));
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
    mesh->GetPointW()[0].y = 5;
    EXPECT_TRUE(checker.CheckIfSameTopology(mesh));
    mesh->ResizeObject(6, 1);
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
    EXPECT_FALSE(checker.CheckIfSameTopology(node_));
    EXPECT_FALSE(checker.CheckIfSameTopology(mesh));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
