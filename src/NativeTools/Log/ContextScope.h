#pragma once

#include <string>
#include <string_view>

#include "NativeTools/Noncopyable.h"

namespace Quorvel::Log {

/// While it lives, its text is the "context" field of what the calling thread logs.
class ContextScope : Noncopyable {
public:
    explicit ContextScope(std::string_view text);
    ~ContextScope();

    /// The text of the calling thread's innermost scope; empty outside all scopes.
    static std::wstring GetInnermost();
};

}  // namespace Quorvel::Log
