#pragma once

#include <type_traits>

/// Makes an enumeration a set of bits: `|`, `&`, `~`, `|=`, `&=` and `HasAny`.
#define HOST_FLAG_SET(Flags)                           \
    constexpr Flags operator|(Flags a, Flags b) {      \
        return Flags(ToBits(a) | ToBits(b));           \
    }                                                  \
    constexpr Flags operator&(Flags a, Flags b) {      \
        return Flags(ToBits(a) & ToBits(b));           \
    }                                                  \
    constexpr Flags operator~(Flags a) {               \
        return Flags(~ToBits(a));                      \
    }                                                  \
    constexpr Flags& operator|=(Flags& a, Flags b) {   \
        return a = a | b;                              \
    }                                                  \
    constexpr Flags& operator&=(Flags& a, Flags b) {   \
        return a = a & b;                              \
    }                                                  \
    constexpr bool HasAny(Flags flags, Flags wanted) { \
        return ToBits(flags & wanted) != 0;            \
    }

/// The number behind an enumerator.
template <class Enumeration>
constexpr auto ToBits(Enumeration value) {
    return static_cast<std::underlying_type_t<Enumeration>>(value);
}

/// How a parameter is read. A getter that has answered adds `PARAM_GET`.
enum class DESCFLAGS_GET { NONE = 0, PARAM_GET = 2 };
HOST_FLAG_SET(DESCFLAGS_GET)

/// How a parameter is written. A setter that has dealt with the value adds `PARAM_SET`.
/// `FORCESET` stores and notifies even when the value compares equal to the present one.
enum class DESCFLAGS_SET { NONE = 0, PARAM_SET = 2, USERINTERACTION = 4, FORCESET = 128 };
HOST_FLAG_SET(DESCFLAGS_SET)

/// The state of a description that is being built. Whoever loads the class's description adds `LOADED`.
enum class DESCFLAGS_DESC { NONE = 0, LOADED = 2 };
HOST_FLAG_SET(DESCFLAGS_DESC)

enum class DESCFLAGS_ENABLE { NONE = 0 };

/// What a copy of a node leaves out, and what the copy is for.
enum class COPYFLAGS {
    NONE = 0,
    NO_HIERARCHY = 0x4,
    NO_ANIMATION = 0x8,
    NO_BITS = 0x10,
    DOCUMENT = 0x400,
    PRIVATE_UNDO = 0x1000,
    CACHE_BUILD = 0x2000,     ///< A deform copy: the tags of plug-ins stay behind.
    RECURSIONCHECK = 0x4000,  ///< Given to every clone, so that a clone's flags are never zero.
    PRIVATE_NO_TAGS = 0x20000,
};
HOST_FLAG_SET(COPYFLAGS)

/// The aspects of a node whose changes are counted.
enum class DIRTYFLAGS {
    NONE = 0,
    MATRIX = 2,
    DATA = 4,  ///< Parameters, points, and the node's tags and shaders.
    SELECT = 8,
    CACHE = 16,
    CHILDREN = 32,  ///< A direct child came or went.
    DESCRIPTION = 64,
    SELECTION_OBJECTS = 0x100000,
    SELECTION_TAGS = 0x200000,
    SELECTION_MATERIALS = 0x400000,
    ALL = -1,
};
HOST_FLAG_SET(DIRTYFLAGS)

/// The kinds of change that a count over a whole hierarchy takes in.
enum class HDIRTYFLAGS {
    NONE = 0,
    OBJECT = 2,
    OBJECT_MATRIX = 4,
    OBJECT_HIERARCHY = 8,
    TAG = 16,
    MATERIAL = 32,
    SHADER = 64,
    ALL = -1,
};
HOST_FLAG_SET(HDIRTYFLAGS)
