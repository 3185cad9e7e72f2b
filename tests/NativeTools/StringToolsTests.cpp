/*
 * Checks the text helpers, from trimming and line reading to UTF-8, numbers, Base64 and printf,
 * and the NumberSet expressions. Many cases pin down how odd input is treated, since the functions
 * differ: StringToInt reads a leading number and ignores the rest, while ReadWholeNumber demands
 * that the whole text be one. Tables pair each input with its outcome, and the input is printed on
 * failure.
 */
#include <gmock/gmock.h>

#include <cwchar>
#include <sstream>

#include "NativeTools/NumberSet.h"
#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(StringTools, TrimReplaceAndSplit) {
    EXPECT_EQ(Trim_(" -a b- ", " -"), "a b");
    EXPECT_EQ(Trim_(L"  ", L" "), L"");
    EXPECT_EQ(Trim_(" a", ""), " a");
    // The replacement contains the pattern, so inserted text must not be searched again: three
    // letters become six and the search ends.
    EXPECT_EQ(ReplaceAll_(L"aaa-", L"a", L"aa"), L"aaaaaa-");
    EXPECT_THROW(ReplaceAll_("a", "", "b"), std::invalid_argument);
    // Split appends to what the list already holds. Empty pieces at the start and in the middle
    // are kept, but the one after the last separator is not.
    std::vector<std::string> pieces{"kept"};
    EXPECT_THAT(Split(",a,, b,", ',', pieces), ElementsAre("kept", "", "a", "", " b"));
}

TEST(StringTools, PathPartsAreJoinedByOneSeparator) {
    EXPECT_EQ(PathCombine_(" a\n", "\tb "), "a/b");
    EXPECT_EQ(PathCombine_("a/", "b"), "a/b");
    EXPECT_EQ(PathCombine_("a/", "/b"), "a//b");
    EXPECT_EQ(PathCombine_(" ", "b"), "b");
    EXPECT_EQ(PathCombine(L"a", L"", L" ", L"d"), L"a/d");
}

TEST(StringTools, Lines) {
    std::stringstream stream;
    WriteAllLines(stream, {"a\r", ""});
    stream << "b";
    // A lone carriage return is kept as part of its line here, unlike in GetLine below, and the
    // unfinished last line gains an ending.
    EXPECT_EQ(ReadAllLines(stream), "a\r\r\n\r\nb\r\n");

    // A carriage return followed by a newline is one line end, while two carriage returns are two
    // and so enclose an empty line. An ending after the last line adds no further line.
    for (const char* text : {"a\r\nb\r\rc", "a\nb\n\nc\r", "a\rb\r\n\nc\r\n"}) {
        std::istringstream mixed(text);
        std::vector<std::string> lines;
        for (std::string line; GetLine(mixed, line);) lines.push_back(line);
        EXPECT_THAT(lines, ElementsAre("a", "b", "", "c"));
    }
}

TEST(StringTools, Utf8RoundTripsAndSurvivesBadInput) {
    EXPECT_EQ(ToUtf8(L"a\u00e9\u0800\U0001F600"), "a\xc3\xa9\xe0\xa0\x80\xf0\x9f\x98\x80");
    // The first and last code points of each encoded length, along with a lone surrogate, which
    // also has to survive the round trip.
    const std::wstring boundaries{0, 0x7f, 0x80, 0x7ff, 0x800, 0xd800, 0xffff, 0x10000, 0x10ffff};
    EXPECT_EQ(FromUtf8(ToUtf8(boundaries)), boundaries);
    // The stray bytes 80 and ff become the characters of the same value, whereas the sequence cut
    // off after e2 82 becomes a single replacement character.
    EXPECT_EQ(FromUtf8("\x80\xff\xe2\x82"), L"\x80\xff\xfffd");
    EXPECT_EQ(FromUtf8(ToUtf8(std::wstring{-1, 0x110000})), L"\xfffd\xfffd");
    EXPECT_EQ(ToAscii(L"a\u00e9\u20ac"), "a\xe9\xff");
}

TEST(StringTools, Numbers) {
    EXPECT_EQ(StringToInt(" -2147483648x"), INT32_MIN);
    // The view ends before the 3, so reading must stop at its length and not at a terminator.
    EXPECT_EQ(StringToInt(std::string_view("123", 2)), 12);
    EXPECT_EQ(StringToInt64("2147483648"), 2147483648);
    // The hexadecimal 1.8 is 1.5, and p1 doubles it to 3; the comma ends the number.
    EXPECT_EQ(StringToDouble(" 0x1.8p1,5"), 3);
    int value = 5;
    for (const char* text : {"", "x1", "2147483648"}) EXPECT_FALSE(StringToInt(text, value)) << text;
    EXPECT_EQ(value, 5);
    EXPECT_THAT([] { StringToInt("-"); }, ThrowsMessage<std::invalid_argument>(StrEq("invalid StringToInt argument")));
    EXPECT_THAT([] { StringToDouble("1e999"); },
                ThrowsMessage<std::out_of_range>(StrEq("StringToDouble argument out of range")));
    EXPECT_THROW(StringToInt64("9223372036854775808"), std::out_of_range);
}

// A number from outside is all of its text, decimal, and within its type; what a lenient reader makes of the rest
// is no number.
TEST(StringTools, WholeNumbers) {
    using enum WholeNumber;
    const std::pair<const char*, WholeNumber> reals[] = {
        {"5", Read},         {"-2.5e-3", Read},    {"+7", Read},           {".5", Read},          {"1E+3", Read},
        {"", NotANumber},    {" 5", NotANumber},   {"5 ", NotANumber},     {"5cm", NotANumber},   {"0x10", NotANumber},
        {"nan", NotANumber}, {"+inf", NotANumber}, {"1.#INF", NotANumber}, {"+-5", NotANumber},   {"--5", NotANumber},
        {"5e", NotANumber},  {"1,5", NotANumber},  {"1e39", OutOfRange},   {"-1e39", OutOfRange}, {"1e-46", OutOfRange},
    };
    for (const auto& [text, outcome] : reals) {
        // The start value shows whether a refused text has touched the result. A float makes 1e39
        // too large and 1e-46 too small, though a double would hold both.
        float value = -1;
        EXPECT_EQ(ReadWholeNumber(text, value), outcome) << text;
        if (outcome != Read) {
            EXPECT_EQ(value, -1) << text;
        }
    }
    double real = 0;
    EXPECT_EQ(ReadWholeNumber("1e308", real), Read);
    EXPECT_EQ(real, 1e308);
    EXPECT_EQ(ReadWholeNumber("1e309", real), OutOfRange);
    std::int64_t integer = 0;
    EXPECT_EQ(ReadWholeNumber("-9223372036854775808", integer), Read);
    EXPECT_EQ(integer, INT64_MIN);
    for (const char* text : {"30.5", "1e9", "7 "}) EXPECT_EQ(ReadWholeNumber(text, integer), NotANumber) << text;
    EXPECT_EQ(ReadWholeNumber("9223372036854775808", integer), OutOfRange);
}

TEST(StringTools, Base64) {
    // The last two bytes encode to + and /, the two symbols outside letters and digits. The counts
    // below cover no padding, one sign and two.
    const bstring data{'f', 'o', 'o', 0xfb, 0xff};
    bstring decoded;
    for (const auto& [count, text] : {std::pair{0, ""}, {1, "Zg=="}, {3, "Zm9v"}, {5, "Zm9v+/8="}}) {
        EXPECT_EQ(ToBase64(data.data(), count), text);
        FromBase64(text, decoded);
        EXPECT_EQ(decoded, data.substr(0, count));
    }
    FromBase64("Zm 9v\r\n+/8", decoded);
    EXPECT_EQ(decoded, data);
    unsigned char buffer[2];
    // The result is the full decoded length, 3, although the buffer holds only 2, so a caller can
    // tell that it was too small.
    EXPECT_EQ(FromBase64("Zm9v", buffer, 2), 3);
}

TEST(StringTools, PrintedBytes) {
    const bstring data{0, 1, 0xab, 3, 4, 0xff};
    // Groups of two bytes start afresh on each line of three, which leaves AB and FF as short
    // groups.
    EXPECT_EQ(PrintBytes(data.data(), 6, 2, '-', 3), "0001-AB\n0304-FF");
    EXPECT_EQ(PrintBytes(data.data(), 4, 2, ' '), "0001 AB03");
    EXPECT_EQ(ReadPrintedBytes("0001-ab\n0304-FF"), data);
    for (const char* text : {"001", "00 1 2", "000g"}) EXPECT_TRUE(ReadPrintedBytes(text).empty()) << text;
}

template <class Char, class Function>
auto Printf(Function* function, const Char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    // The text is kept in a variable so that va_end runs before the function returns.
    const auto text = Vprintf_(function, format, arguments);
    va_end(arguments);
    return text;
}

TEST(StringTools, PrintfGrowsUpToItsLimit) {
    // vswprintf reports a buffer that is too small without giving the size it needs, so a longer
    // text can only be found by trying larger ones.
    EXPECT_EQ(Printf(&std::vswprintf, L"%300d", 7), std::wstring(299, L' ') + L'7');
    EXPECT_EQ(Printf(&std::vsnprintf, "%20000d", 7).size(), 16383u);
}

TEST(NumberSet, ExpressionsSelectTheirMembers) {
    const struct {
        const char* text;
        bool isValid;
        // Character i stands for the value i - 3. An exclusion adds everything outside it, so
        // 1:4,^3 selects all twelve: 3 comes from the range. After a bad part, what was read
        // before it stays, as 2 does in 2,x,4.
        const char* members;  // For -3 to 8.
    } cases[] = {
        {"1:3,7", true, "....xxx...x."},   {"5-", true, "xxxxxxxxx..."},     {"5+,", true, "........xxxx"},
        {"0:6:2", true, "...x.x.x.x.."},   {"^0:6:2", true, "xxx.x.x.x.xx"}, {"1:4,^3", true, "xxxxxxxxxxxx"},
        {"-1", true, "xxxxxxxxxxxx"},      {"-2", true, ".x.........."},     {"-1:4:3", true, "..x..x......"},
        {" 2 : 4 ", true, ".....xxx...."}, {"1-3", true, "....x......."},    {"3:1", true, "............"},
        {"", true, "............"},        {"2,x,4", false, ".....x......"}, {"1:8:0", false, "............"},
        {",1", false, "............"},     {"^", false, "............"},     {"1:2:3:4", false, "............"}};
    NumberSet<int> set;
    for (const auto& test : cases) {
        EXPECT_EQ(set.SetExpression(test.text), test.isValid) << test.text;
        std::string members;
        for (int value = -3; value <= 8; ++value) members += set.IsInsideSet(value) ? 'x' : '.';
        EXPECT_EQ(members, test.members) << test.text;
    }
    // The span of 4294967295 is a multiple of 3, so the upper end is a member, but the distance
    // does not fit in an int.
    ASSERT_TRUE(set.SetExpression("-2147483648:2147483647:3"));
    EXPECT_TRUE(set.IsInsideSet(INT32_MAX));
}

}  // namespace
}  // namespace Quorvel
