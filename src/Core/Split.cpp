/*
 * Cuts a text at a separator with one shared loop, which hands each piece to a visitor that stores
 * it as text or converts it to a number. A separator at the start or a doubled one gives an empty
 * piece.
 */
#include "Core/Split.h"

#include <algorithm>

#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

template <class Visitor>
void ForEachPiece(std::wstring_view text, wchar_t separator, Visitor visit) {
    for (size_t start = 0; start < text.size();) {
        // Past the last separator `find` gives npos. Capped to the size, `end + 1` ends the loop;
        // uncapped it would wrap to 0 and start over.
        const size_t end = std::min(text.find(separator, start), text.size());
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void Split(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& pieces) {
    ForEachPiece(text, separator, [&](std::wstring_view piece) { pieces.emplace_back(piece); });
}

void SplitList(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& pieces) {
    Split(text, separator, pieces);
    if (!text.empty() && text.back() == separator) pieces.emplace_back();
}

void Split(std::wstring_view text, wchar_t separator, std::vector<float>& values) {
    // Cleared before parsing, so when a piece throws, `values` holds the numbers of the pieces
    // before it.
    values.clear();
    ForEachPiece(text, separator, [&](std::wstring_view piece) {
        values.push_back(static_cast<float>(StringToDouble(ToAscii(piece))));
    });
}

void Split(std::wstring_view text, wchar_t separator, std::vector<double>& values) {
    values.clear();
    ForEachPiece(text, separator, [&](std::wstring_view piece) { values.push_back(StringToDouble(ToAscii(piece))); });
}

void Split(std::wstring_view text, wchar_t separator, std::vector<int>& values) {
    values.clear();
    ForEachPiece(text, separator, [&](std::wstring_view piece) { values.push_back(StringToInt(ToAscii(piece))); });
}

}  // namespace Quorvel::Core
