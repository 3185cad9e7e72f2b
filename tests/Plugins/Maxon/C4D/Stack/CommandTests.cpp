/*
 * Runs the hair stack through its outside ways in: menu commands, attribute buttons, core
 * messages, tools and links, and compares the results with exact child orders, selections, object
 * counts and undo steps. The stack tests begin from the fixture's mesh_ and groom_, whose
 * operators are Source, ToHair, Lift and Lift, so groom_[2] is the first Lift. Commands and
 * messages change the document, Evaluate lets the results and the waiting messages take effect,
 * and DoUndo then shows how much one step covers. Where a test goes on after an undo, its later
 * expectations count on the stack being back as it was.
 */
#include <algorithm>

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tools/ToolData.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/AttributeButtons.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DefaultMaterials.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/IOperatorTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/LinkParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorInsertion.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "StackTest.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// The order of the children is kept, so one comparison checks both which operators a stack holds
// and where each stands.
std::vector<int> GetChildTypes(const BaseObject* parent) {
    std::vector<int> types;
    for (const BaseObject& child : parent->Children()) types.push_back(child.GetType());
    return types;
}

// With Source selected the new Lift becomes the second child; with the hair object itself selected
// the new operator goes behind the last one.
TEST_F(StackTest, NewOperatorsGoAfterTheSelectionOrToTheEnd) {
    Doc().SetActiveObject(groom_[0]);
    ASSERT_TRUE(CallCommand(Lift));
    Evaluate();
    EXPECT_THAT(GetChildTypes(groom_.hair), ElementsAre(Source, Lift, ToHair, Lift, Lift));
    // The new operator becomes the selection, so further commands would follow on from it rather
    // than from Source.
    EXPECT_EQ(Doc().GetActiveObject(), groom_[0]->GetNext());
    // Without this undo the extra Lift would stay and the list expected after the button press
    // would have six entries instead of five.
    ASSERT_TRUE(Doc().DoUndo());

    Doc().SetActiveObject(groom_.hair);
    Edit(groom_.hair, HairObject::OperatorChoice, ToCurves);
    Press(groom_.hair, HairObject::AddOperator);
    EXPECT_THAT(GetChildTypes(groom_.hair), ElementsAre(Source, ToHair, Lift, Lift, ToCurves));
    // With ToCurves at the end, StackMode reads 1 and is locked against editing.
    EXPECT_EQ(GetNodeInt32(groom_.hair, HairObject::StackMode), 1);
    EXPECT_FALSE(groom_.hair->GetEnabling(HairObject::StackMode));

    Description description;
    ASSERT_TRUE(groom_.hair->GetDescription(&description));
    // The count is exact: an operator added to the choice or taken from it changes this number.
    EXPECT_EQ(description.GetParameterI(HairObject::OperatorChoice)->GetContainer(DESC_CYCLE).GetCount(), 30);
}

// Lift works on hair that is already there, so it is refused while only the mesh is selected,
// whereas an operator that makes hair from the mesh brings a hair object along. objectCount is
// taken before the refused calls, so the last check also shows that they left nothing behind.
TEST_F(StackTest, AnOperatorNeedsAStackUnlessItStartsOne) {
    const std::size_t objectCount = Doc().GetAllObjects().size();
    Doc().SetActiveObject(mesh_);
    EXPECT_FALSE(CreateOperator(&Doc(), Lift, true));
    EXPECT_FALSE(CreateOperator(&Doc(), Onull, true));
    // The same operator given for both arguments is refused.
    EXPECT_FALSE(InsertOperator(&Doc(), groom_[2], groom_[2]));

    ASSERT_TRUE(CreateOperator(&Doc(), PluginId::HairFromMeshStripsModifier, true));
    // The mesh joins the selection so that the search has something to pass over: the result
    // counts hair objects, not selected objects.
    Doc().SetActiveObject(mesh_, SELECTION_ADD);
    AtomArray hairObjects;
    ASSERT_EQ(GetSelectedHairObjects(&Doc(), hairObjects), 1);
    EXPECT_EQ(hairObjects[0], Doc().GetFirstObject());
    EXPECT_EQ(hairObjects[0]->GetName(), "Plumara Hair");

    // The hair object and its operator come back out together in one step.
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(Doc().GetAllObjects().size(), objectCount);
}

// Hair from mesh strips starts a stack, but one that an artist picked is where it goes; only without one does it
// bring its own hair object. The hair object's button adds to its own stack whatever is selected.
TEST_F(StackTest, AnOperatorThatStartsAStackGoesIntoThePickedStackAndOnlyOtherwiseIntoANewHairObject) {
    constexpr int Strips = PluginId::HairFromMeshStripsModifier;
    // Searches the whole document, so a second hair object is noticed wherever it is put.
    const auto countHairObjects = [&] {
        return std::ranges::count_if(Doc().GetAllObjects(),
                                     [](const BaseObject* o) { return o->GetType() == PluginId::HairObject; });
    };
    struct Case {
        const char* name;
        int type;
        int selected;  // 0 the hair object, 1 its first operator, 2 the mesh, 3 nothing
        bool byButton;
    };
    // The button cases repeat the mesh and the empty selection because a command would treat those
    // as no stack picked, while the button already belongs to one.
    for (const Case& c : {Case{"strips, hair selected", Strips, 0, false},
                          {"strips, operator selected", Strips, 1, false},
                          {"strips by button", Strips, 0, true},
                          {"strips by button, mesh selected", Strips, 2, true},
                          {"strips by button, nothing selected", Strips, 3, true},
                          {"lift by button, mesh selected", Lift, 2, true},
                          {"lift by button, nothing selected", Lift, 3, true}}) {
        SCOPED_TRACE(c.name);
        const std::size_t objectCount = Doc().GetAllObjects().size();
        // Indexed by Case::selected; the null at index 3 clears the selection.
        BaseObject* const selected[] = {groom_.hair, groom_[0], mesh_, nullptr};
        Doc().SetActiveObject(selected[c.selected]);
        if (c.byButton) {
            Edit(groom_.hair, HairObject::OperatorChoice, c.type);
            Press(groom_.hair, HairObject::AddOperator);
        } else {
            ASSERT_TRUE(CallCommand(c.type));
        }
        Evaluate();
        std::vector<int> expected = {Source, ToHair, Lift, Lift};
        // Only a selected first operator moves the place: index 1 gives Source, new, ToHair, Lift,
        // Lift. The other cases use index 4, the end of the four.
        expected.insert(expected.begin() + (c.selected == 1 ? 1 : 4), c.type);
        EXPECT_EQ(GetChildTypes(groom_.hair), expected);
        EXPECT_EQ(countHairObjects(), 1);
        // Exactly one object more: the operator came without a hair object around it.
        EXPECT_EQ(Doc().GetAllObjects().size(), objectCount + 1);
        // Puts the four operators back for the next case, whose expected list is built from them.
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        EXPECT_THAT(GetChildTypes(groom_.hair), ElementsAre(Source, ToHair, Lift, Lift));
    }

    // With no stack picked it still comes in a hair object of its own, which one undo takes back with it, and the
    // next undo takes back what came before.
    const std::size_t objectCount = Doc().GetAllObjects().size();
    // The null is an undo step of its own, which lets the undos below show where the step for the
    // strips ends.
    ASSERT_TRUE(CallCommand(Onull));
    Doc().SetActiveObject(mesh_);
    ASSERT_TRUE(CallCommand(Strips));
    Evaluate();
    EXPECT_EQ(countHairObjects(), 2);
    EXPECT_EQ(Doc().GetFirstObject()->GetType(), PluginId::HairObject);
    EXPECT_THAT(GetChildTypes(Doc().GetFirstObject()), ElementsAre(Strips));
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    // The one object above objectCount is the null: the first undo took the hair object and its
    // operator but stopped short of the step before.
    EXPECT_EQ(Doc().GetAllObjects().size(), objectCount + 1);
    EXPECT_EQ(countHairObjects(), 1);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(Doc().GetAllObjects().size(), objectCount) << "The null is taken back";
}

// Baking at the first Lift folds Source, ToHair and that Lift into one baked operator and leaves
// the last Lift live behind it.
TEST_F(StackTest, BakingReplacesTheOperatorsSoFarInOneUndoStep) {
    EXPECT_FALSE(BakeableInterface::StartBake(mesh_, &Doc()));
    bool usedRenderCount = false;
    // Runs during evaluation and overwrites the flag on each call, so the flag holds what the
    // latest evaluation used.
    Operator(1).shape = [&](Hair&) { usedRenderCount = Operator(1).IsUsingRenderCount(); };

    Press(groom_[2], BakeableInterface::BakeButton);
    EXPECT_THAT(GetChildTypes(groom_.hair), ElementsAre(PluginId::BakedHairModifier, Lift));
    EXPECT_TRUE(usedRenderCount);
    // The render count is in force for the bake alone and is switched off again afterwards.
    EXPECT_FALSE(HairObjectData().IsUsingRenderCount());
    // Baked hair no longer follows the mesh, so the tip stays at 111. Undoing the bake brings back
    // the live operators on the mesh, which is still raised, and the tip goes to 111 + 1000 =
    // 1111.
    RaiseMesh(1000);
    EXPECT_EQ(TipHeight(), 111);

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_THAT(GetChildTypes(groom_.hair), ElementsAre(Source, ToHair, Lift, Lift));
    EXPECT_EQ(TipHeight(), 1111);
}

// Messages are queued until Evaluate and refer to nodes by links, so a node can vanish between the
// sending and the handling.
TEST_F(StackTest, CoreMessagesActLaterAndPassOverDeletedNodes) {
    using Messages = PlumaraCoreMessage;
    BaseObject *gone = AddObject(Onull), *parent = AddObject(Onull), *child = AddObject(Onull, parent);
    const std::size_t objectCount = Doc().GetAllObjects().size();
    Messages::SendMessageWithBaseLink(Messages::SelectObject, mesh_);
    // Sent after the message for mesh_, so if the deleted node were not passed over, the selection
    // would not end on mesh_.
    Messages::SendMessageWithBaseLink(Messages::SelectObject, gone);
    Messages::SendMessageWithBaseLink(Messages::DeleteTag, mesh_->MakeTag(Tphong));
    // A mixed list on purpose: a tag, which DeleteObjects must leave alone, a child that goes with
    // its parent before its own turn, a null, and a node deleted before the message is handled.
    Messages::SendMessageWithBaseLinkList(Messages::DeleteObjects, {mesh_->GetTag(Tuvw), parent, child, nullptr, gone});
    Messages::SendMessage(Messages::SetDocumentFrame, 12);
    // A number that no SendMessageWithBaseLink handed out, and then an unknown message 99; neither
    // may disturb the results below.
    Messages::SendMessage(Messages::SelectObject, 123456);
    SpecialEventAdd(PluginId::CoreMessage, 99, 1);
    gone->Delete();
    // Nothing has been handled yet, so mesh_ is not selected.
    EXPECT_EQ(Doc().GetActiveObject(), nullptr);

    Evaluate();
    EXPECT_EQ(Doc().GetActiveObject(), mesh_);
    EXPECT_TRUE(mesh_->GetTag(Tuvw) && !mesh_->GetTag(Tphong));
    EXPECT_EQ(Doc().GetTime(), BaseTime(12, Doc().GetFps()));
    // Three fewer: gone, deleted directly, and parent and child, deleted by the message. One undo
    // returns the last two together, which leaves gone as the one still missing.
    EXPECT_EQ(Doc().GetAllObjects().size(), objectCount - 3);
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(Doc().GetAllObjects().size(), objectCount - 1);
    // Handling a message also releases its links, including those whose nodes were deleted.
    EXPECT_EQ(Messages::GetWaitingLinkListCount(), 0);

    // Without a document the links are given up, not kept for ever.
    Messages::SendMessageWithBaseLink(Messages::SelectObject, mesh_);
    BaseDocument* const doc = GetActiveDocument();
    SetActiveDocument(nullptr);
    Evaluate();
    SetActiveDocument(doc);
    EXPECT_EQ(Messages::GetWaitingLinkListCount(), 0);
}

// A tool that works on one operator type and renames the operator it is given, which leaves a
// trace that the configuring call was made.
struct LiftTool : ToolData, IOperatorTool {
    std::vector<int> types{PluginId::CurlModifier};

    const std::vector<int>& GetOperatorPluginIds() const override { return types; }
    void ConfigurePlumaraToolOperator(BaseObject* op) const override { op->SetName("Configured"); }
};

TEST_F(StackTest, PickingAToolSelectsItsOperatorAndLeavingItGoesBack) {
    constexpr int Tool = 1000001;
    ASSERT_TRUE(RegisterToolPlugin(Tool, "Lift", 0, {}, "", std::make_unique<LiftTool>()));
    // Both helpers evaluate at once, because the switch of selection or tool happens when waiting
    // messages are handled.
    const auto pick = [&](int tool) { Doc().SetAction(tool), Evaluate(); };
    const auto leave = [&] { PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::LeaveTool), Evaluate(); };

    pick(ID_MODELING_SCALE);
    pick(200000087);
    // Leaving while a tool without an operator is active changes nothing.
    leave();
    EXPECT_EQ(Doc().GetAction(), 200000087);

    // The selection lies two levels below the hair object, so the stack has to be found by going
    // up through the parents. Of the two Lifts in it, the first is chosen.
    Doc().SetActiveObject(AddObject(Opolygon, AddObject(Onull, groom_.hair)));
    pick(Tool);
    EXPECT_EQ(Doc().GetActiveObject(), groom_[2]);
    EXPECT_EQ(groom_[2]->GetName(), "Configured");
    leave();
    // Goes back to the scale tool although 200000087 was picked after it, so that one is not
    // remembered as a tool to return to.
    EXPECT_EQ(Doc().GetAction(), ID_MODELING_SCALE);

    // A selected operator of the right type wins over the first in its stack: groom_[3] is found,
    // not groom_[2]. From the mesh there is no stack to search.
    for (const auto& [active, found] : {std::pair<BaseObject*, BaseObject*>{groom_[3], groom_[3]}, {mesh_, nullptr}}) {
        Doc().SetActiveObject(active);
        EXPECT_EQ(PlumaraCoreMessage::FindToolOperator(&Doc(), {Lift}), found);
    }
}

// The two materials need opposite renderer states: the hair material needs the video post switched
// on, the poly hair material needs it off.
TEST_F(StackTest, DefaultMaterialsAreLoadedOnceAndSwitchTheHairRenderer) {
    const RenderData& settings = *Doc().GetActiveRenderData();
    Press(groom_.hair, HairObject::AddPolyHairMaterial);
    EXPECT_EQ(groom_.hair->GetTag(Ttexture)->As<TextureTag>()->GetMaterial()->GetName(), "PlPolyHair");
    EXPECT_EQ(settings.GetFirstVideoPost(), nullptr);

    Press(groom_.hair, HairObject::AddHairMaterial);
    const BaseList2D* material =
        groom_.hair->GetTag(Thairmaterial)->GetParameter(HAIRMATERIAL_TAG_LINK).GetLink(&Doc());
    EXPECT_TRUE(material && material->IsInstanceOf(Mhair));
    EXPECT_FALSE(settings.GetFirstVideoPost()->GetBit(BIT_VPDISABLED));

    Press(groom_.hair, HairObject::AddPolyHairMaterial);
    // The hair material, loaded second, stands first in the document, so a further load would have
    // pushed it down. That it is still first shows the poly hair material was reused.
    EXPECT_EQ(Doc().GetFirstMaterial(), material);
    EXPECT_EQ(groom_.hair->GetTag(Ttexture, 1), nullptr);
    // The video post is disabled rather than removed, so its settings stay in the render data.
    EXPECT_TRUE(settings.GetFirstVideoPost()->GetBit(BIT_VPDISABLED));

    EXPECT_FALSE(AddDefaultMaterialFronResourceFile(&Doc(), mesh_, "Missing.c4d", "Gold"));
    EXPECT_THAT(TakeConsole(), ElementsAre("Unable to load material from resource file [Missing.c4d]"));
}

/// A node with two buttons for its mode, of which the second switches off again, and one that throws.
struct Buttoned : ObjectData {
    enum { Type = 1000001, Mode = 2001, SineButton = 3000, HelixButton, FaultyButton };
    AttributeButtons buttons;

    bool Init(GeListNode* node) override {
        // Each entry gives the mode a press sets and the mode a second press sets, where -1 means
        // that it stays: Sine goes 1, 1 and Helix goes 2, 0.
        buttons.Initialize({{Mode, SineButton, 1, -1, "CurlSine"}, {Mode, HelixButton, 2, 0, "CurlHelix"}});
        return node->SetParameter(Mode, 0);
    }
    bool Message(GeListNode* node, int type, void* data) override {
        // Thrown before the buttons see the message, so the exception leaves Message itself.
        if (type == MSG_DESCRIPTION_COMMAND && static_cast<DescriptionCommand*>(data)->id == FaultyButton)
            throw std::runtime_error("broken");
        return buttons.Message(node, type, data);
    }
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override {
        return buttons.GetDParameter(node, id, value, flags);
    }
    bool GetDDescription(GeListNode*, Description* description, DESCFLAGS_DESC& flags) override {
        flags |= DESCFLAGS_DESC::LOADED;
        // The buttons amend parameters that the description must already contain, so it is loaded
        // first and they are skipped if that fails.
        return description->LoadDescription(Type) && buttons.GetDDescription(description);
    }
};

TEST_F(StackTest, ButtonsSetTheirModeAndShowIt) {
    Host::AddDescriptionText("OButtoned",
                             "choice 2001 \"Mode\" \"Off\" \"Sine\" \"Helix\"\nicon 3000 \"\"\nicon 3001 \"\"\n");
    // The guard around the node is what turns its exception into a false result and a log entry.
    RegisterObjectPlugin(
        Buttoned::Type, "Buttoned", 0, [] { return std::make_unique<GuardedObject<Buttoned>>(); }, "OButtoned");
    BaseObject* node = AddObject(Buttoned::Type);

    const std::pair<int, int> presses[] = {
        {Buttoned::HelixButton, 2}, {Buttoned::HelixButton, 0}, {Buttoned::SineButton, 1}, {Buttoned::SineButton, 1}};
    // Taken while the mode is still 0. A button's value has to differ once the mode changes, which
    // tells the host to draw it again.
    const GeData firstState = node->GetParameter(Buttoned::SineButton);
    for (const auto& [button, mode] : presses) {
        Press(node, button);
        EXPECT_EQ(GetNodeInt32(node, Buttoned::Mode), mode);
    }
    EXPECT_NE(node->GetParameter(Buttoned::SineButton), firstState);

    Description description;
    node->GetDescription(&description);
    // The tooltip is the name of mode 2 in the choice, since the icon entry has an empty name of
    // its own.
    EXPECT_EQ(description.GetParameterI(Buttoned::HelixButton)->GetString(BITMAPBUTTON_TOOLTIP), "Helix");

    // The last press left mode 1, so Sine is drawn with the red frame in its corner while the
    // corner of Helix stays transparent.
    DescriptionGetBitmap selected{Buttoned::SineButton, {}}, normal{Buttoned::HelixButton, {}};
    node->Message(MSG_DESCRIPTION_GETBITMAP, &selected);
    node->Message(MSG_DESCRIPTION_GETBITMAP, &normal);
    EXPECT_EQ(selected.bitmap->GetPixel(0, 0), (BaseBitmap::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(normal.bitmap->GetPixel(0, 0).a, 0);

    // Has to exist before the command is sent to catch the error it logs.
    const Testing::LogCapture log;
    EXPECT_FALSE(SendDescriptionCommand(node, Buttoned::FaultyButton));
    EXPECT_THAT(log.Errors(), ElementsAre("Buttoned: Message failed: broken"));
}

TEST(AutoIconTest, ASelectedIconLiesOnYellowInARedFrame) {
    BaseBitmap icon;
    icon.Init(6, 6, 32);
    // The whole row is blue but only x = 3 is opaque, so blue at x = 2 would mean that the alpha
    // was ignored. The frame reaches in to x = 1 and x = 4, which leaves yellow at 2 and the
    // icon's blue at 3.
    for (int x = 0; x < 6; ++x) icon.SetPixel(x, 2, 0, 0, 200), icon.SetAlphaPixel(x, 2, x == 3 ? 255 : 0);
    AutoIcon::MakeSelected(icon);
    using Pixel = BaseBitmap::Pixel;
    EXPECT_THAT((std::vector{icon.GetPixel(1, 2), icon.GetPixel(2, 2), icon.GetPixel(3, 2), icon.GetPixel(4, 2)}),
                ElementsAre(Pixel{255, 0, 0}, Pixel{255, 255, 0}, Pixel{0, 0, 200}, Pixel{255, 0, 0}));
}

GeData MakeList(const AtomArray& nodes) {
    InExcludeData list;
    for (const BaseList2D* node : nodes) list.InsertObject(node);
    return {InExcludeData::TypeId, list};
}

AtomArray GetListed(const BaseObject* op) {
    // Handed to the lookup along with the parameter and kept in this scope while the list is read.
    GeData holder;
    const InExcludeData& list = *GetNodeInExcludeData(op, TestOperator::List, holder);
    AtomArray nodes;
    for (int index = 0; index < list.GetObjectCount(); ++index)
        nodes.push_back(list.ObjectFromIndex(op->GetDocument(), index));
    return nodes;
}

TEST_F(StackTest, ADroppedOperatorStandsForItsHairObject) {
    const Testing::Groom other = AddGroom(mesh_, {Source, ToHair});
    BaseObject* op = groom_[2];
    struct Case {
        BaseObject* dropped;
        bool allowOwnHair;
        BaseObject* linked;
    };
    // A foreign operator is replaced by its hair object. The operator's own hair, dropped directly
    // or through one of its operators, clears the link unless allowOwnHair is set.
    for (const auto& [dropped, allowOwnHair, linked] : std::vector<Case>{{mesh_, false, mesh_},
                                                                         {other[1], false, other.hair},
                                                                         {groom_.hair, true, groom_.hair},
                                                                         {groom_.hair, false, nullptr},
                                                                         {groom_[0], true, groom_.hair},
                                                                         {groom_[0], false, nullptr}}) {
        SetNodeLink(op, TestOperator::Link, dropped);
        // The result tells whether the link was changed, so the mesh and an allowed own hair
        // object give false.
        EXPECT_EQ(ReplacePlumaraModifiersForHairObjectOnBaseLink(op, &Doc(), BaseLink(dropped), TestOperator::Link,
                                                                 allowOwnHair),
                  linked != dropped);
        EXPECT_EQ(op->GetParameter(TestOperator::Link).GetLink(&Doc()), linked);
    }

    // Four of the five entries change: both operators of the other groom turn into its hair
    // object, listed once, and the own hair and its operator drop out. The mesh stays and comes
    // first, although an operator stood before it.
    const GeData list = MakeList({other[0], mesh_, groom_.hair, other[1], groom_[0]});
    EXPECT_EQ(ReplacePlumaraModifiersForHairObjectOnInExList(op, &Doc(), list, TestOperator::List, false), 4);
    EXPECT_THAT(GetListed(op), ElementsAre(mesh_, other.hair));
}

TEST_F(StackTest, ALinkAndAListAreKeptInStep) {
    BaseObject *op = groom_[2], *a = AddObject(Onull), *b = AddObject(Onull), *c = AddObject(Onull);
    op->SetParameter(TestOperator::List, MakeList({a, b, c}));
    // An entry already in the list moves to the front instead of being added twice: a, b, c
    // becomes c, a, b, and the mesh, which is new, then goes before them.
    CopyBaseLinkToInExcludeList(op, BaseLink(c), TestOperator::List);
    CopyBaseLinkToInExcludeList(op, BaseLink(mesh_), TestOperator::List);
    EXPECT_THAT(GetListed(op), ElementsAre(mesh_, c, a, b));

    GeData list = op->GetParameter(TestOperator::List);
    // Switches off the first entry, the mesh; with c deleted as well, the link takes the first
    // entry that is both on and still there, which is a.
    list.GetCustom<InExcludeData>()->SetFlags(0, 0);
    c->Delete();
    CopyInExcludeListToBaseLink(op, list, TestOperator::Link);
    EXPECT_EQ(op->GetParameter(TestOperator::Link).GetLink(&Doc()), a);
}

// Both filters are set on the same description in turn, so the second has to clear what the first
// refused: splines are refused for a mesh and must not stay refused for curves.
TEST_F(StackTest, LinkFiltersTellMeshesFromCurvesAndRefuseOperators) {
    Description description;
    ASSERT_TRUE(groom_[2]->GetDescription(&description));
    const auto lists = [&](int key, int type) {
        return description.GetParameterI(TestOperator::Link)->GetContainer(key).Contains(type);
    };
    constexpr int MeshOrCurves = 1028083;

    C4DGUISetupLinkForDistributionMesh(&description, TestOperator::Link);
    EXPECT_TRUE(lists(DESC_ACCEPT, Tpolygonselection) && lists(DESC_REFUSE, Ospline) && lists(DESC_REFUSE, Lift));
    EXPECT_FALSE(lists(DESC_REFUSE, MeshOrCurves) || lists(DESC_REFUSE, 0));

    C4DGUISetupLinkForCurves(&description, TestOperator::Link);
    // Has to let operators in although the filters refuse them by themselves, while the hair
    // object stays refused.
    AcceptPlumaraModifiers(&description, TestOperator::Link);
    EXPECT_TRUE(lists(DESC_ACCEPT, Ospline) && lists(DESC_ACCEPT, Lift) && lists(DESC_REFUSE, PluginId::HairObject));
    EXPECT_FALSE(lists(DESC_ACCEPT, Opolygon) || lists(DESC_REFUSE, Ospline));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
