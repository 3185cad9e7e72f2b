/*
 * Exercises how a groom template turns operators into text and XML and back again. A library with
 * a Comb operator offers parameters of many types and units; texts are applied to a container with
 * SetParameterValues, read out again with GetParameterValues, and compared. Lengths are multiplied
 * by a scale on applying and by its inverse on recording, so many tests check that the round trip
 * is exact. The rest load and save whole grooms, and keep apart three ways of reporting: the load
 * error of a file, a failed check, and an entry in the log.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>

#include "Core/NumberText.h"
#include "Core/OperatorDefinitionLibraryBase.h"
#include "Core/ParameterContainer.h"
#include "Core/Template.h"
#include "NativeTools/StringTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/ThreadLimit.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;
using Values = decltype(OperatorTemplate::parameterValues);
using testing::ElementsAre;
using testing::HasSubstr;

constexpr OperatorTypeId CombType = 7;
// The enumerators are positions in the Comb's parameter list below and must keep its order.
// `Retired` is the empty entry there: it holds place 10, so that "frequency" stays 11 and the ids
// after it do not move.
enum CombParameter {
    Length,
    Points,
    Mode,
    Offset,
    Enabled,
    Group,
    Ids,
    Widths,
    Sinks,
    Angle,
    Retired,
    Frequency,
    Stretch,
    Reach,
    Relative,
    Spread
};

class Library : public OperatorDefinitionLibraryBase {
public:
    Library() : OperatorDefinitionLibraryBase(L".plgroom", "Groom", L"Plumara", L"Grooms", "PLUMARA_GROOMS_DIR") {
        AddDefinition(GetPolygonMeshOperatorDefinition());
        AddDefinition(GetPolylineMeshOperatorDefinition());
        AddDefinition(GetCurvesOperatorDefinition());
        AddDefinition(GetSphereOperatorDefinition());
        // The unit decides how a value scales. "reach" is a length only while "relative" is false,
        // and "spread" only while "mode" is 1, which is Hard; otherwise both are plain numbers
        // that the scale leaves alone.
        AddDefinition({"Comb",
                       CombType,
                       {{"length", ParameterType::Float, 2.0f, ParameterUnits::Distance},
                        {"points", ParameterType::Int, 10, ParameterUnits::Count},
                        {"mode", 0, std::vector<std::wstring>{L"Soft", L"Hard"}},
                        {"offset", ParameterType::Vector3, Vector3f(0, 1, 0), ParameterUnits::Distance},
                        {"enabled", ParameterType::Bool, true},
                        {"group", std::wstring()},
                        {"ids", ParameterType::IntArray},
                        {"widths", ParameterType::FloatArray, {}, ParameterUnits::Distance},
                        {"sinks", ParameterType::Vector3Array},
                        {"angle", ParameterType::Float, 1.0f, ParameterUnits::Angle},
                        {},
                        {"frequency", ParameterType::Float, 4.0f, ParameterUnits::InverseDistance},
                        {"stretch", ParameterType::Float, 8.0f, ParameterUnits::InverseSquareDistance},
                        ParameterDefinition("reach", ParameterType::Float, 2.0f, ParameterUnits::Distance)
                            .MeasuredWhile("relative", false),
                        {"relative", ParameterType::Bool, false},
                        ParameterDefinition("spread", ParameterType::Float, 1.0f, ParameterUnits::Distance)
                            .MeasuredWhileOneOf("mode", {1})}});
    }
};

// A new fixture is made for each test, so `comb` starts at the defaults and `groom` empty every
// time. Members are built in the order they are declared: `comb` needs `library`, and `path` needs
// `folder`, to stand before it.
class GroomTemplate : public testing::Test {
protected:
    static OperatorTemplate MakeComb(Values values) {
        OperatorTemplate entry;
        entry.type = CombType;
        entry.parameterValues = std::move(values);
        return entry;
    }

    bool LoadStack(const std::wstring& stack) {
        // Starting from an empty groom keeps the operators of an earlier stack out of the next one
        // when a test loads many in a loop.
        groom = {};
        return groom.Load(L"<Groom><Stack>" + stack + L"</Stack></Groom>", library);
    }

    /// The base object after `groom` has been through a file.
    OperatorTemplate SaveAndLoadBase() {
        // Comparing the XML of both grooms covers everything that is written, while the caller
        // looks at the one operator returned. `at` throws if the loaded groom has none.
        EXPECT_TRUE(groom.Save(path, library));
        Template loaded;
        EXPECT_TRUE(loaded.Load(path, library));
        EXPECT_EQ(loaded.GetXML(library), groom.GetXML(library));
        return loaded.GetOperators().at(0);
    }

    const Library library;
    ParameterContainer comb{*library.GetDefinition(CombType)};
    Template groom;
    const Testing::TemporaryFolder folder;
    // The umlaut makes each save and load pass a file name that is not plain ASCII.
    const std::wstring path = folder.WideFile("Löwe.plgroom");
    // The first counts failed checks inside the library, the second keeps what it logs. A damaged
    // file should raise no check and log no error.
    Testing::AssertionCounter assertions;
    Testing::LogCapture log;
};

TEST(NumberText, WritesScalarsFixedAndListsToSixDigits) {
    // Scalars have six decimals at most, with trailing zeroes cut: 1e-7 rounds to 0.000000 and so
    // becomes 0, while 1234567 keeps all its digits.
    const std::pair<float, std::wstring> cases[] = {
        {1.5f, L"1.5"}, {100, L"100"}, {-0.25f, L"-0.25"}, {1e-7f, L"0"}, {1234567, L"1234567"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(OperatorTemplate::GetStringWithoutTrailingZeroes(value), text);
    // Lists use six significant digits instead, so 1234567 turns into 1.23457e+06. This is the
    // plain joining of numbers; what a template records of a container keeps more digits.
    EXPECT_EQ(Concatenate(std::vector{0.1f, 1234567.0f, 0.00001f, 2.0f}, L' '), L"0.1 1.23457e+06 1e-05 2");
    EXPECT_EQ(Concatenate(std::vector{1, -2, 1234567}, NoSeparator), L"1-21234567");
}

TEST_F(GroomTemplate, AppliesAndRecordsEveryKindOfValue) {
    OperatorTemplate recorded = MakeComb({});
    // A container at its defaults records nothing, as only values that differ from the default are
    // written.
    ASSERT_TRUE(recorded.GetParameterValues(comb, library, 1));
    EXPECT_EQ(recorded.parameterValues, Values());

    // Recording goes through the parameters in the order of their ids, so this list has to keep
    // that order to compare equal. Each value also differs from its default, or it would be
    // missing from the recorded list.
    const Values values{{"length", L"0.5"},      {"points", L"7"},         {"mode", L"Hard"},
                        {"offset", L"1 2.5 -3"}, {"enabled", L"false"},    {"group", L"1:3"},
                        {"ids", L"4 5"},         {"widths", L"0.5 1e-05"}, {"sinks", L"1 2 3 4 5 6"}};
    ASSERT_TRUE(MakeComb(values).SetParameterValues(comb, library, 1, 1));
    EXPECT_EQ(comb.Get<int>(Mode), 1);
    EXPECT_THAT(comb.GetArray<Vector3f>(Sinks), ElementsAre(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    ASSERT_TRUE(recorded.GetParameterValues(comb, library, 1));
    EXPECT_EQ(recorded.parameterValues, values);
    EXPECT_EQ(assertions.Count(), 0);
}

// What a template records of a container must set the same values again, however many digits they take.
TEST_F(GroomTemplate, RecordsListsExactly) {
    const std::vector<float> widths = {0.1f, 1.0f / 3, 1234567.0f, 1e-7f, -2.5e-20f};
    const std::vector<Vector3f> sinks = {{0.1234567f, 1.0f / 7, 98765.43f}};
    comb.SetParameterValue(Widths, Span<const float>(widths));
    comb.SetParameterValue(Sinks, Span<const Vector3f>(sinks));
    OperatorTemplate recorded = MakeComb({});
    ASSERT_TRUE(recorded.GetParameterValues(comb, library, 1));
    // Six digits would turn 1/3 into 0.333333, which is another float; the eight digits of
    // 0.33333334 bring the same one back.
    EXPECT_THAT(recorded.parameterValues,
                testing::Contains(testing::Pair("widths", L"0.1 0.33333334 1234567 1e-07 -2.5e-20")));

    // A scalar keeps its short text where that brings it back.
    comb.SetParameterValue(Length, 123456.79f);
    const Vector3f offset(1e-7f, 0.25f, 1.0f / 3);
    comb.SetParameterValue(Offset, offset);
    recorded = MakeComb({});
    ASSERT_TRUE(recorded.GetParameterValues(comb, library, 1));
    // The float nearest to 123456.79 is 123456.7890625, and six decimals of it are enough to read
    // back the same number.
    EXPECT_THAT(recorded.parameterValues, testing::Contains(testing::Pair("length", L"123456.789062")));
    // Here the short form fails: six decimals would write 1e-7 as 0 and cut 1/3 to 0.333333. The
    // vector is therefore written with the digits that each component needs.
    EXPECT_THAT(recorded.parameterValues, testing::Contains(testing::Pair("offset", L"1e-07 0.25 0.33333334")));

    // A new container takes the recorded values, so that equality cannot come from what `comb`
    // already held.
    ParameterContainer applied{*library.GetDefinition(CombType)};
    ASSERT_TRUE(recorded.SetParameterValues(applied, library, 1, 1));
    EXPECT_EQ(applied.Get<float>(Length), 123456.79f);
    EXPECT_EQ(applied.Get<Vector3f>(Offset), offset);
    EXPECT_EQ(applied.GetArray<float>(Widths), widths);
    EXPECT_EQ(applied.GetArray<Vector3f>(Sinks), sinks);
}

TEST_F(GroomTemplate, ScalesDistancesAndCountsWithTheirDefaults) {
    // "name" is no parameter of the Comb and is passed over without an error. Of two entries for
    // one parameter the later counts, so the length is 3 and not 9.
    const OperatorTemplate entry =
        MakeComb({{"name", L"ignored"}, {"length", L"9"}, {"length", L"3"}, {"points", L"7"}});
    // At scales of 1 a parameter that the entry does not name keeps what the container has, so the
    // angle stays 5.
    comb.SetParameterValue(Angle, 5.0f);
    ASSERT_TRUE(entry.SetParameterValues(comb, library, 1, 1));
    EXPECT_EQ(comb.Get<float>(Angle), 5);

    // At other scales the unnamed parameters are set from their defaults: the offset (0, 1, 0)
    // becomes (0, 10, 0), and the angle, which no length scales, goes back to 1. The points are 7
    // * 0.5 = 3.5, cut to 3.
    ASSERT_TRUE(entry.SetParameterValues(comb, library, 10, 0.5f));
    EXPECT_EQ(comb.Get<float>(Length), 30);
    EXPECT_EQ(comb.Get<int>(Points), 3);
    EXPECT_EQ(comb.Get<Vector3f>(Offset), Vector3f(0, 10, 0));
    EXPECT_EQ(comb.Get<float>(Angle), 1);

    // A scale that is no power of two rounds, but what is recorded reads back as it was: the stretch is its scaled
    // default again, and needs no text.
    OperatorTemplate recorded = MakeComb({});
    // The length 30 is recorded as 30 * 0.1 = 3. The points are recorded as the 3 that the
    // container holds, since the scale of lengths does not touch a count.
    ASSERT_TRUE(recorded.GetParameterValues(comb, library, 0.1f));
    EXPECT_EQ(recorded.parameterValues, (Values{{"length", L"3"}, {"points", L"3"}}));

    // 7 * 1e30 is far beyond an int, and the result is held at the largest int, as a plain
    // conversion would be undefined.
    ASSERT_TRUE(entry.SetParameterValues(comb, library, 1, 1e30f));
    EXPECT_EQ(comb.Get<int>(Points), std::numeric_limits<int>::max());
}

// A length scales with the groom, a frequency by the inverse, and a length that can be a share of another only while
// it is a length: while a flag or a choice says so, as the template sets it, or else as the container has it.
TEST_F(GroomTemplate, ScalesEverythingMeasuredInLengthsAsTheirUnitsSay) {
    // A null text means that the template does not set the flag or the choice. At the scale 4 used
    // below, a reach of 3 becomes 12 as a length and stays 3 as a share; a spread of 5 becomes 20
    // or stays 5. The last two rows set the container against the template, and the template wins.
    const struct {
        const wchar_t* relative;
        bool containerRelative;
        float reach;
        const wchar_t* mode;
        int containerMode;
        float spread;
    } cases[] = {{nullptr, false, 12, nullptr, 0, 5},
                 {nullptr, true, 3, nullptr, 1, 20},
                 {L"true", false, 3, L"Hard", 0, 20},
                 {L"false", true, 12, L"Soft", 1, 5}};
    for (const auto& [relative, containerRelative, reach, mode, containerMode, spread] : cases) {
        SCOPED_TRACE(testing::Message() << (relative ? "relative " : "no flag, ") << containerRelative);
        ParameterContainer scaled{*library.GetDefinition(CombType)};
        scaled.SetParameterValue(Relative, containerRelative);
        scaled.SetParameterValue(Mode, containerMode);
        Values values{{"frequency", L"2"}, {"widths", L"0.5 2"}, {"reach", L"3"}, {"spread", L"5"}};
        // The flag and the choice go in after the lengths that depend on them, so scaling cannot
        // rely on having met them earlier in the list.
        if (relative) values.emplace_back("relative", relative);
        if (mode) values.emplace_back("mode", mode);
        ASSERT_TRUE(MakeComb(values).SetParameterValues(scaled, library, 4, 1));
        // A frequency is divided by the scale, 2 / 4 = 0.5, and an inverse square by its square, 8
        // / 16 = 0.5.
        EXPECT_EQ(scaled.Get<float>(Frequency), 0.5f);
        EXPECT_EQ(scaled.Get<float>(Stretch), 0.5f) << "a default, scaled";
        EXPECT_THAT(scaled.GetArray<float>(Widths), ElementsAre(2, 8));
        EXPECT_EQ(scaled.Get<float>(Reach), reach);
        EXPECT_EQ(scaled.Get<float>(Spread), spread);

        // Recorded at the inverse scale, the values come back as they were written.
        OperatorTemplate recorded = MakeComb({});
        ASSERT_TRUE(recorded.GetParameterValues(scaled, library, 0.25f));
        // The list is built in the order of the ids. The mode and the flag appear only where they
        // differ from their defaults, Soft and false, whether the template or the container set
        // them.
        Values expected;
        if (scaled.Get<int>(Mode) == 1) expected.emplace_back("mode", L"Hard");
        expected.insert(expected.end(), {{"widths", L"0.5 2"}, {"frequency", L"2"}, {"reach", L"3"}});
        if (scaled.Get<bool>(Relative)) expected.emplace_back("relative", L"true");
        expected.emplace_back("spread", L"5");
        EXPECT_EQ(recorded.parameterValues, expected);
    }
}

// The reader multiplies by its own factor, which is the saver's scale inverted and rounded: each length is written as
// the shortest text that this turns back into the value, to the last bit.
TEST_F(GroomTemplate, RecordsScaledValuesAsTheTextsThatReadBackExactly) {
    // The scale is kept as a double, and only its inverse is rounded to the reader's float. In the
    // first row 0.1 is written at three times its size as 0.3, which times the rounded third gives
    // back the float 0.1.
    const struct {
        double scale;
        float value;
        const wchar_t* length;
    } cases[] = {{3, 0.1f, L"0.3"},       {3, 1.0f / 3, L"1"},  {1.5, 0.1f, L"0.15"},
                 {1.5, 1.0f / 3, L"0.5"}, {0.7, 0.1f, L"0.07"}, {0.7, 1.0f / 3, L"0.23333333"},
                 {3, 20, L"60"}};
    // Every number of the container, bit for bit.
    const auto bitsOf = [](const ParameterContainer& container) {
        // Comparing the bits shows a difference in the last place, and tells -0 from 0, which
        // compare equal as floats.
        std::vector<std::uint32_t> bits;
        const auto add = [&](float number) { bits.push_back(std::bit_cast<std::uint32_t>(number)); };
        for (const int id : {Length, Frequency, Stretch, Reach, Spread}) add(container.Get<float>(id));
        for (int axis = 0; axis < 3; ++axis) add(container.Get<Vector3f>(Offset)[axis]);
        for (const float width : container.GetArray<float>(Widths)) add(width);
        return bits;
    };
    for (const auto& [scale, value, length] : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", value " << value);
        // As a host reads a groom back on an object of that scale.
        const auto readScale = static_cast<float>(1 / scale);
        ParameterContainer made{*library.GetDefinition(CombType)};
        // Applying an empty entry first fills `made` with the defaults scaled by the reader's
        // factor. Parameters that are not set below then hold just what a reader gets for them
        // when the template leaves them out.
        ASSERT_TRUE(MakeComb({}).SetParameterValues(made, library, readScale, 1));
        made.SetParameterValue(Length, value);
        made.SetParameterValue(Frequency, value);
        made.SetParameterValue(Stretch, value);
        made.SetParameterValue(Offset, Vector3f(value, -value, 7 * value));
        // Multiples, a negative component and a very small number make sure that exactness does
        // not hang on one value that happens to round well.
        const std::vector<float> widths = {value, 3 * value, 1e-7f * value};
        made.SetParameterValue(Widths, Span<const float>(widths));

        OperatorTemplate recorded = MakeComb({});
        // The factor that the reader will use is passed beside the scale, since a text reads back
        // exactly only for the factor it was chosen for, and that one has been rounded.
        ASSERT_TRUE(recorded.GetParameterValues(made, library, static_cast<float>(scale), readScale));
        EXPECT_THAT(recorded.parameterValues, testing::Contains(testing::Pair("length", length)));
        ParameterContainer applied{*library.GetDefinition(CombType)};
        ASSERT_TRUE(recorded.SetParameterValues(applied, library, readScale, 1));
        EXPECT_EQ(bitsOf(applied), bitsOf(made));
    }
}

// A long list of lengths is written number by number as a short one is, on one thread as on eight, and reads back to
// the last bit; the parameters given scales of their own are written at those, the others at the template's.
TEST_F(GroomTemplate, RecordsLongListsAndParametersAtScalesOfTheirOwn) {
    ParameterContainer made{*library.GetDefinition(CombType)};
    const float readScale = 1 / 0.7f;
    ASSERT_TRUE(MakeComb({}).SetParameterValues(made, library, readScale, 1));
    std::vector<float> widths;
    // The square is at most 10006 * 10006 = 100120036 and fits an int. The remainder scatters the
    // values below 10, so neighbours rarely resemble each other and a number in the wrong place
    // shows.
    for (int i = 0; i < 10007; ++i) widths.push_back(0.001f * static_cast<float>(i * i % 9973) + 1e-6f * i);
    // Zeroes of either sign, the smallest numbers, that at the edge of the normal ones, and the largest, across the
    // pieces that the list is sought in.
    const float specials[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1.17549435e-38f, 3e-39f, 3.4028235e38f, -1e38f, 1e30f};
    // The nine numbers take the places 4090 to 4098, on both sides of 4096. The largest float is
    // written at 0.7 of its size, about 2.38e38, and so its text is still in range.
    for (std::size_t i = 0; i < std::size(specials); ++i) widths[4090 + i] = specials[i];
    made.SetParameterValue(Widths, Span<const float>(widths));
    made.SetParameterValue(Length, 1.0f / 3);
    // `made` is captured by reference, so each call records the widths that were set last; the
    // code below swaps the list between calls.
    const auto record = [&](const ParameterScales& others) {
        OperatorTemplate recorded = MakeComb({});
        EXPECT_TRUE(recorded.GetParameterValues(made, library, 0.7f, readScale, others));
        return recorded.parameterValues;
    };
    // The thread count must not change the text, neither the digits nor the order of the numbers.
    const Values whole = Testing::WithThreads(8, [&] { return record({}); });
    EXPECT_EQ(Testing::WithThreads(1, [&] { return record({}); }), whole);
    // A parameter that was not recorded gives an empty text here.
    const auto text = [](const Values& values, const std::string& name) {
        const auto found = std::ranges::find(values, name, &Values::value_type::first);
        return found != values.end() ? found->second : std::wstring();
    };
    // Each of the list's numbers is the text that the one number alone would have.
    const std::vector<float> some = {widths[0], widths[5000], widths[10006]};
    made.SetParameterValue(Widths, Span<const float>(some));
    const std::wstring alone = text(record({}), "widths");
    const std::wstring list = text(whole, "widths");
    std::vector<std::wstring> pieces;
    // Pieces are cut at every blank and empty ones are kept, so a doubled or trailing blank would
    // make the count differ from that of the widths. On the last piece `end` is npos; the step
    // then wraps `start` to 0, but the condition ends the loop before it is used.
    for (std::wstring::size_type start = 0, end = 0; end != std::wstring::npos; start = end + 1) {
        end = list.find(L' ', start);
        pieces.push_back(list.substr(start, end == std::wstring::npos ? end : end - start));
    }
    ASSERT_EQ(pieces.size(), widths.size());
    EXPECT_EQ(alone, pieces[0] + L' ' + pieces[5000] + L' ' + pieces[10006]);
    made.SetParameterValue(Widths, Span<const float>(widths));
    ParameterContainer applied{*library.GetDefinition(CombType)};
    OperatorTemplate read = MakeComb(whole);
    ASSERT_TRUE(read.SetParameterValues(applied, library, readScale, 1));
    const auto bits = [](const std::vector<float>& numbers) {
        std::vector<std::uint32_t> all;
        for (const float number : numbers) all.push_back(std::bit_cast<std::uint32_t>(number));
        return all;
    };
    // Compared as bits because -0 and 0, both in the list, are equal as floats.
    EXPECT_EQ(bits(applied.GetArray<float>(Widths)), bits(widths));
    for (std::size_t i = 0; i < std::size(specials); ++i) {
        // Each special number alone in a list must give the text that it had inside the long one,
        // whatever its neighbours were.
        made.SetParameterValue(Widths, Span<const float>(&specials[i], 1));
        EXPECT_EQ(text(record({}), "widths"), pieces[4090 + i]) << specials[i];
    }
    // The loop left a list of one number behind, and the comparisons below need the long one
    // again.
    made.SetParameterValue(Widths, Span<const float>(widths));

    // The list at a scale of its own, that of a template at its own size; the length at the template's.
    const std::array<const char*, 1> own = {"widths"};
    const Values apart = record({own, 1, 1});
    OperatorTemplate unscaled = MakeComb({});
    ASSERT_TRUE(unscaled.GetParameterValues(made, library, 1, 1));
    EXPECT_EQ(text(apart, "widths"), text(unscaled.parameterValues, "widths"));
    EXPECT_EQ(text(apart, "length"), text(whole, "length"));
    // This guards the comparison above it: if the length had the same text at both scales, it
    // could not show which of them was used.
    EXPECT_NE(text(apart, "length"), text(unscaled.parameterValues, "length"));
}

TEST_F(GroomTemplate, ReportsValuesThatDoNotFit) {
    // A choice that cannot be read makes the result false but does not stop the rest: the mode
    // stays 0, and the points after it are still set to 7.
    EXPECT_FALSE(MakeComb({{"mode", L"hard"}, {"points", L"7"}}).SetParameterValues(comb, library, 1, 1));
    EXPECT_EQ(comb.Get<int>(Mode), 0);
    EXPECT_EQ(comb.Get<int>(Points), 7);
    EXPECT_TRUE(log.Contains("The value hard of the parameter mode cannot be read"));
    // A name that the operator does not have fails a check and ends the work, so the length listed
    // after it keeps its default of 2.
    EXPECT_FALSE(MakeComb({{"curl", L"1"}, {"length", L"5"}}).SetParameterValues(comb, library, 1, 1));
    EXPECT_EQ(assertions.LastMessage(), "curl parameter is not supported");
    EXPECT_EQ(comb.Get<float>(Length), 2);
    // An unreadable number in a list is neither logged nor returned as false here: the exception
    // reaches the caller.
    EXPECT_THROW(MakeComb({{"ids", L"1 x"}}).SetParameterValues(comb, library, 1, 1), std::invalid_argument);
    EXPECT_FALSE(OperatorTemplate().SetParameterValues(comb, library, 1, 1));

    // 2 is one past the last choice, so there is no text to record for it, and recording fails.
    comb.SetParameterValue(Mode, 2);
    EXPECT_FALSE(MakeComb({}).GetParameterValues(comb, library, 1));
    EXPECT_EQ(assertions.LastMessage(), "Parameter mode, value 2, size 2");
    // An entry of the Comb can be asked to record from a container of another operator. That still
    // succeeds, and the log names the length as not exported.
    EXPECT_TRUE(
        MakeComb({}).GetParameterValues(ParameterContainer(Library::GetSphereOperatorDefinition()), library, 1));
    EXPECT_TRUE(log.Contains("Parameter length is not exported for grooms"));
}

// A flag is true only as "true" or "1". Any other text is applied as false, and all but XML's spellings of false are
// named in the log.
TEST_F(GroomTemplate, ReadsFlagsAsXmlSpellsThemAndAnyOtherTextAsFalse) {
    // Each row holds the text, the flag it sets and whether a warning follows. Case and blanks
    // count: "TRUE" and " true" are not the accepted spelling.
    const std::tuple<std::wstring, bool, bool> cases[] = {
        {L"true", true, false}, {L"1", true, false},   {L"false", false, false}, {L"0", false, false},
        {L"TRUE", false, true}, {L"yes", false, true}, {L"", false, true},       {L" true", false, true},
    };
    for (const auto& [text, flag, isWarned] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Starting from both values shows that the flag is really written. From false alone, a
        // text that was skipped would look the same as one applied as false.
        for (const bool before : {false, true}) {
            log.Clear();
            comb.SetParameterValue(Enabled, before);
            // Even an odd text returns true, as the flag does get a value; the warning in the log
            // is the only sign of it.
            EXPECT_TRUE(MakeComb({{"enabled", text}}).SetParameterValues(comb, library, 1, 1));
            EXPECT_EQ(comb.Get<bool>(Enabled), flag);
            // The text is quoted, so that an empty one or one with a space shows as it is.
            const std::string warning =
                "The value \"" + ToMultiByteChar(text) +
                "\" of the flag enabled is neither \"true\" nor \"false\", and is taken for false";
            EXPECT_EQ(log.Contains(warning), isWarned);
        }
    }
}

TEST_F(GroomTemplate, WritesTheFileFormat) {
    // The flag is given as 1 and comes out as "true" in the file below, so flags are written in
    // one spelling whatever was read.
    ASSERT_TRUE(LoadStack(L"<Sphere optional='1' radius='5'/>"));
    groom.SetName(L"Mähne");
    groom.SetTitle(L"獅子 & <🦁>");
    groom.SetThumbnail("iVBORw0K");
    // The ids have 20 characters and are written as a child element; the group has 19 and stays an
    // attribute, though it takes 38 bytes in UTF-8. Of the two modes only the later is written.
    groom.AddOperator() = MakeComb({{"ids", L"1 2 3 4 5 6 7 8 9 10"},
                                    {"mode", L"overruled by the later one"},
                                    {"mode", L"Hard"},
                                    {"group", std::wstring(19, L'é')}});
    ASSERT_TRUE(groom.Save(path, library));
    // The file is compared byte for byte, including tabs, the escaped & and < and > in the title,
    // and the newline at the end.
    EXPECT_EQ(Testing::ReadFile(folder.File("Löwe.plgroom")), R"(<?xml version="1.0"?>
<Groom name="Mähne" title="獅子 &amp; &lt;🦁>">
	<Thumbnail>iVBORw0K</Thumbnail>
	<Stack>
		<Sphere optional="true" radius="5" />
		<Comb mode="Hard" group="ééééééééééééééééééé">
			<ids>1 2 3 4 5 6 7 8 9 10</ids>
		</Comb>
	</Stack>
</Groom>
)");

    Template loaded;
    ASSERT_TRUE(loaded.Load(path, library));
    EXPECT_STREQ(loaded.GetName(), L"Mähne");
    EXPECT_STREQ(loaded.GetTitle(), L"獅子 & <🦁>");
    // Attributes come first in the loaded list and child elements after them, so the ids stand
    // last although they were set first.
    EXPECT_EQ(loaded.GetOperators().at(1).parameterValues,
              (Values{{"mode", L"Hard"}, {"group", std::wstring(19, L'é')}, {"ids", L"1 2 3 4 5 6 7 8 9 10"}}));
    // The thumbnail is read from the file by the name of its root element and needs no library.
    // Another root name gives an empty text.
    EXPECT_EQ(Template::LoadThumbnailPngBase64(path, "Groom"), "iVBORw0K");
    EXPECT_EQ(Template::LoadThumbnailPngBase64(path, "Other"), "");
}

TEST_F(GroomTemplate, KeepsAPolygonMesh) {
    ASSERT_TRUE(LoadStack(
        L"<PolygonMesh name='Köpfchen' referenced='true'><Vertices>0 0 0 1 0 0 1 1 0 0 1 0 2 0.1234567 0</Vertices>"
        L"<VertexCounts>4 3</VertexCounts><VertexConnects>0 1 2 3 1 4 2</VertexConnects></PolygonMesh>"));
    const OperatorTemplate base = SaveAndLoadBase();
    EXPECT_EQ(base.name, L"Köpfchen");
    EXPECT_TRUE(base.referenced && !base.optional);
    ASSERT_EQ(base.polygonMesh->GetFaceCount(), 2);
    // The faces take their corners from one list in turn: the first uses four, so the second
    // starts at the fifth and gets 1 4 2.
    EXPECT_THAT(base.polygonMesh->GetFaceVertexIndices(1), ElementsAre(1, 4, 2));
    // Saved with every digit that a float needs.
    EXPECT_EQ(base.polygonMesh->GetVertex(4), Vector3f(2, 0.1234567f, 0));

    // Points without any faces are accepted on loading, but the mesh comes back from the file with
    // no points.
    ASSERT_TRUE(LoadStack(L"<PolygonMesh><Vertices>0 0 0</Vertices></PolygonMesh>"));
    EXPECT_EQ(SaveAndLoadBase().polygonMesh->GetVertexCount(), 0);
}

TEST_F(GroomTemplate, KeepsPolylinesAndCurves) {
    ASSERT_TRUE(
        LoadStack(L"<PolylineMesh name='線'><Vertices>0 0 0 1 0 0 2 0 0 3 0 0 4 0 0</Vertices><Offsets>0 "
                  L"2</Offsets></PolylineMesh>"));
    OperatorTemplate base = SaveAndLoadBase();
    EXPECT_EQ(base.name, L"線");
    // An offset is the point where a polyline starts. The second starts at 2 and runs to the end
    // of the five points, which makes 3.
    EXPECT_EQ(base.polylineMesh->GetPointCount(1), 3);

    // A spline whose numbers are not knots of nine refuses the groom; one without numbers has no knots.
    EXPECT_FALSE(LoadStack(L"<Curves><Splines><Spline /><Spline>1 2 3 4 5 6 7 8 9 10</Spline></Splines></Curves>"));
    // The message counts splines from 1 and includes the empty one before it, so the faulty one is
    // spline 2.
    EXPECT_EQ(groom.GetLoadError(),
              "its spline 2 has 10 numbers, which are not knots of nine: an in, a position and an out vector");
    // An element of another name between the splines is passed over. The empty spline still
    // counts, or the indices of those after it would shift.
    ASSERT_TRUE(
        LoadStack(L"<Curves optional='1'><Splines><Spline /><Other/>"
                  L"<Spline>0 0 0 0 0 0 0 0 0 1 2 3 4 5 6 7 8 9</Spline></Splines></Curves>"));
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    base = SaveAndLoadBase();
    EXPECT_TRUE(base.optional);
    ASSERT_EQ(base.curves->GetSplineCount(), 2);
    EXPECT_EQ(base.curves->GetKnotCount(0), 0);
    ASSERT_EQ(base.curves->GetKnotCount(1), 2);
    Vector3f knot[3];
    // Nine numbers make a knot, so the second knot of this spline starts at its tenth number and
    // holds 1 to 9.
    base.curves->GetKnot(1, 1, knot[0], knot[1], knot[2]);
    EXPECT_THAT(knot, ElementsAre(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)));
}

TEST_F(GroomTemplate, RefusesMeshesWhoseListsDisagree) {
    const std::wstring vertices = L"<Vertices>0 0 0 1 0 0 1 1 0 0 1 0</Vertices>";
    // Four points, so the valid indices are 0 to 3.
    const std::pair<std::wstring, std::wstring> faces[] = {{L"4", L"0 1 2"},    {L"3", L""},
                                                           {L"4", L"0 1 2 4"},  {L"4", L"0 1 2 -1"},
                                                           {L"4 -1", L"0 1 2"}, {L"2147483647 2147483647 5", L"0 1 2"}};
    for (const auto& [counts, connects] : faces) {
        EXPECT_FALSE(LoadStack(L"<PolygonMesh>" + vertices + L"<VertexCounts>" + counts +
                               L"</VertexCounts><VertexConnects>" + connects + L"</VertexConnects></PolygonMesh>"));
        EXPECT_EQ(groom.GetLoadError(), "its polygon mesh has faces that name points it does not have");
    }
    // Points are numbers in threes, and the faces take every corner that is listed: a lenient reader would drop the
    // numbers left over.
    const std::pair<std::wstring, const char*> counts[] = {
        {L"<PolygonMesh><Vertices>0 0 0 1 0 0 1 1</Vertices><VertexCounts>3</VertexCounts>"
         L"<VertexConnects>0 1 2</VertexConnects></PolygonMesh>",
         "its Vertices of PolygonMesh hold 8 numbers, which are not points of three"},
        {L"<PolylineMesh><Vertices>0 0 0 1 0 0 1</Vertices><Offsets>0</Offsets></PolylineMesh>",
         "its Vertices of PolylineMesh hold 7 numbers, which are not points of three"},
        {L"<PolygonMesh>" + vertices +
             L"<VertexCounts>3</VertexCounts><VertexConnects>0 1 2 3</VertexConnects>"
             L"</PolygonMesh>",
         "its polygon mesh lists 4 corners, but its faces have 3"},
    };
    for (const auto& [stack, error] : counts) {
        EXPECT_FALSE(LoadStack(stack));
        EXPECT_EQ(groom.GetLoadError(), error);
    }
    // In turn: a start before the first point, one past the four points, and one that lies before
    // the offset ahead of it.
    for (const std::wstring offsets : {L"-1 2", L"0 5", L"0 3 2"}) {
        EXPECT_FALSE(LoadStack(L"<PolylineMesh>" + vertices + L"<Offsets>" + offsets + L"</Offsets></PolylineMesh>"));
        EXPECT_EQ(groom.GetLoadError(), "its polyline mesh has offsets that do not fit its points");
    }
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

// The numbers of a base object's geometry are read whole and strictly, each a finite float (or an int for counts):
// a lenient reader would take "5abc" for 5 and 1e308 for infinity, and grow strands that are not numbers.
TEST_F(GroomTemplate, RefusesGeometryNumbersThatAreNotWholeFiniteNumbers) {
    // 1e308 fits a double but not a float, and 9999999999 does not fit an int; both are "out of
    // range". Texts that are no plain decimal number, the empty piece beside a spare blank among
    // them, are "not a number". The message names the element and the base object it belongs to.
    const std::pair<std::wstring, const char*> cases[] = {
        {L"<Curves><Splines><Spline>0 0 0 1e308 0 0 0 0 0</Spline></Splines></Curves>",
         "the value \"1e308\" in Spline of Curves is out of range"},
        {L"<Curves><Splines><Spline>0 0 0 nan 0 0 0 0 0</Spline></Splines></Curves>",
         "the value \"nan\" in Spline of Curves is not a number"},
        {L"<Curves><Splines><Spline>0 0 0 inf 0 0 0 0 0</Spline></Splines></Curves>",
         "the value \"inf\" in Spline of Curves is not a number"},
        {L"<Curves><Splines><Spline>0 0 0 5abc 0 0 0 0 0</Spline></Splines></Curves>",
         "the value \"5abc\" in Spline of Curves is not a number"},
        {L"<Curves><Splines><Spline>0 0 0 0x10 0 0 0 0 0</Spline></Splines></Curves>",
         "the value \"0x10\" in Spline of Curves is not a number"},
        {L"<PolylineMesh><Vertices>0  0</Vertices><Offsets/></PolylineMesh>",
         "the value \"\" in Vertices of PolylineMesh is not a number"},
        {L"<PolygonMesh><Vertices>0 0 0 1 0 0 1 1 0</Vertices><VertexCounts>3.5</VertexCounts>"
         L"<VertexConnects>0 1 2</VertexConnects></PolygonMesh>",
         "the value \"3.5\" in VertexCounts of PolygonMesh is not a number"},
        {L"<PolygonMesh><Vertices>0 0 0 1 0 0 1 1 0</Vertices><VertexCounts>3</VertexCounts>"
         L"<VertexConnects>0 1 9999999999</VertexConnects></PolygonMesh>",
         "the value \"9999999999\" in VertexConnects of PolygonMesh is out of range"},
        // A blank at a list's end is as much no number as a doubled one, as it is in an operator's list.
        {L"<PolygonMesh><Vertices>0 0 0 1 0 0 1 1 0 </Vertices><VertexCounts>3</VertexCounts>"
         L"<VertexConnects>0 1 2</VertexConnects></PolygonMesh>",
         "the value \"\" in Vertices of PolygonMesh is not a number"},
        {L"<PolygonMesh><Vertices>0 0 0 1 0 0 1 1 0</Vertices><VertexCounts>3 </VertexCounts>"
         L"<VertexConnects>0 1 2</VertexConnects></PolygonMesh>",
         "the value \"\" in VertexCounts of PolygonMesh is not a number"},
        {L"<Curves><Splines><Spline>0 0 0 1 0 0 0 0 0 </Spline></Splines></Curves>",
         "the value \"\" in Spline of Curves is not a number"},
        {L"<PolylineMesh><Vertices>0 0 0 1 0 0</Vertices><Offsets>0 </Offsets></PolylineMesh>",
         "the value \"\" in Offsets of PolylineMesh is not a number"},
    };
    for (const auto& [stack, error] : cases) {
        EXPECT_FALSE(LoadStack(stack));
        EXPECT_EQ(groom.GetLoadError(), error);
    }
    EXPECT_EQ(assertions.Count(), 0);
}

// A base's flags are read as strictly as every other flag of a groom: a lenient reader takes "nan" for false and "yes"
// for true.
TEST_F(GroomTemplate, RefusesBaseFlagsThatAreNotFlags) {
    // An operator's flag takes odd text as false with a warning, but here the whole groom is
    // refused. Blanks, an empty text and hexadecimal numbers are no flags either, and a text of 50
    // characters is shortened in the message.
    const std::pair<std::wstring, const char*> cases[] = {
        {L"<Sphere optional='nan' radius='5'/>", "the value \"nan\" of optional of Sphere is neither true nor false"},
        {L"<Sphere referenced='yes'/>", "the value \"yes\" of referenced of Sphere is neither true nor false"},
        {L"<PolygonMesh referenced='5cm'/>",
         "the value \"5cm\" of referenced of PolygonMesh is neither true nor false"},
        {L"<PolylineMesh optional='0x10'/>",
         "the value \"0x10\" of optional of PolylineMesh is neither true nor false"},
        {L"<Curves optional=''/>", "the value \"\" of optional of Curves is neither true nor false"},
        {L"<Curves optional=' true'/>", "the value \" true\" of optional of Curves is neither true nor false"},
        {L"<Sphere optional='" + std::wstring(50, L'x') + L"'/>",
         "the value \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" of optional of Sphere is neither true nor false"},
    };
    for (const auto& [stack, error] : cases) {
        EXPECT_FALSE(LoadStack(stack));
        EXPECT_EQ(groom.GetLoadError(), error);
    }
    // The accepted spellings are true, false, 1 and 0. Each row gives the expected `optional`
    // first and `referenced` second, and the two differ in every row, so a mix-up would show.
    const std::tuple<std::wstring, bool, bool> flags[] = {
        {L"<Sphere optional='1' referenced='0'/>", true, false},
        {L"<Sphere optional='false' referenced='true'/>", false, true},
        {L"<PolygonMesh optional='0' referenced='1'/>", false, true},
    };
    for (const auto& [stack, optional, referenced] : flags) {
        ASSERT_TRUE(LoadStack(stack)) << groom.GetLoadError();
        EXPECT_EQ(groom.GetOperators().front().optional, optional);
        EXPECT_EQ(groom.GetOperators().front().referenced, referenced);
    }
    EXPECT_EQ(assertions.Count(), 0);
}

TEST_F(GroomTemplate, RefusesWhatIsNotAWholeGroom) {
    // Load takes either XML or a path. Nothing has been saved under `path` in this test, so it
    // names no file yet.
    const std::wstring cases[] = {L"", path, folder.WideFile("")};
    for (const std::wstring& text : cases) EXPECT_FALSE(groom.Load(text, library));
    // A file is outside input: what it lacks, names wrongly or spells as no XML is an error of the file, which says
    // why, and no failed check.
    const std::pair<std::wstring, const char*> faults[] = {
        {L"<Other><Stack/></Other>", "it has no Groom element"},
        {L"<Groom/>", "it has no Stack element"},
        {L"<Groom><Stack><Sphere/><Braid/></Stack></Groom>", "it has the operator Braid, which grooms do not know"},
        {L"<Groom><Stack><Sphere/><Comb", "it is not well-formed XML: Error parsing start element tag at byte 27"},
        {L"<Groom><Stack><Sphere radius='5'/></Stack>",
         "it is not well-formed XML: Start-end tags mismatch at byte 41"},
        {L"<Groom><Stack><Sphere radius='5' radius='6'/></Stack></Groom>",
         "it is not well-formed XML: the element Sphere has the attribute radius twice"},
    };
    for (const auto& [text, error] : faults) {
        EXPECT_FALSE(groom.Load(text, library));
        EXPECT_EQ(groom.GetLoadError(), error);
    }
    // A comment in the stack is no operator.
    EXPECT_TRUE(groom.Load(L"<Groom><Stack><!-- base --><Sphere/></Stack></Groom>", library));
    // None of the refused texts may count as a failed check, since the caller learns of them from
    // the result and the load error.
    EXPECT_EQ(assertions.Count(), 0);
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(GroomTemplate, AFailedSaveLeavesTheFileAsItWas) {
    ASSERT_TRUE(LoadStack(L"<Sphere/>"));
    ASSERT_TRUE(groom.Save(path, library));
    // Kept to compare with the file later: what Save writes is the same text as GetXML gives.
    const std::string saved = groom.GetXML(library);
    EXPECT_FALSE(groom.Save(L"", library));
    EXPECT_FALSE(groom.Save(folder.WideFile("missing/groom"), library));

    // The new name would show in the file if the failing save had written even its beginning.
    groom.SetName(L"Changed");
    // No definition in the library has the type 99, so this operator cannot be written and the
    // save has to fail as a whole.
    groom.AddOperator().type = 99;
    EXPECT_FALSE(groom.Save(path, library));
    EXPECT_EQ(Testing::ReadFile(folder.File("Löwe.plgroom")), saved);
    // Without that operator the same groom saves again, so the failure left neither the groom nor
    // the path unusable.
    groom.DeleteLastOperator();
    EXPECT_TRUE(groom.Save(path, library));
    EXPECT_THAT(Testing::ReadFile(folder.File("Löwe.plgroom")), HasSubstr("Changed"));
}

TEST_F(GroomTemplate, AppendsTheExtensionOnce) {
    EXPECT_EQ(Template::AppendFileExtension(L"a.plgroom", L".plgroom"), L"a.plgroom");
    // The ending is compared by exact case, so an extension in capitals does not count and another
    // is appended.
    EXPECT_EQ(Template::AppendFileExtension(L"a.PLGROOM", L".plgroom"), L"a.PLGROOM.plgroom");
}

}  // namespace
}  // namespace Quorvel::Core
