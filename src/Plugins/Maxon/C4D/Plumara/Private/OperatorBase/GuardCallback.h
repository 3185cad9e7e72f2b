#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Logs the exception that is being handled as an error of a node's callback. The node may be null.
void LogCallbackException(const GeListNode* node, const char* callback);

/// Runs one of the host's callbacks. The host cannot take an exception, so one is logged and `failure` is answered.
template <class Result, class Body>
Result GuardCallback(const GeListNode* node, const char* callback, Result failure, Body&& body) {
    try {
        return body();
    } catch (...) {
        LogCallbackException(node, callback);
        return failure;
    }
}

/// The same for a callback without an answer.
template <class Body>
void GuardCallback(const GeListNode* node, const char* callback, Body&& body) {
    try {
        body();
    } catch (...) {
        LogCallbackException(node, callback);
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
