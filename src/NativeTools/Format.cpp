#include "NativeTools/Format.h"

#include "NativeTools/StringTools.h"

namespace Quorvel::Detail {

std::string NarrowArgument(std::wstring_view text) {
    return ToUtf8(text);
}

std::string NarrowArgument(const wchar_t* text) {
    return text != nullptr ? ToUtf8(text) : std::string();
}

}  // namespace Quorvel::Detail
