/*
 * Follows log entries from the macros or AddMessage through a logger's level, its modifiers and
 * its writers, and compares the text that comes out. Loggers are checked alone, joined by an
 * aggregator and behind a folder of repeats; formatters are also applied directly to hand-made
 * entries. ErrorCapture stands before the log: it keeps back the errors of its scope, which
 * LogCapture then must not see. Several tests close a scope before they compare, because its end
 * writes or releases something.
 */
#include <gmock/gmock.h>

#include <sstream>
#include <thread>

#include "NativeTools/Log.h"
#include "NativeTools/Log/ClrLogger.h"
#include "NativeTools/Log/ContextScope.h"
#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/Log/Logger.h"
#include "NativeTools/Log/LoggerAggregator.h"
#include "NativeTools/Log/PrefixFormatter.h"
#include "NativeTools/Log/RepeatFolder.h"
#include "NativeTools/Log/TemplateFormatter.h"
#include "NativeTools/Log/Writers.h"
#include "NativeTools/ParallelFor.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Log {
namespace {

using namespace Testing;

// The fixed 42 is what the default template shows as "[t       42]". The thread is noted while the
// entry is made, so the thread test calls this on a worker.
Entry MakeEntry(Level level, const wchar_t* message, const LineInfo& location = {}) {
    Entry entry(level, 42, location);
    entry.message = message;
    return entry;
}

// Works on a copy, so one entry can go through several formatters.
std::wstring Apply(IModifier& modifier, Entry entry) {
    modifier.Modify(entry);
    return entry.message;
}

TEST(Log, MacrosTestTheLevelFirstAndTakeWideArguments) {
    const LogCapture log(Level::Warning);
    int evaluated = 0;
    QV_LOG_INFO("{}", ++evaluated);
    // Wide text comes out as UTF-8, 0.25 is a tie that rounds to the even 0.2, and a null string
    // prints as nothing, which leaves the final space.
    QV_LOG_WARNING("{} {:.1f} {}", std::wstring(L"\u20ac"), 0.25, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(evaluated, 0);
    EXPECT_THAT(log.Warnings(), testing::ElementsAre("\xe2\x82\xac 0.2 "));
}

TEST(Log, AggregatorGivesEachLoggerTheBareMessage) {
    std::ostringstream first, second;
    // The counter and the streams are used by reference, so they are declared before the loggers
    // and outlive them.
    ErrorCounter counter;
    Logger prefixed, plain(Level::Warning);
    prefixed.AddModifier<PrefixFormatter>("a").AddModifier<PrefixFormatter>("b").AddWriter<StreamWriter>(&first);
    plain.AddWriter<StreamWriter>(&second).AddWriter(counter);
    // The null logger is passed over. The prefixes of the first logger must not reach the second,
    // and the modifier added first ends up leftmost.
    LoggerAggregator both(&prefixed, nullptr, &plain);

    both.AddMessage(Level::Verbose, "dropped", {});
    both.AddMessage(Level::Info, "info\n", {});
    both.AddMessage(Level::Error, L"error", {});
    both.AddMessage(Level::Warning, "", {});
    both.AddMessage(Level::Warning, "\n", {});
    EXPECT_EQ(first.str(), "abinfo\naberror\n\n\n");
    EXPECT_EQ(second.str(), "error\n\n\n");
    EXPECT_EQ(counter.errors, 1);
    EXPECT_EQ(counter.warnings, 2);
}

TEST(Log, FileWriterTruncatesOnlyOnceAndKeepsLinesWhole) {
    const TemporaryFolder folder;
    const std::string name = "l\xc3\xb6g";
    WriteFile(folder.File(name), "old\n");
    FileWriter(folder.WideFile(name), true, "more");
    // Without appending but with nothing to write, the file keeps its contents; the "head" below
    // does replace them.
    FileWriter(folder.WideFile(name), false, "");
    EXPECT_EQ(ReadFile(folder.File(name)), "old\nmore\n");

    Logger logger;
    logger.AddWriter<FileWriter>(folder.WideFile(name), false, "head");
    // A writer whose file cannot be opened must not keep the other from writing.
    logger.AddWriter<FileWriter>(folder.WideFile("missing/log"));
    // The lines are all alike, so their order does not matter and only torn or lost ones would
    // show.
    ParallelForEach(0, 100, [&](int) { logger.AddMessage(Level::Info, L"\u00e9", {}); });
    std::string expected = "head\n";
    for (int i = 0; i < 100; ++i) expected += "\xc3\xa9\n";
    EXPECT_EQ(ReadFile(folder.File(name)), expected);
}

TEST(Log, ARepeatedEntryIsSaidOnceWithACount) {
    std::ostringstream stream;
    Logger logger;
    logger.AddModifier<TemplateFormatter>("[{level}] {message} {line}").AddWriter<StreamWriter>(&stream);
    const LineInfo here("A.cpp", "void F()", 1), there("A.cpp", "void F()", 2);
    {
        RepeatFolder folder(logger);
        const std::tuple<Level, const char*, const LineInfo*> entries[] = {
            {Level::Warning, "a", &here}, {Level::Warning, "a", &here}, {Level::Verbose, "dropped", &here},
            {Level::Warning, "a", &here}, {Level::Error, "a", &here},   {Level::Error, "a", &there},
            {Level::Error, "b", &there},  {Level::Error, "b", &there},  {Level::Info, "c", &here},
        };
        // The first "a" is written at once and two more are counted; the dropped Verbose entry
        // does not break the run. The count comes out when the Error arrives, since another level,
        // line or text starts a new run.
        for (const auto& [level, text, location] : entries) folder.AddMessage(level, text, *location);
        folder.Flush();
        // Flush ended the run, so this "c" is written in full instead of being counted.
        folder.AddMessage(Level::Info, "c", here);
        ParallelForEach(0, 100, [&](int) { folder.AddMessage(Level::Info, "d", here); });
    }
    EXPECT_EQ(stream.str(),
              "[Warning] a 1\n[Warning] a (said 2 more times) 1\n[Error] a 1\n[Error] a 2\n[Error] b 2\n"
              "[Error] b (said 1 more time) 2\n[Info] c 1\n[Info] c 1\n[Info] d 1\n[Info] d (said 99 more times) 1\n");
}

TEST(ErrorCapture, TakesTheErrorsOfItsThreadAndItsLoopsOnce) {
    const LogCapture log;
    std::string inner, outer;
    {
        const ErrorCapture errors;
        QV_LOG_WARNING("a warning passes");
        // Errors logged by the loop's workers belong to the thread that started the loop, and 500
        // copies of each text count as one.
        ParallelForEach(0, 1000, [](int index) { QV_LOG_ERROR("strand {} is bad", index % 2); });
        {
            const ErrorCapture nested;
            QV_LOG_ERROR("inner");
            inner = nested.Describe();
        }
        // Another thread's errors are its own.
        std::thread([] { QV_LOG_ERROR("elsewhere"); }).join();
        QV_LOG_ERROR("Mesh has no UV.\n");
        // The message already holds "strand 1 is bad", so that error is left out. The result
        // therefore does not depend on which strand was logged first.
        outer = errors.Describe("Failed: strand 1 is bad");
        EXPECT_FALSE(errors.IsEmpty());
    }
    QV_LOG_ERROR("after");
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(outer, "Failed: strand 1 is bad: strand 0 is bad; Mesh has no UV.");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"a warning passes", "elsewhere", "after"}));

    const ErrorCapture many;
    for (const char* text : {"one", "two", "one", "three", "four", "five"}) QV_LOG_ERROR("{}", text);
    EXPECT_EQ(many.Describe(), "one; two; three (and 2 more errors)");
    // Only the first three different errors are listed. Two of them are in the message already,
    // which leaves "one"; "four" and "five" remain a number.
    EXPECT_EQ(many.Describe("two, then three"), "two, then three: one (and 2 more errors)");
    EXPECT_EQ(many.Describe("Error loading file 1."), "Error loading file 1. one; two; three (and 2 more errors)");
}

TEST(ErrorCapture, KeepsAnErrorOfSeveralLinesAsOneWithoutItsStackTrace) {
    // A failure is one line: the stack trace that an assertion is logged with would make it dozens.
    const ErrorCapture errors;
    QV_LOG_ERROR("Assert failed: curves->valid()\nStack trace:\nPlumara.so(+0x73b46a)\nPlumara.so(+0x71d127)\n");
    // The leading line break is dropped, and the inner one with its space becomes a single space.
    QV_LOG_ERROR("\nNo mesh.\n Please link one");
    EXPECT_EQ(errors.Describe("Error loading file 1."),
              "Error loading file 1. Assert failed: curves->valid(); No mesh. Please link one");
}

TEST(Log, LevelsAreFoundByPrefixInAnyCase) {
    EXPECT_EQ(GetLevelFromName("wARNing"), Level::Warning);
    EXPECT_EQ(GetLevelFromName("inf"), Level::Info);
    // The given text must be a prefix of the name, not the reverse, and an empty one matches no
    // level.
    EXPECT_EQ(GetLevelFromName("infos"), Level::Undefined);
    EXPECT_EQ(GetLevelFromName(""), Level::Undefined);
}

TEST(TemplateFormatter, SectionsAppearOnlyWithSomethingToShow) {
    TemplateFormatter formatter;
    EXPECT_EQ(Apply(formatter, MakeEntry(Level::Info, L"{x}[this]")), L"[Info   ] [t       42] {x}[this]");
    EXPECT_EQ(Apply(formatter, MakeEntry(Level::Debug, L"x")), L"[Debug  ] [t       42] x");
    EXPECT_EQ(Apply(formatter, MakeEntry(Level::Info, L"\n")), L"\n");

    Entry entry = MakeEntry(Level::Error, L"x", LineInfo("A/B.cpp", "int N::Class::Method(std::string)", 7));
    entry.memory = 5;
    // The address is only printed, so it need not point to an object.
    entry.object = reinterpret_cast<const void*>(0xabc);
    // Scopes are read when the entry is formatted, not when it is made: "outer" shows although it
    // opens later, and "inner" has already ended.
    const ContextScope outer("outer");
    { const ContextScope inner("inner"); }
    EXPECT_EQ(Apply(formatter, entry),
              L"[Error  ] [t       42] [M        5] [Class::Method] [this [   0xabc]] [outer] A/B.cpp(7): error: x");
    EXPECT_EQ(Apply(*TemplateFormatter::CreateFormatterForUsers(L"P"), entry), L"P Error: [outer] x");
}

TEST(TemplateFormatter, ShowsThreadsOnceAWorkerHasLogged) {
    TemplateFormatter formatter("[thread]{message}");
    Entry fromWorker;
    std::thread([&] { fromWorker = MakeEntry(Level::Info, L"x"); }).join();
    // Making the worker's entry changes nothing yet; formatting it below is what turns the section
    // on, for the main thread too.
    EXPECT_EQ(Apply(formatter, MakeEntry(Level::Info, L"x")), L"x");
    EXPECT_EQ(Apply(formatter, fromWorker), ToWideChar(Format("[tid {:<6}] x", fromWorker.thread)));
    EXPECT_EQ(Apply(formatter, MakeEntry(Level::Info, L"x")), L"[tid main  ] x");
}

TEST(TemplateFormatter, NamedFieldsAreFilledAndUnknownOnesThrow) {
    Entry entry = MakeEntry(Level::Warning, L"x", LineInfo("B.cpp", "void C::M(int)", 7));
    entry.time = DateTime(2020, 1, 5, 13, 4, 5);
    TemplateFormatter formatter(L"{datetime}|{file}|{line}|{function}");
    EXPECT_EQ(Apply(formatter, entry), L"2020-01-05 13:04:05|B.cpp|7|void C::M");
    // An unknown field is found only when an entry is formatted, and the message is left as it
    // was.
    TemplateFormatter malformed(L"{nothing}");
    EXPECT_THROW(malformed.Modify(entry), std::runtime_error);
    EXPECT_EQ(entry.message, L"x");
}

}  // namespace
}  // namespace Quorvel::Log
