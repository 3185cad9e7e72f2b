#pragma once

#include <memory>
#include <stdexcept>

#include "Ruvo/Library.h"

namespace Quorvel::Ruvo {

/// Checks the library's version, and owns what `create()` then gives. Throws `failure` when that is null.
template <class Create, class Destroy>
auto MakeSharedHandle(Create create, Destroy destroy, const char* failure) {
    RuvoLibrary.CheckVersion();
    auto* const handle = create();
    if (!handle) throw std::runtime_error(failure);
    return std::shared_ptr<std::remove_pointer_t<decltype(handle)>>(handle, destroy);
}

}  // namespace Quorvel::Ruvo
