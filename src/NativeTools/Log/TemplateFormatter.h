#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "NativeTools/Log/IModifier.h"

namespace Quorvel::Log {

/// Rewrites messages from a template for each level.
///
/// A template is a format string with the named fields below and "datetime"; "{0}" is the width of a level name.
/// The sections "[fileline]", "[thread]", "[memory]", "[function]", "[this]" and "[context]" vanish when they have
/// nothing to show. `Debug` entries use the template of `Verbose`, and entries without a level that of `Info`.
class TemplateFormatter : public IModifier {
public:
    static constexpr const wchar_t* KeyLevel = L"level";
    static constexpr const wchar_t* KeyTicks = L"ticks";
    static constexpr const wchar_t* KeyThread = L"thread";
    static constexpr const wchar_t* KeyProcess = L"process";
    static constexpr const wchar_t* KeyMemory = L"memory";
    static constexpr const wchar_t* KeyFile = L"file";
    static constexpr const wchar_t* KeyLine = L"line";
    static constexpr const wchar_t* KeyFileline = L"fileline";
    static constexpr const wchar_t* KeyFunction = L"function";
    static constexpr const wchar_t* KeyThis = L"this";
    static constexpr const wchar_t* KeyContext = L"context";
    static constexpr const wchar_t* KeyMessage = L"message";

    /// By level.
    static const wchar_t* const DefaultTemplates[LevelCount];

    /// A null wide template stands for the level's default.
    explicit TemplateFormatter(const wchar_t* allLevels = nullptr);
    explicit TemplateFormatter(std::string_view allLevels);
    TemplateFormatter(const wchar_t* error, const wchar_t* warning, const wchar_t* info, const wchar_t* verbose);
    TemplateFormatter(std::string_view error, std::string_view warning, std::string_view info,
                      std::string_view verbose);

    /// Short lines such as "prefix Error: message".
    static std::shared_ptr<TemplateFormatter> CreateFormatterForUsers(std::wstring_view prefix);

    void SetTemplates(const wchar_t* error, const wchar_t* warning, const wchar_t* info, const wchar_t* verbose);

    /// Throws `fmt::format_error` for a malformed template.
    void Modify(Entry& entry) override;

private:
    const std::wstring& GetTemplate(Level level) const;

    std::wstring error_;
    std::wstring warning_;
    std::wstring info_;
    std::wstring verbose_;
    std::atomic<bool> showThread_ = false;  // Set once a second thread has logged.
};

}  // namespace Quorvel::Log
