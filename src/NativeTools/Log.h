#pragma once

// Writing to the current logger: `QV_LOG_ERROR("Cannot open {}", path)`. The format is UTF-8; arguments may be wide
// strings. They are neither evaluated nor formatted unless the logger's level lets the entry pass.

#include "NativeTools/Format.h"
#include "NativeTools/Log/ILogger.h"

/// Logs at a `Log::Level` that is chosen at run time.
#define QV_LOG(messageLevel, ...)                                                  \
    do {                                                                           \
        const ::Quorvel::Log::Level qvLevel = (messageLevel);                      \
        ::Quorvel::Log::ILogger& qvLogger = ::Quorvel::Log::GetCurrentLogger();    \
        if (qvLogger.Passes(qvLevel)) {                                            \
            qvLogger.AddMessage(qvLevel, ::Quorvel::Format(__VA_ARGS__), QV_HERE); \
        }                                                                          \
    } while (false)

#define QV_LOG_ERROR(...) QV_LOG(::Quorvel::Log::Level::Error, __VA_ARGS__)
#define QV_LOG_WARNING(...) QV_LOG(::Quorvel::Log::Level::Warning, __VA_ARGS__)
#define QV_LOG_INFO(...) QV_LOG(::Quorvel::Log::Level::Info, __VA_ARGS__)
#define QV_LOG_VERBOSE(...) QV_LOG(::Quorvel::Log::Level::Verbose, __VA_ARGS__)
#define QV_LOG_DEBUG(...) QV_LOG(::Quorvel::Log::Level::Debug, __VA_ARGS__)
