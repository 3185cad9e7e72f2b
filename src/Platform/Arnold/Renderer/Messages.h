#pragma once

#include <string>
#include <vector>

// The renderer's log. Any thread may write to it.
[[gnu::format(printf, 1, 2)]] void AiMsgInfo(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void AiMsgError(const char* format, ...);
/// An error that aborts the render: nothing of the scene is written.
[[gnu::format(printf, 1, 2)]] void AiMsgFatal(const char* format, ...);

namespace Arnold {

struct Message {
    enum Severity { Info, Error, Fatal };

    Severity severity = Info;
    std::string text;
    /// How many times in a row it was logged.
    std::size_t count = 1;

    bool operator==(const Message&) const = default;
};

/// What was logged since the last call.
std::vector<Message> TakeMessages();

}  // namespace Arnold
