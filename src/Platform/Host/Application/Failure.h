#pragma once

#include "Platform/Host/Values/String.h"

namespace Host {

/// Gives the reason to a caller that asked for it, and false to return.
inline bool Fail(String* error, String reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace Host
