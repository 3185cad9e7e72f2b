#pragma once

#include <string>
#include <string_view>

#include "NativeTools/Log/IModifier.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Puts a word and the level in front of each message: "Word Error: ", "Word Warning: " or "Word: ".
class ScriptPrefixFormatter : public Log::IModifier {
public:
    explicit ScriptPrefixFormatter(std::string_view prefix) : prefix_(FromUtf8(prefix)) {}
    /// Null stands for no word.
    explicit ScriptPrefixFormatter(const wchar_t* prefix) : prefix_(prefix ? prefix : L"") {}

    void Modify(Log::Entry& entry) override { entry.message = prefix_ + GetSeparator(entry.level) + entry.message; }

private:
    static const wchar_t* GetSeparator(Log::Level level) {
        switch (level) {
            case Log::Level::Error: return L" Error: ";
            case Log::Level::Warning: return L" Warning: ";
            default: return L": ";
        }
    }

    std::wstring prefix_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
