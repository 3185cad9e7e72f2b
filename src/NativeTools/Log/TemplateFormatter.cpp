/*
 * Formats a message in two passes: `Modify` first expands or removes the bracketed sections of the
 * level's template, then lets fmt fill in the named fields. The result replaces the entry's
 * message, so a modifier that runs later sees the whole formatted line. Entries may come from
 * several threads at once, and the templates are read without a lock, so `SetTemplates` must not
 * run while others log.
 */
#include "NativeTools/Log/TemplateFormatter.h"

#include <fmt/xchar.h>

#include "NativeTools/Log/ContextScope.h"
#include "NativeTools/Platform.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Log {
namespace {

// Pads names to the length of "Warning" and "Verbose", so "Info" gets three spaces; a longer name
// is not cut.
constexpr unsigned LevelNameWidth = 7;

// A bracketed token and the format text that takes its place; when `isShown` is false the token is
// replaced by nothing.
struct Section {
    std::wstring_view token;
    std::wstring_view replacement;
    bool isShown;
};

/// Cuts a signature down to "Class::Method".
std::wstring ShortenFunction(const char* signature) {
    // A null signature is treated as an empty name, which later hides the section.
    std::string_view name = signature != nullptr ? signature : "";
    name = name.substr(0, name.find('('));
    // `last` is the second colon of the final "::", so the search for an outer one starts two
    // places earlier, before that pair. The test for at least 2 keeps the subtraction from
    // wrapping. "void A::B::C(int)" becomes "B::C"; a name with a single "::" is only cut at the
    // parenthesis.
    if (const std::size_t last = name.rfind(':'); last != name.npos && last >= 2) {
        if (const std::size_t outer = name.rfind(':', last - 2); outer != name.npos) name.remove_prefix(outer + 1);
    }
    return ToWideChar(name);
}

// Runs before fmt parses the template, so replacements may themselves hold fields such as
// "{thread:6}".
std::wstring ExpandSections(std::wstring text, std::initializer_list<Section> sections) {
    for (const Section& section : sections) {
        text = ReplaceAll_(text, section.token, section.isShown ? section.replacement : L"");
    }
    return text;
}

}  // namespace

// Indexed by the value of `Level`, so the order must follow the enum. `SetTemplates` looks up only
// `Error` to `Verbose`, so the null for `Debug` is not read there.
const wchar_t* const TemplateFormatter::DefaultTemplates[LevelCount] = {
    L"",
    L"",
    L"[{level:{0}}] [t {ticks:8}] [thread][memory][function][this][context][fileline]error: {message}",
    L"[{level:{0}}] [t {ticks:8}] [thread][memory][function][this][context][fileline]warning: {message}",
    L"[{level:{0}}] [t {ticks:8}] [thread][memory][function][this][context]{message}",
    L"[{level:{0}}] [t {ticks:8}] [thread][memory][function][this][context]{message}",
    nullptr};

TemplateFormatter::TemplateFormatter(const wchar_t* allLevels)
    : TemplateFormatter(allLevels, allLevels, allLevels, allLevels) {}

// The temporary wide string lives until the delegated constructor has copied it into the members.
TemplateFormatter::TemplateFormatter(std::string_view allLevels) : TemplateFormatter(ToWideChar(allLevels).c_str()) {}

TemplateFormatter::TemplateFormatter(const wchar_t* error, const wchar_t* warning, const wchar_t* info,
                                     const wchar_t* verbose) {
    SetTemplates(error, warning, info, verbose);
}

TemplateFormatter::TemplateFormatter(std::string_view error, std::string_view warning, std::string_view info,
                                     std::string_view verbose)
    : error_(ToWideChar(error)),
      warning_(ToWideChar(warning)),
      info_(ToWideChar(info)),
      verbose_(ToWideChar(verbose)) {}

std::shared_ptr<TemplateFormatter> TemplateFormatter::CreateFormatterForUsers(std::wstring_view prefix) {
    // The prefix becomes part of the template, so braces in it count as format syntax. The prefix
    // "App" gives "App Error: [context]{message}" for errors and "App: [context]{message}" for
    // information.
    const auto make = [&](const char* label) { return ToUtf8(prefix) + label + ": [context]{message}"; };
    return std::make_shared<TemplateFormatter>(make(" Error"), make(" Warning"), make(""), make(""));
}

void TemplateFormatter::SetTemplates(const wchar_t* error, const wchar_t* warning, const wchar_t* info,
                                     const wchar_t* verbose) {
    const auto orDefault = [](const wchar_t* text, Level level) {
        return text != nullptr ? text : DefaultTemplates[static_cast<int>(level)];
    };
    error_ = orDefault(error, Level::Error);
    warning_ = orDefault(warning, Level::Warning);
    info_ = orDefault(info, Level::Info);
    verbose_ = orDefault(verbose, Level::Verbose);
    // New templates start without thread numbers until another thread logs again.
    showThread_ = false;
}

void TemplateFormatter::Modify(Entry& entry) {
    if (IsBlank(entry)) return;
    const bool isMainThread = entry.thread == GetMainThreadId();
    // Set before the sections are expanded, so the first entry from another thread already shows
    // its number. From then on, entries of the main thread show "main" too.
    if (!isMainThread) showThread_ = true;

    const LineInfo& location = entry.location;
    const std::wstring level = ToWideChar(GetLevelName(entry.level));
    const std::wstring thread = isMainThread ? L"main" : std::to_wstring(entry.thread);
    const std::wstring file = location.file != nullptr ? FileNameToWideChar(location.file) : L"";
    const std::wstring fileline = location.file != nullptr ? fmt::format(L"{}({})", file, location.line) : L"";
    const std::wstring function = ShortenFunction(location.function);
    // The test is against `NoObject`, not null, so a null object is still printed.
    const std::wstring object = entry.object != NoObject ? ToWideChar(fmt::format("[{:8p}]", entry.object)) : L"";
    const std::wstring context = ContextScope::GetInnermost();

    // Each condition matches the value that its section prints, so no empty brackets are left
    // behind.
    const std::wstring format =
        ExpandSections(GetTemplate(entry.level), {{L"[fileline]", L"{fileline}: ", !fileline.empty()},
                                                  {L"[thread]", L"[tid {thread:6}] ", showThread_},
                                                  {L"[memory]", L"[M {memory:8}] ", entry.memory != 0},
                                                  {L"[function]", L"[{function}] ", !function.empty()},
                                                  {L"[this]", L"[this {this}] ", !object.empty()},
                                                  {L"[context]", L"[{context}] ", !context.empty()}});
    // The width must stay the first argument, because templates refer to it as "{0}". The message
    // is passed as an argument and not parsed, so braces in it stay as they are. The temporaries
    // among the arguments live only to the end of this statement, so the argument list must not be
    // stored for later.
    entry.message = fmt::vformat(
        fmt::wstring_view(format),
        fmt::make_wformat_args(
            LevelNameWidth, fmt::arg(KeyLevel, level), fmt::arg(KeyTicks, entry.ticks), fmt::arg(KeyThread, thread),
            fmt::arg(KeyProcess, GetCurrentProcessId()), fmt::arg(KeyMemory, entry.memory), fmt::arg(KeyFile, file),
            fmt::arg(KeyLine, location.line), fmt::arg(KeyFileline, fileline), fmt::arg(KeyFunction, function),
            fmt::arg(KeyThis, object), fmt::arg(KeyContext, context), fmt::arg(KeyMessage, entry.message),
            fmt::arg(L"datetime", entry.time.Print())));
}

const std::wstring& TemplateFormatter::GetTemplate(Level level) const {
    if (level == Level::Error) return error_;
    if (level == Level::Warning) return warning_;
    return level >= Level::Verbose ? verbose_ : info_;
}

}  // namespace Quorvel::Log
