/*
 * Exercises parameter definitions, the container that stores values by id, its chunked save format
 * and the library that looks definitions up. One static definition supplies the ids, and a small
 * container built on it logs the id of each change it is told of, so the tests compare that log to
 * learn which writes notify. The save tests write into a memory stream, rewind it and load the
 * same bytes, or cut the writes off part way. Ids are positions in a definition, so they hold for
 * that definition alone.
 */
#include <gmock/gmock.h>

#include "Core/OperatorDefinitionLibraryBase.h"
#include "Core/ParameterContainer.h"
#include "NativeTools/Streams/ChunkInputStreamStl.h"
#include "NativeTools/Streams/ChunkOutputStreamStl.h"
#include "Support/Foundation/MemoryStream.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;
using testing::ElementsAre;
using testing::IsEmpty;

// Each enumerator is the position of its parameter in `Definition`, so the two lists must keep the
// same order: Mode is 0 and "mode" comes first, Points is 6 and "points" comes last.
enum Id { Mode, Amount, Label, Enabled, Axis, Counts, Points };

const OperatorDefinition& Definition() {
    static const OperatorDefinition definition("Sample", 7,
                                               {{"mode", 1, {L"Soft", L"Hard"}},
                                                {"amount", ParameterType::Float, 0.5f},
                                                {"label", ParameterType::String, static_cast<const wchar_t*>(nullptr)},
                                                {"enabled", ParameterType::Bool, true},
                                                {"axis", ParameterType::Vector3, Vector3f(0, 0, 1)},
                                                {"counts", ParameterType::IntArray},
                                                {"points", ParameterType::Vector3Array}});
    return definition;
}

// The using declaration lets the tests call ResizeParameterArray directly. The log keeps repeats
// and order, as one entry is added for each notification.
struct Sample : ParameterContainer {
    using ParameterContainer::ResizeParameterArray;

    Sample() : ParameterContainer(Definition()) {}
    void OnParameterChanged(int id) override { changes.push_back(id); }
    std::vector<int> changes;
};

TEST(ParameterDefinition, ParsesChoicesByEntryAndNumbersByPrefix) {
    int value = 0;
    EXPECT_TRUE(Definition().GetParameter(Mode).GetValue(L"Hard", value) && value == 1);
    // Choices match by exact case. A miss still writes to the output: it becomes 2, the number of
    // entries, which is no valid choice.
    EXPECT_TRUE(!Definition().GetParameter(Mode).GetValue(L"hard", value) && value == 2);

    const ParameterDefinition plain("count", ParameterType::Int);
    // A leading blank is skipped and reading stops at the first character that is no digit. No
    // digits at all gives false, but a number beyond the int range throws instead.
    EXPECT_TRUE(plain.GetValue(L" 12abc", value) && value == 12);
    EXPECT_FALSE(plain.GetValue(L"abc", value));
    EXPECT_THROW(plain.GetValue(L"3000000000", value), std::out_of_range);
}

TEST(ParameterDefinition, ParsesListsAtSingleSpaces) {
    const ParameterDefinition parameter;
    Vector3f vector;
    EXPECT_TRUE(parameter.GetValue(L"1 2.5 -3", vector) && vector == Vector3f(1, 2.5, -3));
    for (const wchar_t* text : {L"1 2", L"1 2 3 4", L"1 x 3"}) EXPECT_FALSE(parameter.GetValue(text, vector));

    std::vector<Vector3f> vectors;
    // Only full groups of three count: the 4 and the 5 make no vector and are dropped without an
    // error.
    parameter.GetValue(L"1 2 3 4 5 ", vectors);
    EXPECT_THAT(vectors, ElementsAre(Vector3f(1, 2, 3)));

    // The vector starts with a 9 so that an empty text is seen to clear it.
    std::vector<float> numbers{9};
    EXPECT_TRUE(parameter.GetValue(L"", numbers) && numbers.empty());
    // Two blanks enclose an empty piece, which is no number, and a list of floats answers that
    // with an exception.
    EXPECT_THROW(parameter.GetValue(L"1  2", numbers), std::invalid_argument);
}

TEST(ParameterContainer, NotifiesOfScalarsOnlyWhenTheyChange) {
    Sample sample;
    for (const Id id : {Mode, Amount, Label, Enabled}) sample.SetDefaultValue(id);
    EXPECT_THAT(sample.changes, IsEmpty());

    // The first empty text counts as a change from the null default; the second equals it and
    // stays silent.
    sample.SetParameterValue(Label, L"");
    sample.SetParameterValue(Label, L"");
    // NaN is not equal to itself, so writing it twice notifies twice.
    sample.SetParameterValue(Amount, NAN);
    sample.SetParameterValue(Amount, NAN);
    // Vectors and arrays notify even when they are given the value they already hold.
    sample.SetParameterValue(Axis, sample.Get<Vector3f>(Axis));
    sample.SetParameterValue(Counts, sample.GetArray<int>(Counts));
    EXPECT_THAT(sample.changes, ElementsAre(Label, Amount, Amount, Axis, Counts));
    EXPECT_THROW(sample.SetDefaultValue(Counts), std::logic_error);
}

TEST(ParameterContainer, CopiesByNameBetweenDefinitions) {
    // The positions differ from those of the sample: here "counts" is 1 and "amount" is 2, so
    // matching by id would mix them up.
    const ParameterContainerDefinition other(
        "Other", {{"label", L"left"}, {"counts", ParameterType::IntArray}, {"amount", ParameterType::Float, 2.0f}});
    ParameterContainer source(other);
    source.SetParameterValue(1, std::vector{4, 5});

    Sample target;
    // The excluded ids are those of the definition passed to the call. Amount is 1 there, while 1
    // in the source is "counts", which is still copied.
    const ParameterContainer::IdSet excluded{Amount};
    ParameterContainer::CopyParameters(source, target, Definition(), nullptr, &excluded);
    EXPECT_EQ(target.GetText(Label), L"left");
    EXPECT_THAT(target.GetArray<int>(Counts), ElementsAre(4, 5));
    EXPECT_THAT(target.changes, ElementsAre(Label, Counts));
}

TEST(ParameterContainer, LoadsSavedArraysAndRefusesIdsAndCountsThatDoNotFit) {
    const auto load = [](Sample& sample, auto write) {
        Testing::MemoryStream bytes;
        write(*ChunkOutputStreamStl::Create(bytes));
        bytes.SetPosition(0);
        return sample.Load(Definition(), *ChunkInputStreamStl::Create(bytes, 0));
    };
    Sample saved, loaded;
    saved.SetParameterValue(Points, std::vector{Vector3f(1, 2, 3)});
    const ParameterContainer::IdSet arrays{Counts, Points};
    EXPECT_TRUE(load(loaded, [&](auto& stream) { EXPECT_TRUE(saved.Save(Definition(), stream, &arrays)); }));

    // In turn: an id that no parameter has, a parameter that is no array, a negative count, and a
    // count of 1073741824 vectors with no data behind it.
    const std::pair<ChunkId, int> damaged[] = {{99, 0}, {Amount, 0}, {Points, -1}, {Points, 1 << 30}};
    for (const auto& chunk : damaged)
        EXPECT_FALSE(load(loaded, [&](auto& stream) { stream.BeginChunk(chunk.first)->Write(&chunk.second, 4); }));
    // The four refused loads left the array from the good one in place.
    EXPECT_THAT(loaded.GetArray<Vector3f>(Points), ElementsAre(Vector3f(1, 2, 3)));
}

TEST(ParameterContainer, SaveReportsEveryFailedWrite) {
    constexpr int WriteCount = 5;  // The id, a provisional size, the count, the elements and the size.
    Sample sample;
    sample.SetParameterValue(Counts, std::vector{4, 5});
    const ParameterContainer::IdSet chosen{Counts};
    // With 0 to 4 writes allowed one of the five fails and Save has to say so; only with 5 does it
    // return true.
    for (int allowed = 0; allowed <= WriteCount; ++allowed) {
        Testing::MemoryStream memory;
        memory.writesUntilFailure = allowed;
        EXPECT_EQ(sample.Save(Definition(), *memory.Writer(), &chosen), allowed == WriteCount) << allowed;
    }
}

TEST(ParameterContainer, ResizingAndAssigningDoNotNotify) {
    Sample source, target;
    source.SetParameterValue(Counts, std::vector{4, 5});
    // The cast picks the assignment of the base class. Assigning as Sample would copy the source's
    // `changes` too, and the log would no longer be empty.
    static_cast<ParameterContainer&>(target) = source;
    target.ResizeParameterArray(Counts, 3);
    EXPECT_THAT(target.GetArray<int>(Counts), ElementsAre(4, 5, 0));
    EXPECT_THAT(target.changes, IsEmpty());
    EXPECT_THROW(target.ResizeParameterArray(Amount, 3), std::logic_error);
}

TEST(OperatorDefinitionLibrary, FindsDefinitionsAndTheGroomsFolder) {
    OperatorDefinitionLibraryBase library(L".groom", "Groom", L"Product", L"Grooms", "SAMPLE_GROOMS_DIR");
    library.AddDefinition(library.GetSphereOperatorDefinition());
    // The name is new, but the type is already taken by the sphere, and one type can have one
    // definition.
    EXPECT_THROW(library.AddDefinition({"Ball", StandardOperatorType::Sphere}), std::logic_error);
    EXPECT_EQ(library.GetDefinition("Sphere"), library.GetDefinition(StandardOperatorType::Sphere));
    EXPECT_EQ(library.GetDefinition("sphere"), nullptr);

    // The variable replaces the default path alone; the current path keeps the built-in folder. It
    // is removed at the end because the environment is shared by the whole process.
    setenv("SAMPLE_GROOMS_DIR", "/grooms", 1);
    EXPECT_EQ(library.GetDefaultGroomsPath(), L"/grooms");
    EXPECT_EQ(library.GetCurrentGroomsPath(), L"/usr/local/share/Quorvel/Product/Grooms");
    unsetenv("SAMPLE_GROOMS_DIR");
}

}  // namespace
}  // namespace Quorvel::Core
