/*
 * Checks how scene nodes keep, announce, copy, link and save their values. The tests run on the
 * stack that the fixture in SampleStack.cpp builds: a Sheet with the modifiers "Double" and
 * "Shift" below it. Sheet::Message records what the node is told as pairs of message type and
 * parameter id, and several tests compare that whole list, so an extra announcement fails them as
 * much as a lost one. Where saving matters, the document is written to bytes and read back, and
 * the loaded copy is held against the original.
 */
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeStorage.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "SampleStack.h"
#include "Support/Host/HostShapes.h"

namespace Quorvel::Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

using HostNodes = SampleStack;

// First half of the pairs in Sheet's messages for a parameter that was set; the second half is the
// id of the last level of the address.
constexpr int WasSet = MSG_DESCRIPTION_POSTSETPARAMETER;

/// A custom type whose values all compare equal, and whose part 1 can be read. A negative count reads back, but as
/// damaged.
struct Counter : CustomDataType {
    static constexpr int TypeId = 2000020;
    int count = 0;
};

// Teaches the host to handle Counter. It overrides reading of a part but no writing of one, and a
// test below expects such a write to be refused.
struct CounterClass : CustomDataTypeClass {
    int GetId() const override { return Counter::TypeId; }
    const char* GetResourceSym() const override { return "COUNTER"; }
    std::unique_ptr<CustomDataType> AllocData() const override { return std::make_unique<Counter>(); }
    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans*) const override {
        *static_cast<Counter*>(destination) = *static_cast<const Counter*>(source);
        return true;
    }
    // Calling all values equal makes any set of a stored Counter look like no change, so FORCESET
    // is needed to get a new count in.
    int Compare(const CustomDataType*, const CustomDataType*) const override { return 0; }
    bool WriteData(const CustomDataType* data, HyperFile* file) const override {
        return file->WriteInt32(static_cast<const Counter*>(data)->count);
    }
    // The count is stored before it is judged: a -3 stays in the value although false is returned.
    bool ReadData(CustomDataType* data, HyperFile* file, int) const override {
        int& count = static_cast<Counter*>(data)->count;
        return file->ReadInt32(count) && count >= 0;
    }
    // The count is given for any id, but PARAM_GET is raised for part 1 alone; the flag, not the
    // result, marks the part as answered.
    bool GetParameter(const CustomDataType* data, const DescID& id, GeData& value,
                      DESCFLAGS_GET& flags) const override {
        value = static_cast<const Counter*>(data)->count;
        if (id == DescID(1)) flags |= DESCFLAGS_GET::PARAM_GET;
        return true;
    }
};

// Size starts at 1 by its description, so setting 1.0 changes nothing: the call succeeds, yet
// there is no message and the dirty count stays.
TEST_F(HostNodes, OnlyAChangedOrForcedValueIsAnnounced) {
    EXPECT_THAT(SheetData().messages, IsEmpty());
    const unsigned dirty = sheet->GetDirty(DIRTYFLAGS::DATA);
    EXPECT_TRUE(sheet->SetParameter(Sheet::Size, 1.0));
    EXPECT_THAT(SheetData().messages, IsEmpty());
    EXPECT_EQ(sheet->GetDirty(DIRTYFLAGS::DATA), dirty);

    // FORCESET announces the same 1.0 again, while the generator flag needs no force because false
    // differs from what it held. The list below expects both messages in this order.
    sheet->SetParameter(Sheet::Size, 1.0, DESCFLAGS_SET::FORCESET);
    sheet->SetParameter(ID_BASEOBJECT_GENERATOR_FLAG, false);
    EXPECT_THAT(SheetData().messages,
                ElementsAre(Pair(WasSet, Sheet::Size), Pair(WasSet, ID_BASEOBJECT_GENERATOR_FLAG)));
    EXPECT_GT(sheet->GetDirty(DIRTYFLAGS::DATA), dirty);
    EXPECT_FALSE(sheet->GetDeformMode());
}

// Relies on Counter's Compare calling everything equal: what gets through can then be told from
// the count that reads back.
TEST_F(HostNodes, ACustomValueIsReadAsACopyAndForcedPastItsComparison) {
    ASSERT_TRUE(RegisterCustomDataTypePlugin("Counter", 0, std::make_unique<CounterClass>(), 0));
    // The type id is already taken, so a second registration fails although its name differs.
    EXPECT_FALSE(RegisterCustomDataTypePlugin("Again", 0, std::make_unique<CounterClass>(), 0));
    // The second address repeats both levels of the first and adds part 1, which
    // CounterClass::GetParameter answers with the count.
    const DescID id = DescID::UserData(9, Counter::TypeId), count(id[0], id[1], DescLevel(1));
    GeData value;
    EXPECT_FALSE(sheet->GetParameter(id, value));
    // With no value stored yet there is nothing to compare with, so this set works without force.
    sheet->SetParameter(id, GeData::Default(Counter::TypeId));

    value = sheet->GetParameter(id);
    // This changes the copy that was read. Setting it without force is then dropped as equal, and
    // the stored count still reads 0; with force it becomes 4.
    value.GetCustom<Counter>()->count = 4;
    sheet->SetParameter(id, value);
    EXPECT_EQ(sheet->GetParameter(count), GeData(0));
    sheet->SetParameter(id, value, DESCFLAGS_SET::FORCESET);
    EXPECT_EQ(sheet->GetParameter(count), GeData(4));
    // Two messages for three sets: the one dropped as equal is not announced.
    EXPECT_THAT(SheetData().messages, ElementsAre(Pair(WasSet, 9), Pair(WasSet, 9)));
    EXPECT_FALSE(sheet->SetParameter(count, 5));
}

// WriteData takes any count, so -3 reaches the bytes, and ReadData then reads it but returns
// false. The load has to survive that, count one damaged value and keep the node, its other values
// and its children.
TEST_F(HostNodes, AValueThatItsTypeCannotReadWholeKeepsWhatWasReadAndTheSceneOpensWithTheRest) {
    ASSERT_TRUE(RegisterCustomDataTypePlugin("Counter", 0, std::make_unique<CounterClass>(), 0));
    const DescID id = DescID::UserData(9, Counter::TypeId), count(id[0], id[1], DescLevel(1));
    GeData value = GeData::Default(Counter::TypeId);
    value.GetCustom<Counter>()->count = -3;
    sheet->SetParameter(id, value);
    sheet->SetParameter(Sheet::Size, 2.0);
    HyperFile written;
    ASSERT_TRUE(Host::NodeStorage(written).Write(Doc()));
    // Empties the console, so that the lines taken at the end come from the load alone.
    Host::TakeConsoleLines();

    // A second HyperFile over the written bytes starts reading from their beginning and keeps its
    // own count of damaged values.
    HyperFile file(written.GetBytes());
    const auto doc = NodeCast<BaseDocument>(Host::NodeStorage(file).Read());
    ASSERT_TRUE(doc);
    EXPECT_EQ(file.GetDamagedValueCount(), 1);
    const BaseObject* loaded = doc->GetFirstObject();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetParameter(count), GeData(-3));
    EXPECT_EQ(loaded->GetParameter(Sheet::Size), GeData(2.0));
    EXPECT_EQ(loaded->GetDown()->GetName(), "Double");
    EXPECT_THAT(Host::TakeConsoleLines(),
                ElementsAre(HasSubstr("\"" + loaded->GetName().Utf8() + "\" has values that could not be read whole")));
}

// An address can name a vector in a container and one component of it. Neither exists before the
// first set, which has to create both and leave the other components at 0.
TEST_F(HostNodes, DeepAddressesReachIntoContainersAndVectors) {
    const DescID y(DescLevel(50, DTYPE_SUBCONTAINER), DescLevel(1, DTYPE_VECTOR), DescLevel(VECTOR_Y));
    EXPECT_TRUE(sheet->SetParameter(y, 2.0));
    EXPECT_EQ(sheet->GetParameter({y[0], y[1]}).GetVector(), Vector(0, 2, 0));
    // Moves the sheet by 3 along z through a single component. The doubler sits at its parent's
    // origin, so its global offset becomes (0, 0, 3).
    EXPECT_TRUE(sheet->SetParameter({DescLevel(ID_BASEOBJECT_REL_POSITION), DescLevel(VECTOR_Z)}, 3.0));
    EXPECT_EQ(doubler->GetMg().off, Vector(0, 0, 3));
    // Size is a plain number and has no part 1 to set.
    EXPECT_FALSE(sheet->SetParameter({DescLevel(Sheet::Size), DescLevel(1)}, 2.0));
    // Starts as 1 to prove that the read overwrites it. A plain id that was never set reads as nil
    // and succeeds, unlike the user data of a custom type above, where the read fails.
    GeData neverSet = 1;
    EXPECT_TRUE(sheet->GetParameter(12345, neverSet));
    EXPECT_EQ(neverSet.GetType(), DA_NIL);
}

// Setting either parameter sets the other: 3 - 1 is 2 and 3 - 2 is 1. The inner set is forced, so
// equal values do not end the loop; the node itself has to stop calling back into a set that is
// under way.
TEST_F(HostNodes, ParametersThatAreKeptInStepDoNotRecurse) {
    struct Twins : ObjectData {
        bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET&) override {
            return node->SetParameter(3 - id[0].id, value, DESCFLAGS_SET::FORCESET);
        }
    };
    RegisterObjectPlugin(2000010, "Twins", 0, std::make_unique<Twins>, "");
    BaseObject& twins = AddObject(2000010);
    twins.SetParameter(1, 7);
    EXPECT_EQ(twins.GetParameter(1), GeData(7));
    EXPECT_EQ(twins.GetParameter(2), GeData(7));
}

// The shader is the one that Sheet::Init inserts and links from Map, so the sheet is told that Map
// was set although the edit was made on the shader. The document's count for shaders rises and the
// one for tags stays.
TEST_F(HostNodes, AnEditOfAShaderReachesItsUser) {
    BaseShader* shader = sheet->GetFirstShader();
    const unsigned shaders = Doc().GetHDirty(HDIRTYFLAGS::SHADER), tags = Doc().GetHDirty(HDIRTYFLAGS::TAG);
    shader->SetParameter(1001, 0.5);
    EXPECT_THAT(SheetData().messages, ElementsAre(Pair(WasSet, Sheet::Map)));
    EXPECT_GT(Doc().GetHDirty(HDIRTYFLAGS::SHADER), shaders);
    EXPECT_EQ(Doc().GetHDirty(HDIRTYFLAGS::TAG), tags);
}

// GetLink finds a target in the given document and of the given type, while ForceGetLink ignores
// the document. Removing the sheet takes the doubler out with it, but both live on in the removed
// pointer until it is reset.
TEST_F(HostNodes, LinksKnowTheirDocumentAndGoNullWithTheirTarget) {
    const BaseLink link(doubler);
    EXPECT_EQ(link.GetLink(&Doc(), Obase), doubler);
    EXPECT_EQ(link.GetLink(&Doc(), Tbase), nullptr);
    std::unique_ptr<BaseObject> removed = sheet->Remove();
    EXPECT_EQ(link.GetLink(&Doc()), nullptr);
    EXPECT_EQ(link.ForceGetLink(), doubler);
    removed.reset();
    EXPECT_EQ(link.ForceGetLink(), nullptr);
}

// The list holds one object from inside the sheet and one from outside. In the clone the first
// must become the clone's own last child and the second must stay the same object.
TEST_F(HostNodes, ACloneLinksToItsOwnPartsAndToTheSameOutsiders) {
    BaseObject& outsider = AddObject(Onull);
    InExcludeData others;
    others.InsertObject(shifter);
    others.InsertObject(&outsider);
    sheet->SetParameter(Sheet::Others, GeData(InExcludeData::TypeId, others));
    SheetData().serial = 8;

    BaseObject* clone = Doc().InsertObject(sheet->GetClone());
    const GeData list = clone->GetParameter(Sheet::Others);
    EXPECT_EQ(list.GetCustom<InExcludeData>()->ObjectFromIndex(&Doc(), 0), clone->GetDownLast());
    EXPECT_EQ(list.GetCustom<InExcludeData>()->ObjectFromIndex(&Doc(), 1), &outsider);
    EXPECT_EQ(clone->GetParameter(Sheet::Map).GetLink(&Doc()), clone->GetFirstShader());
    // Sheet::Init also inserts a shader, so a clone that kept both that one and the copied one
    // would have two.
    EXPECT_EQ(clone->GetFirstShader()->GetNext(), nullptr);
    EXPECT_EQ(clone->GetNodeData<Sheet>()->serial, 8);
    EXPECT_NE(clone->GetGUID(), sheet->GetGUID());
    Evaluate();
    // Size 1 doubled is 2, and shifted by 3 gives 5: the cloned modifiers work on the clone.
    EXPECT_EQ(GetReach(*clone), 5);

    SheetData().serial = 9;
    // Sheet::CopyTo leaves the serial alone when the flags are NONE, so the clone keeps its 8. A
    // copy onto an object of another type is refused.
    EXPECT_TRUE(sheet->CopyTo(clone));
    EXPECT_EQ(clone->GetNodeData<Sheet>()->serial, 8);
    EXPECT_FALSE(sheet->CopyTo(&outsider));
}

TEST_F(HostNodes, UserDataAvoidsStoredValuesAndSurvivesCloneAndSave) {
    // A value under user data 1 without any description. Alloc must skip that id and give 2, or
    // the new parameter would take over "stored".
    sheet->SetParameter(DescID::UserData(1), "stored");
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_LONG);
    settings.SetString(DESC_NAME, "Mine");
    settings.SetInt32(DESC_DEFAULT, 6);
    const DescID id = sheet->GetDynamicDescription()->Alloc(settings);
    EXPECT_EQ(id, DescID::UserData(2));

    const auto clone = sheet->GetClone();
    const auto loaded = SaveAndLoad();
    for (BaseObject* copy : {clone.get(), loaded->GetFirstObject()}) {
        Description description;
        ASSERT_TRUE(copy->GetDescription(&description));
        EXPECT_EQ(copy->GetParameter(description.FindByName("Mine")->id), GeData(6));
        // Removing the description also drops the value kept under its id, which then reads as
        // nil.
        EXPECT_TRUE(copy->GetDynamicDescription()->Remove(id));
        EXPECT_EQ(copy->GetParameter(id).GetType(), DA_NIL);
    }
}

// Registering twice for one event counts once: selecting the shifter gives one message, and one
// removal ends it. Adding the doubler leaves the shifter's bit as it was, and the last change
// comes after the removal.
TEST_F(HostNodes, SelectionKeepsItsOrderAndTellsListeners) {
    sheet->AddEventNotification(shifter, NOTIFY_EVENT::SELECTIONBIT);
    sheet->AddEventNotification(shifter, NOTIFY_EVENT::SELECTIONBIT);
    Doc().SetActiveObject(shifter);
    Doc().SetActiveObject(doubler, SELECTION_ADD);
    EXPECT_THAT(Doc().GetActiveObjects(), ElementsAre(shifter, doubler));
    EXPECT_TRUE(sheet->RemoveEventNotification(shifter, NOTIFY_EVENT::SELECTIONBIT));
    Doc().SetActiveObject(sheet);
    EXPECT_THAT(Doc().GetActiveObjects(), ElementsAre(sheet));
    EXPECT_THAT(SheetData().messages, ElementsAre(Pair(MSG_NOTIFY_EVENT, 0)));
}

// The scale has a mirrored axis, and it must still read back as -2 together with the turn, not as
// another pair that gives the same matrix.
TEST_F(HostNodes, PlacementComposesThroughParents) {
    sheet->SetRelScale({-2, 3, 4});
    sheet->SetRelRot({0.5, 0.25, -1});
    EXPECT_THAT(sheet->GetRelScale(), IsNearVector(Vector(-2, 3, 4)));
    EXPECT_THAT(sheet->GetRelRot(), IsNearVector(Vector(0.5, 0.25, -1)));
    // A global matrix set under a turned and mirrored parent has to read back as that move: (1, 1,
    // 1) goes to (2, 3, 4).
    doubler->SetMg(MatrixMove({1, 2, 3}));
    EXPECT_THAT(doubler->GetMg() * Vector(1), IsNearVector(Vector(2, 3, 4)));
    // Moving the parent changes the child's global matrix, so the child counts as changed although
    // its own placement did not.
    const unsigned dirty = doubler->GetDirty(DIRTYFLAGS::MATRIX);
    sheet->SetRelPos({1, 0, 0});
    EXPECT_GT(doubler->GetDirty(DIRTYFLAGS::MATRIX), dirty);
}

// A turn and a scale that came back from the matrix a little off made every key set them again, so that an animated
// scene changed in each evaluation and drifted with each save and load.
TEST_F(HostNodes, AKeyedTurnAndScaleReadBackAsKeyedAndComeToRest) {
    // Products with 7 / 30 are not round in binary, so a value rebuilt from a matrix would likely
    // differ in its last digits. The comparisons below are exact and show such a difference.
    const Vector turn(0.8 * 7 / 30, 0.3 * 7 / 30, -0.2 * 7 / 30), scale(1 + 0.2 * 7 / 30);
    for (const auto& [id, value] : {std::pair(ID_BASEOBJECT_REL_ROTATION, turn), {ID_BASEOBJECT_REL_SCALE, scale}})
        Host::SetAnimation(*sheet, DescID(id), {{BaseTime(0, 30), Vector()}, {BaseTime(7, 30), value}});
    // The time of the second key exactly, so the result has to be that key's value.
    Doc().SetTime(BaseTime(7, 30));
    Evaluate();
    EXPECT_EQ(sheet->GetRelRot(), turn);
    EXPECT_EQ(sheet->GetRelScale(), scale);

    // Animating again at the same time sets the same values, which must not count as a change of
    // the matrix.
    const unsigned moved = sheet->GetDirty(DIRTYFLAGS::MATRIX);
    Host::Animate(Doc());
    EXPECT_EQ(sheet->GetDirty(DIRTYFLAGS::MATRIX), moved);

    const std::unique_ptr<BaseList2D> clone = sheet->GetClone();
    const std::unique_ptr<BaseDocument> loaded = SaveAndLoad();
    ASSERT_TRUE(loaded && loaded->GetFirstObject());
    for (const BaseObject* copy :
         {static_cast<const BaseObject*>(clone.get()), static_cast<const BaseObject*>(loaded->GetFirstObject())}) {
        // Turn and scale must be copied and saved as they were set; recomputing them from the
        // matrix would fail these exact checks.
        EXPECT_EQ(copy->GetRelRot(), turn);
        EXPECT_EQ(copy->GetRelScale(), scale);
        EXPECT_EQ(copy->GetMl(), sheet->GetMl());
    }
    // A matrix that is set gives its own turn and scale.
    sheet->SetMl(MatrixScale({2, 2, 2}));
    EXPECT_THAT(sheet->GetRelScale(), IsNearVector(Vector(2)));
    EXPECT_THAT(sheet->GetRelRot(), IsNearVector(Vector()));
}

}  // namespace
}  // namespace Quorvel::Testing
