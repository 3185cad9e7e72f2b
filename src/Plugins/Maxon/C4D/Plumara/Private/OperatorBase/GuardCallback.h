#pragma once

#include <string>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The exception that is being handled, in words for the user: "out of memory" for a failed allocation.
std::string DescribeCurrentException();

/// Logs the exception that is being handled as an error of a node's callback. The node may be null. Never throws: an
/// error that cannot be logged for want of memory goes unsaid.
void LogCallbackException(const GeListNode* node, const char* callback);
/// The same for a callback of something that is not a node, such as a dialog, named by `owner` (which may be empty).
void LogCallbackException(const String& owner, const char* callback);

/// Runs one of the host's callbacks. The host cannot take an exception, so one is logged and `failure` is answered.
/// `owner` is the node or the name that the log gives, or null.
template <class Owner, class Result, class Body>
Result GuardCallback(const Owner& owner, const char* callback, Result failure, Body&& body) {
    try {
        return body();
    } catch (...) {
        LogCallbackException(owner, callback);
        return failure;
    }
}

/// The same for a callback without an answer.
template <class Owner, class Body>
void GuardCallback(const Owner& owner, const char* callback, Body&& body) {
    try {
        body();
    } catch (...) {
        LogCallbackException(owner, callback);
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
