#pragma once

// Narrow text is UTF-8 and wide text holds code points, whatever the locale of the process.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel {

/// Binary data.
using bstring = std::basic_string<unsigned char>;

// Editing

/// The text without the given characters at either end.
std::string_view Trim_(std::string_view text, std::string_view characters);
std::wstring_view Trim_(std::wstring_view text, std::wstring_view characters);

/// Replaces every `from`, left to right; inserted text is not searched again. An empty `from` throws.
std::string ReplaceAll_(std::string_view text, std::string_view from, std::string_view to);
std::wstring ReplaceAll_(std::wstring_view text, std::wstring_view from, std::wstring_view to);

/// Appends the pieces between separators to `pieces`. Empty pieces stay, except one at the very end.
std::vector<std::string>& Split(std::string_view text, char separator, std::vector<std::string>& pieces);

/// Joins path parts, trimmed of white space, with a separator. An absolute second part does not replace the first.
std::string PathCombine_(std::string_view first, std::string_view second);
std::wstring PathCombine_(std::wstring_view first, std::wstring_view second);
std::wstring PathCombine(std::wstring_view first, std::wstring_view second, std::wstring_view third = {},
                         std::wstring_view fourth = {});

/// Compares texts that may be null; null equals only null.
bool AreEqual_(const char* first, const char* second);
bool AreEqual_(const wchar_t* first, const wchar_t* second);

/// Formats with a function such as `vsnprintf`, into fewer than 16384 characters.
std::string Vprintf_(int (*print)(char*, std::size_t, const char*, std::va_list), const char* format,
                     std::va_list arguments);
std::wstring Vprintf_(int (*print)(wchar_t*, std::size_t, const wchar_t*, std::va_list), const wchar_t* format,
                      std::va_list arguments);

// Lines

/// The rest of a stream, with "\r\n" after every line.
std::string ReadAllLines(std::istream& stream);
std::wstring ReadAllLines(std::wistream& stream);

/// Appends the remaining lines of a stream, without their line feeds.
void ReadAllLines(std::istream& stream, std::vector<std::string>& lines);
void ReadAllLines(std::wistream& stream, std::vector<std::wstring>& lines);

/// Writes and flushes line after line until the stream fails.
void WriteAllLines(std::ostream& stream, const std::vector<std::string>& lines);
void WriteAllLines(std::wostream& stream, const std::vector<std::wstring>& lines);

/// Reads a line that ends in "\n", "\r\n" or "\r".
std::istream& GetLine(std::istream& stream, std::string& line);

// Encodings

/// A value outside the range of Unicode becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);

/// A stray byte keeps its value; a sequence that the end of the text cuts off becomes U+FFFD.
std::wstring FromUtf8(std::string_view text);

/// One byte a character: Latin-1, with 255 for all that lies beyond it.
std::string ToAscii(std::wstring_view text);

inline std::wstring ToWideChar(std::string_view text) {
    return FromUtf8(text);
}
inline std::string ToMultiByteChar(std::wstring_view text) {
    return ToUtf8(text);
}
inline std::wstring FileNameToWideChar(std::string_view name) {
    return FromUtf8(name);
}
inline std::string FileNameToMultiByteChar(std::wstring_view name) {
    return ToUtf8(name);
}

// Numbers, in the classic locale. Leading white space and whatever follows the number are ignored.

/// These leave `value` alone and give false when there is no number or it does not fit.
bool StringToInt(std::string_view text, int& value);
bool StringToInt64(std::string_view text, std::int64_t& value);
bool StringToDouble(std::string_view text, double& value);

/// These throw `std::invalid_argument` when there is no number and `std::out_of_range` when it does not fit.
int StringToInt(std::string_view text);
std::int64_t StringToInt64(std::string_view text);
double StringToDouble(std::string_view text);

/// How a text from outside reads as a number.
enum class WholeNumber { Read, NotANumber, OutOfRange };

/// The whole text as one decimal number in the classic locale: a sign, digits with at most one point, and an exponent.
/// Nothing may come before or after it, not even a blank; hexadecimal, `inf` and `nan` are no numbers. A magnitude
/// beyond the type, or one too small to be told from zero, is out of range.
WholeNumber ReadWholeNumber(std::string_view text, double& value);
WholeNumber ReadWholeNumber(std::string_view text, float& value);
WholeNumber ReadWholeNumber(std::string_view text, std::int64_t& value);

// Bytes as text

std::string ToBase64(const unsigned char* bytes, std::uint32_t count);

/// Replaces `bytes` by the decoded text. Characters outside the alphabet are skipped.
void FromBase64(std::string_view text, bstring& bytes);

/// The number of bytes decoded into the buffer, or `capacity + 1` when they do not fit.
int FromBase64(std::string_view text, unsigned char* buffer, int capacity);

/// The value of a hexadecimal digit, or -1.
int GetHexValue(char digit);

/// Upper-case hexadecimal, with a separator between blocks and a line feed between lines; 0 turns either off.
std::string PrintBytes(const unsigned char* bytes, int count, int blockSize = 0, char separator = ' ',
                       int bytesPerLine = 0);

/// Reads what `PrintBytes` writes; empty for malformed text.
bstring ReadPrintedBytes(std::string_view text);

bool IsZeroes(Span<const unsigned char> bytes);

}  // namespace Quorvel
