#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Core {

/// Appends the pieces of `text`, each ended by the separator or by the end of the text.
void Split(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& pieces);

/// Appends the pieces of a list of a file, as `Split` does, but for a separator at the end, which leaves an empty piece
/// after it as a doubled one does: a blank is no part of a number anywhere in a list.
void SplitList(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& pieces);

/// Replaces `values` by the number in each piece. Throws on a piece that is not a number, or is out of range.
void Split(std::wstring_view text, wchar_t separator, std::vector<float>& values);
void Split(std::wstring_view text, wchar_t separator, std::vector<double>& values);
void Split(std::wstring_view text, wchar_t separator, std::vector<int>& values);

}  // namespace Quorvel::Core
