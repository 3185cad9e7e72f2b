#pragma once

// Defines PLUMARA_ADDRESS_SANITIZER where the address sanitizer is built in. GCC says so by a macro of its own, which
// clang 14 does not define; clang tells it through `__has_feature`.
#if defined(__SANITIZE_ADDRESS__)
#define PLUMARA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUMARA_ADDRESS_SANITIZER 1
#endif
#endif
