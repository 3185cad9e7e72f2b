#pragma once

#include "Core/Array.h"
#include "Core/Shared.h"

namespace Quorvel::Plumara {

/// One component of a hair, which its copies share until they write.
template <class T>
using SharedArray = Core::Shared_ThreadSafe<Core::Array<T>>;

}  // namespace Quorvel::Plumara
