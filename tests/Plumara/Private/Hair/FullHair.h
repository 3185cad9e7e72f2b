#pragma once

#include <map>
#include <string>

#include "Support/Hair/TestHair.h"

namespace Quorvel::Testing {

/// A hair with every component on and no two values alike. Its strands have 2 to 4 points and 0 to 4 guides, their ids
/// count from `firstId`, and their vertices are stored in the reverse order of the strands.
TestHair MakeFullHair(int strandCount, Plumara::StrandId firstId = 100);

/// Everything that belongs to one strand, by the name of the component.
using StrandContents = std::map<std::string, std::vector<float>>;

/// Reads a strand through the range operations, less the components named.
StrandContents DescribeStrand(const Plumara::IHair& hair, int strand, const std::vector<std::string>& without = {});

}  // namespace Quorvel::Testing
