#pragma once

#include "NativeTools/Noncopyable.h"

namespace Quorvel {

/// Floating-point exceptions never trap on this platform, so this does nothing.
inline void EnableFloatingPointExceptions(bool) {}

/// Marks code in which floating-point exceptions may, or must not, trap on platforms where they can.
class FloatingPointExceptionsScope : Noncopyable {
public:
    explicit FloatingPointExceptionsScope(bool enable) { EnableFloatingPointExceptions(enable); }
};

}  // namespace Quorvel
