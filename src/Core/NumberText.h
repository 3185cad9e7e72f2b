#pragma once

#include <string>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Core {

/// Asks `Concatenate` to put nothing between the numbers.
inline constexpr wchar_t NoSeparator = ~wchar_t{};

/// The numbers as one text; floats keep six significant digits.
std::wstring Concatenate(Span<const int> numbers, wchar_t separator);
std::wstring Concatenate(Span<const float> numbers, wchar_t separator);

/// The same for the coordinates of vectors, one vector after another.
std::wstring Concatenate(Span<const Geometry::Vector3f> vectors, wchar_t separator);

/// The same with as few digits as bring each float back as itself when it is read, and never fewer: what a groom
/// records of a scene must grow the same strands again.
std::wstring ConcatenateExactly(Span<const float> numbers, wchar_t separator);
std::wstring ConcatenateExactly(Span<const Geometry::Vector3f> vectors, wchar_t separator);

}  // namespace Quorvel::Core
