#pragma once

#include <cstdint>
#include <string_view>

namespace Quorvel::Log {

/// A smaller value is more severe. An entry passes a logger when its level is at most the logger's.
enum class Level : std::int32_t { Undefined, None, Error, Warning, Info, Verbose, Debug };

inline constexpr int LevelCount = 7;
inline constexpr const char* LevelNames[LevelCount] = {"Undefined", "None",    "Error", "Warning",
                                                       "Info",      "Verbose", "Debug"};

const char* GetLevelName(Level level);

/// The first level whose name begins with the text, in any case; `Undefined` when there is none.
Level GetLevelFromName(std::string_view name);

}  // namespace Quorvel::Log
