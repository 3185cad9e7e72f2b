/*
 * Follows array values from the array class itself, through their stored form and the functions
 * that keep them on a node, to a container that reads and writes node parameters by plain index.
 * Elements can be added past the end on an array of one's own, but on a node only a resize makes
 * it longer. Input that does not fit is refused by return value, or leaves the caller's value as
 * it was. Several tests therefore check the contents after a refused call as well.
 */
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/C4DParameterContainer.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using testing::ElementsAre;
using testing::IsEmpty;

class ArrayTest : public Testing::PluginTest {};

IntegerArrayData MakeIntegers(Span<const int> values) {
    IntegerArrayData array;
    array.SetArray(values);
    return array;
}

std::vector<int> ValuesOf(const IntegerArrayData& array) {
    std::vector<int> values;
    array.GetVectorOfInt(values);
    return values;
}

TEST_F(ArrayTest, EditsMoveElementsAndRefuseBadIndices) {
    struct Case {
        std::function<bool(IntegerArrayData&)> edit;
        bool succeeds;
        std::vector<int> expected;
    };
    // Each edit starts from 1, 2, 3 with a default of 9. Moving 0 to 2 takes the 1 out and puts it
    // back last, giving 2, 3, 1. Setting element 4 grows the array to five and fills the gap at 3
    // with the default, giving 1, 2, 3, 9, 5.
    const Case cases[] = {
        {[](auto& a) { return a.MoveElement(0, 2); }, true, {2, 3, 1}},
        {[](auto& a) { return a.MoveElement(2, 0); }, true, {3, 1, 2}},
        {[](auto& a) { return a.MoveElement(1, 1); }, true, {1, 2, 3}},
        {[](auto& a) { return a.MoveElement(0, 3); }, false, {1, 2, 3}},
        {[](auto& a) {
             // Position i receives the old element at indices[i], so 2, 0, 0 gives 3, 1, 1.
             // Repeated indices are accepted; a wrong length or an index out of range is refused,
             // as the next two cases show.
             return a.SortByIndices({2, 0, 0});
         },
         true,
         {3, 1, 1}},
        {[](auto& a) {
             return a.SortByIndices({0, 1});
         },
         false,
         {1, 2, 3}},
        {[](auto& a) {
             return a.SortByIndices({0, 1, -1});
         },
         false,
         {1, 2, 3}},
        {[](auto& a) { return a.DeleteElement(1); }, true, {1, 3}},
        {[](auto& a) { return a.DeleteElement(3); }, false, {1, 2, 3}},
        {[](auto& a) { return a.ResetElement(0); }, true, {9, 2, 3}},
        {[](auto& a) { return a.SetElement(4, 5), true; }, true, {1, 2, 3, 9, 5}},
    };
    const IntegerArrayData source = MakeIntegers({1, 2, 3});
    for (const Case& each : cases) {
        IntegerArrayData array;
        array.SetDefaultData(9);
        // The copy brings the elements but not the source's default: reading element 100 below
        // still gives the 9 set before.
        array.CopyFrom(&source);
        EXPECT_EQ(each.edit(array), each.succeeds);
        EXPECT_EQ(ValuesOf(array), each.expected);
        EXPECT_EQ(array.GetInt32(100), 9);
    }
    EXPECT_THAT(ValuesOf(source), ElementsAre(1, 2, 3));
}

TEST_F(ArrayTest, StoredFormsAreReadAndDamagedOnesRefused) {
    const auto type = CustomDataTypeClass::Find(IntegerArrayData::TypeId);
    IntegerArrayData written = MakeIntegers({4, -5}), read = MakeIntegers({1, 2, 3});
    written.SetDefaultData(7);
    HyperFile file;
    ASSERT_TRUE(type->WriteData(&written, &file));
    // The array read into already has three elements, which are replaced rather than added to.
    ASSERT_TRUE(type->ReadData(&read, &file, 1));
    EXPECT_THAT(ValuesOf(read), ElementsAre(4, -5));
    EXPECT_EQ(read.GetDefaultValue(), 7);

    // One byte less must be enough for the read to be refused.
    HyperFile cutShort(file.GetBytes().substr(0, file.GetBytes().size() - 1));
    EXPECT_FALSE(type->ReadData(&read, &cutShort, 1));

    // The older form, read with level 0, is a count followed by the flags. Two flags are written
    // each time, so just the count of 2 is honest.
    for (const std::int64_t count : {2L, -1L, 3L, 1L << 40}) {
        HyperFile legacy;
        legacy.WriteInt64(count), legacy.WriteBool(true), legacy.WriteBool(false);
        BooleanArrayData flags;
        EXPECT_EQ(CustomDataTypeClass::Find(BooleanArrayData::TypeId)->ReadData(&flags, &legacy, 0), count == 2);
        // With a count of 3 the read is refused, but the two flags that were there stay in the
        // array. With -1 and 2 to the 40th none are taken.
        EXPECT_EQ(flags.GetBool(0) && !flags.GetBool(1), count == 2 || count == 3);
    }
}

TEST_F(ArrayTest, NodeArraysAreStoredEvenAtTheSameLengthAndNeverGrowByElement) {
    constexpr int Id = 2400, Type = IntegerArrayData::TypeId;
    BaseObject* node = AddObject(Onull);
    InitializeNodeArray(node, Type, Id);
    // Gives 7, 7, 7. Setting element 2 makes it 7, 7, 8, setting element 3 is refused because the
    // length is 3, and deleting element 0 leaves 7, 8.
    EXPECT_TRUE(ResizeNodeIntegerArray(node, Id, 3, 7));
    EXPECT_TRUE(SetNodeArrayElement(node, Type, Id, 2, 8));
    EXPECT_FALSE(SetNodeArrayElement(node, Type, Id, 3, 9));
    EXPECT_TRUE(DeleteNodeArrayElement(node, Type, Id, 0));
    GeData holder;
    EXPECT_THAT(ValuesOf(*GetNodeIntegerArray(node, Id, holder)), ElementsAre(7, 8));
    EXPECT_THAT(TakeConsole(), IsEmpty());

    // Asking for floats where integers are stored counts as having no array: the size is 0 and the
    // console gets a line.
    EXPECT_EQ(GetNodeFloatArraySize(node, Id), 0u);
    EXPECT_EQ(TakeConsole().back(), "GetNodeArraySize [Null / 1050492] array [2400] is null");
}

/// Maps the indices 0 to 5 to parameters of their own, and 6 to none.
class Mapped : public ObjectData, public C4DParameterContainer {
public:
    // An index is also the offset from FirstId, so Count is 2001 and Weights 2006. Unmapped has an
    // entry in the map, but its id of 0 stands for no parameter.
    enum Index { Count, Amount, File, Ramp, Directions, Weights, Unmapped };
    static constexpr int FirstId = 2001;

    bool Init(GeListNode* node) override {
        node->SetParameter(FirstId + Count, 0);
        node->SetParameter(FirstId + Amount, 0.5);
        node->SetParameter(FirstId + File, Filename());
        const double xs[] = {0, 1}, ys[] = {0.25, 0.75};
        SetNodeSplinePositions(node, FirstId + Ramp, 2, xs, ys);
        InitializeNodeArray(node, VectorArrayData::TypeId, FirstId + Directions);
        InitializeNodeArray(node, FloatArrayData::TypeId, FirstId + Weights);
        return true;
    }

    const ParameterIds& GetParameters() const override { return names_; }
    const std::map<int, int>& GetParamPlugs() const override { return ids_; }

    template <class Value>
    Value ReadOver(int index, Value value) const {
        // The value passed in doubles as the fallback: a read that finds nothing leaves it alone,
        // so what comes back shows whether anything was read.
        GetParameterValue(index, value);
        return value;
    }

private:
    ParameterIds names_;
    std::map<int, int> ids_{{Count, 2001},      {Amount, 2002},  {File, 2003}, {Ramp, 2004},
                            {Directions, 2005}, {Weights, 2006}, {Unmapped, 0}};
};

TEST_F(ArrayTest, ParameterContainerReadsAndWritesTheNodeWithoutConverting) {
    constexpr int Type = 1000001;
    ASSERT_TRUE(RegisterObjectPlugin(
        Type, "Mapped", 0, [] { return std::make_unique<Mapped>(); }, ""));
    Mapped& mapped = *AddObject(Type)->GetNodeData<Mapped>();

    mapped.SetParameterValue(Mapped::Count, true);
    mapped.SetParameterValue(Mapped::Amount, 0.25f);
    // An integer is not converted for a float parameter, so this write has no effect and the 0.25
    // from the line above is what is read below.
    mapped.SetParameterValue(Mapped::Amount, 7);
    mapped.SetParameterValue(Mapped::File, L"h\u00e4r.abc");
    mapped.SetParameterValue(Mapped::Directions, Span<const Vector3f>({Vector3f(1, 2, 3)}));
    mapped.SetParameterValue(Mapped::Weights, Span<const float>({0.5f, 2.0f}));

    EXPECT_EQ(mapped.ReadOver(Mapped::Count, 0), 1);
    EXPECT_EQ(mapped.ReadOver(Mapped::Amount, 0.0f), 0.25f);
    EXPECT_EQ(GetNodeFilename(mapped.Get(), Mapped::FirstId + Mapped::File), "h\u00e4r.abc");
    EXPECT_STREQ(mapped.ReadOver<const wchar_t*>(Mapped::File, nullptr), L"h\u00e4r.abc");
    // The two points of the ramp come back flat, as position and value in turn.
    EXPECT_THAT(mapped.ReadOver(Mapped::Ramp, std::vector<float>()), ElementsAre(0, 0.25f, 1, 0.75f));
    EXPECT_THAT(mapped.ReadOver(Mapped::Weights, std::vector<float>()), ElementsAre(0.5f, 2));
    EXPECT_THAT(mapped.ReadOver(Mapped::Directions, std::vector<Vector3f>()), ElementsAre(Vector3f(1, 2, 3)));

    // Amount exists but is asked for as types it does not have; the others lead to no parameter,
    // through an id of 0 or through no entry at all. Both ways the fallback survives and nothing
    // is logged.
    for (const int index : {int{Mapped::Amount}, int{Mapped::Unmapped}, 99, -1}) {
        EXPECT_TRUE(mapped.ReadOver(index, true));
        EXPECT_EQ(mapped.ReadOver(index, 5), 5);
        EXPECT_STREQ(mapped.ReadOver<const wchar_t*>(index, L"kept"), L"kept");
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
