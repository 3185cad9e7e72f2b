#include "NativeTools/System/Http.h"

#include "NativeTools/StringTools.h"
#include "NativeTools/System/Process.h"

namespace Quorvel {
namespace {

constexpr std::string_view StatusLineStart = "HTTP/1.";
constexpr std::string_view HeaderEnd = "\r\n\r\n";

/// A line of curl's configuration. That goes through its input, since any user can read a command line.
std::string MakeSetting(std::string_view name, std::string_view value) {
    std::string quoted = ReplaceAll_(value, "\\", "\\\\");
    quoted = ReplaceAll_(ReplaceAll_(quoted, "\"", "\\\""), "\n", "\\n");
    return fmt::format("{} = \"{}\"\n", name, quoted);
}

HttpResult Classify(int status) {
    if (status / 100 == 2) return HttpResult::Success;
    if (status / 100 == 3) return HttpResult::Redirected;
    if (status == 404) return HttpResult::NotFound;
    return status == 401 ? HttpResult::Unauthorized : HttpResult::Failed;
}

/// The headers of interim answers and of redirects stand before those of the final answer.
HttpResult ParseResponse(std::string_view response, std::string& body) {
    int status = 0;
    do {
        const std::size_t end = response.find(HeaderEnd);
        if (!response.starts_with(StatusLineStart) || end == response.npos) return HttpResult::Failed;
        const std::string_view header = response.substr(0, end);
        const std::size_t blank = header.find(' ');
        if (blank == header.npos || !StringToInt(header.substr(blank), status)) return HttpResult::Failed;
        response.remove_prefix(end + HeaderEnd.size());
    } while ((status / 100 == 1 || status / 100 == 3) && response.starts_with(StatusLineStart));
    body = response;
    return Classify(status);
}

HttpResult HttpRequest_Internal(std::string_view url, std::string settings, std::string_view user,
                                std::string_view password, std::string& body) {
    if (!user.empty()) settings += MakeSetting("user", fmt::format("{}:{}", user, password));
    const ProgramResult result =
        RunProgram({"curl", "--disable", "--silent", "--include", "--location", "--http1.1", "--globoff",
                    "--suppress-connect-headers", "--proto", "=http,https", "--connect-timeout", "30", "--speed-time",
                    "30", "--config", "-", "--url", std::string(url)},
                   settings);
    body.clear();
    return result.exitCode == 0 ? ParseResponse(result.output, body) : HttpResult::Failed;
}

}  // namespace

HttpResult HttpRequest(std::string_view url, std::string& body, std::string_view postData, std::string_view user,
                       std::string_view password) {
    return HttpRequest_Internal(url, postData.empty() ? "" : MakeSetting("data-raw", postData), user, password, body);
}

bool HttpResourceExists(std::string_view url, std::string_view user, std::string_view password) {
    std::string body;
    const HttpResult result = HttpRequest_Internal(url, "head\n", user, password, body);
    return result == HttpResult::Success || result == HttpResult::Redirected;
}

}  // namespace Quorvel
