/*
 * Converts levels to names and back through `LevelNames`, whose order must match the enum.
 */
#include "NativeTools/Log/Level.h"

#include <strings.h>

#include <cstring>

namespace Quorvel::Log {

const char* GetLevelName(Level level) {
    const int index = static_cast<int>(level);
    // Values outside the table give "Undefined".
    return LevelNames[index >= 0 && index < LevelCount ? index : 0];
}

Level GetLevelFromName(std::string_view name) {
    // An empty text is a prefix of every name and would otherwise match `None`.
    if (name.empty()) return Level::Undefined;
    for (int index = static_cast<int>(Level::None); index < LevelCount; ++index) {
        const char* candidate = LevelNames[index];
        // "warn" gives `Warning`, but "warnings" is longer than the name and gives `Undefined`.
        if (name.size() <= std::strlen(candidate) && strncasecmp(name.data(), candidate, name.size()) == 0) {
            return static_cast<Level>(index);
        }
    }
    return Level::Undefined;
}

}  // namespace Quorvel::Log
