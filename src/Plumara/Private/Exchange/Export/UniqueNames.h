#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace Quorvel::Plumara {

/// Turns names that users chose into distinct ones that can stand in a path.
class UniqueNames {
public:
    /// `forbidden` lists the characters, besides '/' and zero, that become '_'.
    explicit UniqueNames(std::string_view forbidden = {}) : forbidden_(forbidden) {}

    /// The cleaned name, followed by 1, 2, 3 and so on if it was given out before.
    std::string Take(std::string name) {
        const auto isForbidden = [&](char c) { return c == '/' || c == '\0' || forbidden_.find(c) != forbidden_.npos; };
        std::ranges::replace_if(name, isForbidden, '_');
        std::string unique = name;
        for (int number = 1; !taken_.insert(unique).second; ++number) unique = name + std::to_string(number);
        return unique;
    }

private:
    std::string forbidden_;
    std::set<std::string> taken_;
};

}  // namespace Quorvel::Plumara
