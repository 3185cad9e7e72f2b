#pragma once

// The grooms that ship, for the tests that take each as a case of its own, and a lean copy of one.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Every groom of res/grooms; `Grooms.ShipsTheGroomsThatAreGrownAtEveryScale` holds the list to the folder.
inline constexpr const char* ShippedGrooms[] = {"Curly", "Feathers", "Fur", "LongHair", "WetFur"};

/// Writes `groom` into `folder` with a tenth of its render hair and of its side strands, and answers the copy.
inline std::filesystem::path WriteLeanGroom(const std::filesystem::path& groom, const std::filesystem::path& folder) {
    std::ostringstream text;
    text << std::ifstream(groom).rdbuf();
    const std::filesystem::path path = folder / groom.filename();
    std::ofstream(path) << std::regex_replace(text.str(), std::regex(R"(((renderCount|<Propagation count)="\d+)\d")"),
                                              "$1\"");
    return path;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
