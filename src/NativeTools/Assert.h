#pragma once

// Checks. None of them stops the process: a failure is recorded and logged by the `AssertManager`, and the caller then
// goes on or throws. Each takes an optional message with "{}" placeholders, which is formatted only on failure.

#include <stdexcept>
#include <string>

#include "NativeTools/Format.h"

namespace Quorvel::Detail {

struct CheckSite {
    const char* file;
    const char* function;
    int line;
    const char* expression;
};

enum class CheckError { Logic, OutOfRange, InvalidArgument };

[[gnu::cold]] void RecordFailure(const CheckSite& site, const char* message);
[[noreturn, gnu::cold]] void ThrowFailure(CheckError error, const CheckSite& site, const char* message);

// These keep everything but a call out of the checking function, so that it stays small enough to inline.

[[gnu::cold]] void Fail(const char* file, const char* function, int line, const char* expression);
[[noreturn, gnu::cold]] void Raise(CheckError error, const char* file, const char* function, int line,
                                   const char* expression);

template <class... Args>
[[gnu::cold, gnu::noinline]] void Fail(const char* file, const char* function, int line, const char* expression,
                                       FormatString<Args...> format, const Args&... args) {
    RecordFailure({file, function, line, expression}, Quorvel::Format<Args...>(format, args...).c_str());
}

template <class... Args>
[[noreturn, gnu::cold, gnu::noinline]] void Raise(CheckError error, const char* file, const char* function, int line,
                                                  const char* expression, FormatString<Args...> format,
                                                  const Args&... args) {
    ThrowFailure(error, {file, function, line, expression}, Quorvel::Format<Args...>(format, args...).c_str());
}

/// Being a call, this lets the result of `QV_VERIFY` be ignored without a warning.
constexpr bool Verified(bool holds) {
    return holds;
}

}  // namespace Quorvel::Detail

/// Records a failure under the given expression text.
#define QV_FAIL(expressionText, ...) \
    ::Quorvel::Detail::Fail(__FILE__, __PRETTY_FUNCTION__, __LINE__, expressionText __VA_OPT__(, ) __VA_ARGS__)

/// Records a failure under the given expression text and throws. `error` is `Logic`, `OutOfRange` or
/// `InvalidArgument`; the exception carries the message, or the expression text when there is none.
#define QV_THROW(error, expressionText, ...)                                                                \
    ::Quorvel::Detail::Raise(::Quorvel::Detail::CheckError::error, __FILE__, __PRETTY_FUNCTION__, __LINE__, \
                             expressionText __VA_OPT__(, ) __VA_ARGS__)

#define QV_DETAIL_CHECK(condition, onFailure) \
    (__builtin_expect(static_cast<bool>(condition), true) ? void() : onFailure)

/// Records a failure and goes on.
#define QV_ASSERT(condition, ...) QV_DETAIL_CHECK(condition, QV_FAIL(#condition __VA_OPT__(, ) __VA_ARGS__))

/// Records a failure and gives the condition: `if (!QV_VERIFY(index < count)) return false;`
#define QV_VERIFY(condition, ...) QV_VERIFY_AS(condition, #condition __VA_OPT__(, ) __VA_ARGS__)

/// `QV_VERIFY` with an expression text of the caller's choice.
#define QV_VERIFY_AS(condition, expressionText, ...)                                    \
    ::Quorvel::Detail::Verified(__builtin_expect(static_cast<bool>(condition), true) || \
                                (QV_FAIL(expressionText __VA_OPT__(, ) __VA_ARGS__), false))

/// Records a failure and throws `std::logic_error`.
#define QV_REQUIRE(condition, ...) QV_DETAIL_CHECK(condition, QV_THROW(Logic, #condition __VA_OPT__(, ) __VA_ARGS__))

/// Records a failure and throws `std::out_of_range`.
#define QV_REQUIRE_RANGE(condition, ...) \
    QV_DETAIL_CHECK(condition, QV_THROW(OutOfRange, #condition __VA_OPT__(, ) __VA_ARGS__))

/// Records a failure and throws `std::invalid_argument`.
#define QV_REQUIRE_ARGUMENT(condition, ...) \
    QV_DETAIL_CHECK(condition, QV_THROW(InvalidArgument, #condition __VA_OPT__(, ) __VA_ARGS__))
