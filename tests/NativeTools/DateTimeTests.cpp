/*
 * Fixes the local zone through TZ, so that the expected hours do not depend on the machine, and
 * checks how DateTime is built, converted, moved and parsed, mostly through Print. Local fields
 * are normalised while UTC ones stay as given. An empty value prints as nothing, which is also how
 * a failed Parse shows here.
 */
#include <gmock/gmock.h>

#include "NativeTools/DateTime.h"
#include "Support/Foundation/ScopedVariable.h"

namespace Quorvel {
namespace {

// POSIX counts offsets westward, hence -5:30 for a zone to the east.
class DateTimeTest : public testing::Test {
    // Five and a half hours east, with summer time from the end of March to the end of October.
    Testing::ScopedVariable zone_{"TZ", "STD-5:30DST,M3.5.0,M10.5.0"};
};

TEST_F(DateTimeTest, LocalPartsAreNormalisedAndKeepTheirHour) {
    EXPECT_EQ(DateTime(2021, 2, 31, 12).Print(), L"2021-03-03 12:00:00");
    EXPECT_EQ(DateTime(2021, 2, 31, 12, 0, 0, DateTime::Utc).Print(), L"2021-02-31 12:00:00");
    EXPECT_EQ(DateTime(2021, 7, 1, 23, 30).Print(), L"2021-07-01 23:30:00");
    EXPECT_THROW(DateTime(1899, 1, 1), std::invalid_argument);
    EXPECT_THROW(DateTime(2021, 1, 1, 24), std::invalid_argument);
    EXPECT_EQ(DateTime().Print(), L"");
    // Three 24-character dates of the C locale and two spaces would make 74 characters; the text
    // is cut at 63.
    EXPECT_EQ(DateTime(0).Print(L"%c %c %c").size(), 63u);
}

TEST_F(DateTimeTest, KindsConvertAndCompareByTheirFields) {
    const DateTime local(2021, 1, 10, 5, 30);
    const DateTime universal(2021, 1, 10, 5, 30, 0, DateTime::Utc);
    // Equality looks at the fields, which match; the subtraction below looks at the instants, 330
    // minutes apart.
    EXPECT_EQ(local, universal);
    EXPECT_EQ(universal - local, 330 * 60);
    EXPECT_EQ(local.TimeZoneOffset(), 330);
    EXPECT_EQ(local.GetTimestamp(), 1610236800);
    EXPECT_LT(local.ToUniversalTime(), local);
    EXPECT_EQ(local.ToUniversalTime().ToLocalTime(), local);
    EXPECT_TRUE(DateTime().ToUniversalTime().IsEmpty());
}

TEST_F(DateTimeTest, ArithmeticMovesByElapsedTime) {
    // The clock skips an hour early on 28 March, so 24 elapsed hours after noon end at 13:00.
    EXPECT_EQ(DateTime(2021, 3, 27, 12).AddDays(1).Print(), L"2021-03-28 13:00:00");
    EXPECT_EQ(DateTime(86400, DateTime::Utc).AddHours(-1).AddMinutes(5).Print(), L"1970-01-01 23:05:00");
    EXPECT_THAT([] { DateTime().AddDays(1); }, testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("days")));
}

TEST_F(DateTimeTest, Parse) {
    const struct {
        const char* text;
        const char* format;
        const wchar_t* expected;
    } cases[] = {{"2020-01-05", "", L"2020-01-05 00:00:00"},
                 {"2020-1-5 13:04:05", "", L"2020-01-05 13:04:05"},
                 {"05/01/2020 %%", "%d.%m.%Y %%%", L"2020-01-05 00:00:00"},
                 {"2020-01-05 13:04", "", L""},
                 {"2020-13-05", "", L""},
                 {"2020-01", "%Y-%m", L""},
                 {"2020-01-05", "%Y-%m-%e", L""},
                 {"2020-01-05", "%Y-%m-%d[", L""}};
    // A month of 13, a time without seconds and a format that names no day each give an empty
    // value.
    for (const auto& test : cases)
        EXPECT_EQ(DateTime::Parse(test.text, test.format).Print(), test.expected) << test.text;
}

}  // namespace
}  // namespace Quorvel
