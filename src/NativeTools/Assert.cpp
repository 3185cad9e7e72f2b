/*
 * Passes each failed check to the current `AssertManager` and only then, if the check asks for it,
 * throws, so a caller that swallows the exception still leaves a record.
 */
#include "NativeTools/Assert.h"

#include "NativeTools/AssertManager.h"

namespace Quorvel::Detail {

void RecordFailure(const CheckSite& site, const char* message) {
    AddAssert(AssertManager::Instance(), LineInfo(site.file, site.function, site.line), site.expression, message);
}

void ThrowFailure(CheckError error, const CheckSite& site, const char* message) {
    RecordFailure(site, message);
    const auto isGiven = [](const char* text) { return text != nullptr && *text != '\0'; };
    // An empty text counts as none: a message of "" falls back to the expression, and without that
    // to the fixed words, so the exception has a text.
    const char* text = isGiven(message) ? message : isGiven(site.expression) ? site.expression : "Assert failed";
    if (error == CheckError::OutOfRange) throw std::out_of_range(text);
    if (error == CheckError::InvalidArgument) throw std::invalid_argument(text);
    throw std::logic_error(text);
}

void Fail(const char* file, const char* function, int line, const char* expression) {
    RecordFailure({file, function, line, expression}, nullptr);
}

void Raise(CheckError error, const char* file, const char* function, int line, const char* expression) {
    ThrowFailure(error, {file, function, line, expression}, nullptr);
}

}  // namespace Quorvel::Detail
