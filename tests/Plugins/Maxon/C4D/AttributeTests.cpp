/*
 * Checks the classes that put ramps, channel choices, grouped arrays and two custom controls on
 * top of plain node parameters. Several of them work on a copy: a ramp evaluates what it read when
 * it was last bound, and an array access holds its edits until it is saved. The tests therefore
 * bind or read again to see what reached the node. The controls are tried from the other end, by
 * clicking them and looking at the parameter and at what is drawn.
 */
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Dialogs/ParameterGui.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampArrayAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiLongList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::ControlPoint;
using Geometry::Interpolation;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class AttributeTest : public Testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        node_ = AddObject(Onull);
    }

    BaseObject* node_ = nullptr;
};

TEST_F(AttributeTest, ARampEvaluatesWhatItReadWhenItWasBound) {
    RampAttributeFunction ramp;
    // A ramp that was never bound gives 1 and has no points, so it is neutral as a factor.
    EXPECT_EQ(ramp.Evaluate(0.3f), 1);
    EXPECT_THAT(ramp.GetDataAsVector(), IsEmpty());

    SetNodeSplineData(node_, 2001, nullptr);
    // Binds again before returning the ramp, so what follows sees the node's present spline
    // instead of the earlier copy.
    const auto rebound = [&]() -> RampAttributeFunction& { return ramp.Set(node_, 2001), ramp; };
    ASSERT_TRUE(rebound().InitializeRampDown());
    EXPECT_THAT(rebound().GetDataAsVector(), ElementsAre(0, 1, 0.5f, 0.45f, 1, 0));
    // Writes 0.3 to the node but not to the copy in hand: the ramp still gives the old 0.45 at 0.5
    // until it is bound again.
    ramp.InitializeFlat(0.3f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.5f), 0.45f);
    EXPECT_FLOAT_EQ(rebound().Evaluate(0.5f), 0.3f);

    // The third field is not kept: 7 goes in for both points, and their positions in the list, 0
    // and 1, come out.
    ramp.SetControlPoints({{0, 0, 7, Interpolation::Linear}, {1, 1, 7, Interpolation::Step}});
    std::vector<ControlPoint> points;
    ASSERT_TRUE(rebound().GetControlPoints(points));
    EXPECT_THAT(points, ElementsAre(ControlPoint{0, 0, 0, Interpolation::Linear}, ControlPoint{1, 1, 1}));

    // The data are pairs of position and value. Three numbers make one pair, 0 and 0.5, and the
    // last number is dropped.
    ramp.SetData(std::vector{0.0f, 0.5f, 1.0f});
    EXPECT_THAT(rebound().GetDataAsVector(), ElementsAre(0, 0.5f));
}

TEST_F(AttributeTest, ARampOfAnArrayIsOneWhileTheArrayIsMissing) {
    RampArrayAttributeFunction ramp;
    ramp.Set(node_, 2400, 1);
    EXPECT_EQ(ramp.Evaluate(0), 1);
    EXPECT_THAT(TakeConsole(), Contains("RampAttributeFunction::Set() Array is null"));

    GeData flat;
    // A spline of a single point is constant, so 0.7 below gives 0.25 too.
    const double x = 0, y = 0.25;
    InitializeSplineData(flat, 1, &x, &y);
    InitializeNodeArray(node_, SplineArrayData::TypeId, 2400);
    // The array has to have two elements before element 1 can be set, since setting an element
    // does not make a node's array longer.
    ResizeNodeSplineArray(node_, 2400, 2);
    SetNodeArrayElement(node_, SplineArrayData::TypeId, 2400, 1, flat);
    ramp.Set(node_, 2400, 1);
    EXPECT_EQ(ramp.Evaluate(0.7f), 0.25f);
}

TEST(ChannelParameterTest, ValuesStandForChannels) {
    constexpr auto Strand = StrandChannelType::PerStrand, Vertex = StrandChannelType::PerVertex;
    // None of these is a channel. Per-strand values run from 2 to 999 and per-vertex values from
    // 1002 to 1999; 1 and 1001 serve as headings in the lists.
    for (const int value : {INT_MIN, -1, 0, 1, 1000, 1001, 2000, INT_MAX})
        EXPECT_FALSE(GetStrandChannel(value).IsSet());

    // A value is the channel's index plus 2 for strands and plus 1002 for vertices, so 999 is
    // strand channel 997. Strand channel 0 is the one set channel here that is not editable.
    const std::tuple<int, StrandChannel, bool> cases[] = {{2, {Strand, 0}, false},
                                                          {999, {Strand, 997}, true},
                                                          {1002, {Vertex, 0}, true},
                                                          {1999, {Vertex, 997}, true},
                                                          {0, {}, false}};
    for (const auto& [value, channel, isEditable] : cases) {
        EXPECT_EQ(GetStrandChannel(value), channel);
        EXPECT_EQ(GetStrandChannelAttributeValue(channel.type, channel.index), value);
        EXPECT_EQ(IsStrandChannelEditable(channel), isEditable);
    }
}

TEST_F(AttributeTest, DropDownsListWhatTheHairInAPlugHas) {
    constexpr int Plug = 1006, Choice = 2001;
    // Starts from a new description each time, so the entries returned are those that this fill
    // added.
    const auto list = [&](auto fill) {
        Description description;
        description.SetParameter(Choice, GetCustomDataTypeDefault(DTYPE_LONG), DESCID_ROOT);
        fill(node_, &description, Plug, Choice);
        std::vector<std::pair<int, std::string>> items;
        for (const auto& [value, label] : description.GetParameterI(Choice)->GetContainer(DESC_CYCLE))
            items.emplace_back(value, label.GetString().Utf8());
        return items;
    };
    HairData data;
    SetNodeHairData(node_, Plug, &data);
    EXPECT_THAT(list(FillStrandChannelDescription), ElementsAre(Pair(0, "None")));
    EXPECT_THAT(list(FillUvChannelDescription), ElementsAre(Pair(0, "Default")));

    Testing::TestHair strands = Testing::TestHair::Uniform(1, 2);
    strands.AddChannel(IHair::PerStrand, L"a", std::vector{1.0f});
    strands.AddChannel(IHair::PerStrand, L"é", std::vector{1.0f});
    Testing::Fill(data.GetHair(), strands);
    const auto mesh = Testing::MakeQuadStrip(1);
    mesh->GetTag(Tuvw)->SetName("Scalp");
    data.GetHair().SetMesh(mesh.get(), mesh.get());
    // The hair is put into the plug again after the channels and the mesh were added, so the lists
    // below see them.
    SetNodeHairData(node_, Plug, &data);
    EXPECT_THAT(list(FillStrandChannelDescription),
                ElementsAre(Pair(0, "None"), Pair(1, "--- Per-Strand ---"), Pair(2, "a"), Pair(3, "é")));
    EXPECT_THAT(list(FillUvChannelDescription), ElementsAre(Pair(0, "Scalp")));
    // With true the per-vertex heading is there although the hair has no such channel; the
    // drop-down above leaves that heading out.
    EXPECT_THAT(GetStrandChannelMap(strands, true), Contains(Pair(1001, "--- Per-Vertex ---")));
}

/// Three items with a count, which starts as 7, and a weight.
class ParameterArrayTest : public AttributeTest {
protected:
    enum { Index = 2000, Count, Weight, Counts = 2400, Weights };

    void SetUp() override {
        AttributeTest::SetUp();
        // Set before the arrays are made, because new elements take their start values from these
        // parameters: three items give 7, 7, 7.
        SetNodeInt32(node_, Count, 7);
        SetNodeFloat(node_, Weight, 0.5);
        // The middle entry has a type that no array has. It is reported on the console and passed
        // over, while the other two arrays are made.
        group_.InitializeArrays(
            node_, 3,
            {{Count, Counts, IntegerArrayData::TypeId}, {2003, 2402, 5}, {Weight, Weights, FloatArrayData::TypeId}});
    }

    std::vector<int> GetCounts() const {
        GeData holder;
        std::vector<int> counts;
        GetNodeIntegerArray(node_, Counts, holder)->GetVectorOfInt(counts);
        // The arrays of a group describe the same items, so their lengths must agree at each look.
        EXPECT_EQ(GetNodeFloatArraySize(node_, Weights), counts.size());
        return counts;
    }

    ParameterArrayGroup group_;
};

TEST_F(ParameterArrayTest, ItemsAreEditedInAllArraysAndReachTheNodeWhenSaved) {
    EXPECT_THAT(TakeConsole(), ElementsAre("ParameterArrayGroup::InitializeArrays() Param [2402] bad array type [5]"));
    // Asking for 2 items leaves the 3 that exist; the call with 4 further down adds one with the
    // start value.
    group_.ValidateArrays(node_, 2);
    EXPECT_THAT(GetCounts(), ElementsAre(7, 7, 7));

    ParameterArrayAccess access(node_, group_);
    access.GetIntegerArray(Counts)->SetArray(std::vector{1, 2, 3});
    // The new element goes to the end with the start value: 1, 2, 3, 7. Its index, 3, is returned.
    EXPECT_EQ(access.InsertNewElement(), 3);
    EXPECT_FALSE(access.DeleteElement(4) || access.ResetElement(4) || access.MoveElement(0, 4));
    EXPECT_FALSE(access.SortByIndices({0, 1}) || access.SortByIndices({0, 1, 2, 4}));
    // Reversing gives 7, 3, 2, 1, deleting the first leaves 3, 2, 1, and moving 0 to 2 gives 2, 1,
    // 3. The reset then turns the middle 1 into 7, while the node still holds 7, 7, 7.
    EXPECT_TRUE(access.SortByIndices({3, 2, 1, 0}) && access.DeleteElement(0) && access.MoveElement(0, 2));
    EXPECT_TRUE(access.ResetElement(1));
    EXPECT_THAT(GetCounts(), ElementsAre(7, 7, 7));
    access.Save();
    group_.ValidateArrays(node_, 4);
    EXPECT_THAT(GetCounts(), ElementsAre(2, 7, 3, 7));
}

TEST_F(ParameterArrayTest, AMissingArrayStopsEveryEdit) {
    // With one array of the group gone no edit goes ahead, since the rest would fall out of step
    // with it. The save then leaves Counts at its 3 elements.
    node_->GetDataInstance()->GetOrMakeContainer(ID_USERDATA).RemoveData(Weights);
    ParameterArrayAccess access(node_, group_);
    EXPECT_EQ(access.InsertNewElement(), -1);
    EXPECT_FALSE(access.DeleteElement(0));
    access.Save();
    EXPECT_EQ(GetNodeIntegerArraySize(node_, Counts), 3u);
    EXPECT_THAT(TakeConsole(), Contains("ParameterArrayAccess::Save() Null Array!"));
}

TEST_F(ParameterArrayTest, AMemberShowsTheChosenElements) {
    const auto read = [&](int id, const std::vector<bool>& selection = {}) {
        GeData value;
        DESCFLAGS_GET flags{};
        if (selection.empty())
            group_.GetDParameterGetIndex(node_, id, value, flags, Index);
        else
            group_.GetDParameter(node_, id, value, flags, selection);
        // A parameter that was answered has both the flag and a value; one that was not has
        // neither.
        EXPECT_EQ(flags == DESCFLAGS_GET::PARAM_GET, value.GetType() != DA_NIL);
        return value;
    };
    DESCFLAGS_SET flags{};
    // The items are 0 to 2, so 3 names none: the write below sets no flag, and the read gives
    // nothing.
    SetNodeInt32(node_, Index, 3);
    group_.SetDParameterGetIndex(node_, Count, 9, flags, Index);
    EXPECT_EQ(flags, DESCFLAGS_SET::NONE);
    EXPECT_EQ(read(Count), GeData());

    SetNodeInt32(node_, Index, 2);
    group_.SetDParameterGetIndex(node_, Count, 2, flags, Index);
    // Elements 0 and 1 are chosen and become 1. The fourth entry is set as well but has no
    // element, so it changes nothing.
    group_.SetDParameter(node_, Count, 1, flags, std::vector{true, true, false, true});
    EXPECT_EQ(flags, DESCFLAGS_SET::PARAM_SET);
    EXPECT_THAT(GetCounts(), ElementsAre(1, 1, 2));
    EXPECT_EQ(read(Count), GeData(2));
    EXPECT_EQ(read(Index), GeData());
    EXPECT_EQ(read(Count, {true, true}), GeData(1));
    // Elements 0 to 2 hold 1, 1 and 2, which is no common value, so the result is the mixed state;
    // the first two alone agree on 1.
    EXPECT_EQ(read(Count, {true, true, true}), GeData::TriState());
}

class CustomGuiTest : public Testing::PluginTest {
protected:
    enum { List = 2001, Switch, PlainSwitch, OnName, OffName };

    struct Data : ObjectData {
        bool GetDDescription(GeListNode*, Description* description, DESCFLAGS_DESC& flags) override {
            const auto add = [&](int id, int type, const char* name, int gui = 0) {
                BaseContainer settings = GetCustomDataTypeDefault(type);
                settings.SetString(DESC_NAME, name);
                settings.SetInt32(DESC_CUSTOMGUI, gui);
                description->SetParameter(DescLevel(id, type), settings, DESCID_ROOT);
            };
            add(List, DTYPE_LONG, "List", CustomGuiLongList::Id);
            add(Switch, DTYPE_BOOL, "Switch", CustomGuiSpanButton::Id);
            add(PlainSwitch, DTYPE_BOOL, "Plain", CustomGuiSpanButton::Id);
            add(OnName, DTYPE_STATICTEXT, "Attach");
            add(OffName, DTYPE_STATICTEXT, "Detach");
            CustomGuiLongList::AddItemsToDescription(description, List, {{30, "c"}, {10, "a"}, {20, "b"}});
            // The button takes its words from the names of the two text parameters. PlainSwitch
            // gets just the first, so it shows that one in both states.
            CustomGuiSpanButton::SetText(description, Switch, OnName, OffName);
            CustomGuiSpanButton::SetText(description, PlainSwitch, OnName);
            flags |= DESCFLAGS_DESC::LOADED;
            return true;
        }
    };

    void SetUp() override {
        PluginTest::SetUp();
        constexpr int Type = 1000001;
        RegisterObjectPlugin(
            Type, "Panel", 0, [] { return std::make_unique<Data>(); }, "");
        node_ = AddObject(Type);
        for (const int id : {List, Switch, PlainSwitch}) SetNodeInt32(node_, id, 0);
    }

    BaseObject* node_ = nullptr;
};

TEST_F(CustomGuiTest, AListSetsTheKeyOfTheItemThatIsClicked) {
    Host::ParameterGui row(*node_, List);
    iCustomGui* gui = row.GetGui();
    ASSERT_TRUE(gui);
    // The parameter is 0, which is none of the keys 10, 20 and 30, so the list reports -1 for no
    // choice.
    EXPECT_EQ(gui->GetData().GetValue(), GeData(-1));

    for (const char* item : {"a", "c"}) ASSERT_TRUE(Host::Click(*gui, Host::FindButton(*gui, item)));
    EXPECT_EQ(GetNodeInt32(node_, List), 30);
    // The items stand in order of their keys, not in the order given: c was listed first, but its
    // key 30 puts it at position 2.
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(gui->FindGadget(CustomGuiLongList::FirstItem + position)->value.GetBool(), position == 2);
}

TEST_F(CustomGuiTest, ASpanButtonTogglesAndShowsItsState) {
    for (const auto& [id, offText] : {std::pair{Switch, "Detach"}, std::pair{PlainSwitch, "Attach"}}) {
        Host::ParameterGui row(*node_, id);
        ASSERT_TRUE(row.GetGui());
        const GeUserArea& bar = *row.GetGui()->FindGadget(CustomGuiSpanButton::Bar)->userArea;
        // The switch starts at 0, so the first click turns it on and the second off. The shapes
        // are fetched after each click to see the bar as last drawn.
        for (const bool isOn : {true, false}) {
            ASSERT_TRUE(Host::Click(*row.GetGui(), CustomGuiSpanButton::Bar));
            EXPECT_EQ(GetNodeBool(node_, id), isOn);
            EXPECT_EQ(bar.GetShapes().at(0).color, isOn ? Vector(1, 1, 0) : Vector(0.42));
            EXPECT_EQ(bar.GetShapes().at(1).text, isOn ? "Attach" : offText);
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
