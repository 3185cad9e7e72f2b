/*
 * Tests how failed checks are counted, logged, shown and turned into exceptions. The fixture gives
 * each test its own manager with a recording logger and a callback that stores the shown text,
 * while the Checks tests go through the macros and count failures with AssertionCounter. The last
 * test covers the source locations that reports carry.
 */
#include <gmock/gmock.h>

#include <thread>

#include "NativeTools/Assert.h"
#include "NativeTools/AssertManager.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

class AssertManagerTest : public testing::Test {
protected:
    // The list is static and outlives a test, so it is cleared before each one.
    AssertManagerTest() { shown.clear(); }

    // File and function are fixed, so the line, the expression and the message tell failures
    // apart.
    void Fail(int line, const char* expression = "x > 0", const char* message = nullptr) {
        AddAssert(&manager, LineInfo("File.cpp", "void F()", line), expression, message);
    }

    static inline std::vector<std::string> shown;
    RecordingLogger log;
    // The lambda captures nothing and can reach `shown` because that is static. The manager is
    // declared after the log it points to, so it is destroyed first.
    AssertManager manager{&log, [](const AssertInfo&, const char* text) { shown.push_back(text); }};
};

TEST_F(AssertManagerTest, ReportsNineRepeatsAndTracesOnlyTheFirst) {
    for (int i = 0; i < 12; ++i) Fail(1);
    EXPECT_EQ(manager.GetAssertsCount(), 12u);
    EXPECT_EQ(manager.GetLatestAssert()->count, 12);
    ASSERT_EQ(log.Errors().size(), 9u);
    EXPECT_THAT(log.Errors()[0], StartsWith("Assert failed: x > 0\nStack trace:\n"));
    // Full equality shows that a repeat carries its number and no stack trace.
    EXPECT_EQ(log.Errors()[8], "Assert failed (9): x > 0");
    EXPECT_EQ(shown.size(), 9u);
}

TEST_F(AssertManagerTest, JoinsExpressionAndMessage) {
    Fail(1, nullptr, "");
    Fail(1, "", nullptr);
    Fail(1, "", "why");
    Fail(1, "a", "why");
    // Null and empty text count as the same, so the second failure is a repeat of the first. A new
    // message or expression on the same line starts a new count.
    EXPECT_THAT(shown,
                ElementsAre("Assert failed", "Assert failed (2)", "Assert failed: why", "Assert failed: a, why"));
}

TEST_F(AssertManagerTest, ForgetsTheOldestOfElevenAndAllOnReset) {
    for (int line = 1; line <= 11; ++line) Fail(line);
    Fail(2);
    EXPECT_EQ(shown.back(), "Assert failed (2): x > 0");
    EXPECT_EQ(manager.GetLatestAssert()->location.line, 11);
    Fail(1);
    EXPECT_EQ(shown.back(), "Assert failed: x > 0");

    manager.ResetAsserts();
    EXPECT_EQ(manager.GetAssertsCount(), 0u);
    EXPECT_EQ(manager.GetLatestAssert(), nullptr);
    Fail(1);
    EXPECT_EQ(shown.back(), "Assert failed: x > 0");
}

TEST_F(AssertManagerTest, WorkerFailuresAreNotShownAndQuietLoggersStillShow) {
    // Joined at once, so the test reads the log after the thread has finished.
    std::thread([&] { Fail(1); }).join();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(shown.empty());

    log.level = Log::Level::None;
    Fail(2);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(Checks, CallbackThatFailsACheckDoesNotHang) {
    const AssertionCounter failures;
    AssertManager::Instance()->callback = [](const AssertInfo&, const char*) { QV_FAIL("inner"); };
    QV_FAIL("outer");
    // One outer failure and ten inner ones: each of the first nine inner failures is shown and so
    // fails again, and the tenth is not shown, which ends the recursion.
    EXPECT_EQ(failures.Count(), 11);
}

TEST(Checks, RecordAndThenGoOnOrThrow) {
    const AssertionCounter failures;
    int formatted = 0;
    // The check passes, so the arguments of its message must not be evaluated. The next line would
    // fail if `formatted` had become 1.
    QV_ASSERT(formatted == 0, "{}", ++formatted);
    EXPECT_TRUE(QV_VERIFY(formatted == 0));
    EXPECT_EQ(failures.Count(), 0);

    EXPECT_FALSE(QV_VERIFY(formatted > 0, "{} of {}", 3, L"caf\u00e9"));
    EXPECT_EQ(failures.LastExpression(), "formatted > 0");
    // The wide string arrives as UTF-8, where U+00E9 is the two bytes c3 a9.
    EXPECT_EQ(failures.LastMessage(), "3 of caf\xc3\xa9");

    EXPECT_THAT([&] { QV_REQUIRE(formatted > 1); }, ThrowsMessage<std::logic_error>(StrEq("formatted > 1")));
    EXPECT_THAT([&] { QV_REQUIRE_RANGE(formatted > 1, "no {}", 2); }, ThrowsMessage<std::out_of_range>(StrEq("no 2")));
    EXPECT_THROW(QV_REQUIRE_ARGUMENT(formatted > 1), std::invalid_argument);
    // One failed QV_VERIFY and three throwing checks; a check that throws is recorded as well.
    EXPECT_EQ(failures.Count(), 4);
}

TEST(LineInfo, DisplayPathStartsBelowTheSourceRoot) {
    const std::string path = SourcePath("src/Core/File.cpp");
    const LineInfo location(path.c_str(), "void F()", 7);
    EXPECT_STREQ(location.file, "Core/File.cpp");
    // The short name is for display, while the IDE format keeps the full path.
    EXPECT_EQ(location.IdeFormat(), path + "(7): error: ");
    EXPECT_STREQ(LineInfo("/elsewhere/File.cpp", nullptr, 1).file, "/elsewhere/File.cpp");
    EXPECT_EQ(LineInfo().IdeFormat("note"), "");
}

}  // namespace
}  // namespace Quorvel
