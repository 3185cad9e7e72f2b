#pragma once

// A small HTTP client over `curl`, which must be on PATH. It follows redirects.

#include <string>
#include <string_view>

namespace Quorvel {

enum class HttpResult { Success = 0, Redirected = 1, NotFound = 3, Unauthorized = 4, Failed = 6 };

/// Fetches a resource into `body`; with `postData` the request is a POST.
HttpResult HttpRequest(std::string_view url, std::string& body, std::string_view postData = {},
                       std::string_view user = {}, std::string_view password = {});

/// Asks for the headers alone.
bool HttpResourceExists(std::string_view url, std::string_view user = {}, std::string_view password = {});

}  // namespace Quorvel
