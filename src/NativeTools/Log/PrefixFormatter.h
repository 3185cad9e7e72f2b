#pragma once

#include <string>
#include <string_view>

#include "NativeTools/Log/IModifier.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Log {

/// Puts a fixed text in front of every message.
class PrefixFormatter : public IModifier {
public:
    explicit PrefixFormatter(std::string_view prefix) : prefix_(ToWideChar(prefix)) {}

    void Modify(Entry& entry) override {
        if (!IsBlank(entry)) entry.message.insert(0, prefix_);
    }

private:
    std::wstring prefix_;
};

}  // namespace Quorvel::Log
