#include "NativeTools/SystemTools.h"

namespace Quorvel {
namespace {

bool RunFirstThatWorks(const std::vector<std::vector<std::string>>& commands, std::string_view input,
                       std::string& output) {
    for (const auto& command : commands) {
        ProgramResult result = RunProgram(command, input);
        if (result.exitCode != 0) continue;
        output = std::move(result.output);
        return true;
    }
    return false;
}

}  // namespace

bool CopyToClipboard(std::string_view text) {
    std::string ignored;
    return RunFirstThatWorks({{"wl-copy"}, {"xclip", "-selection", "clipboard"}, {"xsel", "--clipboard", "--input"}},
                             text, ignored);
}

bool PasteFromClipboard(std::string& text) {
    return RunFirstThatWorks({{"wl-paste", "--no-newline"},
                              {"xclip", "-selection", "clipboard", "-out"},
                              {"xsel", "--clipboard", "--output"}},
                             {}, text);
}

}  // namespace Quorvel
