#pragma once

#include <string>

#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What an operator says that it lacks. A stack is evaluated again and again while the artist works on it, so an
/// operator that still lacks the same says so once, not in every evaluation; once it has had what it needs, it would
/// say so again.
class Complaint {
public:
    /// Prints the line on the console, unless it is the one said last.
    void Say(const std::string& line) {
        if (line == said_) return;
        PlPrintf("%s", line.c_str());
        said_ = line;
    }

    /// What was lacking is there.
    void Withdraw() { said_.clear(); }

private:
    std::string said_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
