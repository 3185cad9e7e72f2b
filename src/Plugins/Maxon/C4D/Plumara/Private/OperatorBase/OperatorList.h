#pragma once

#include <vector>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What stands for a separator in the list of operators.
inline constexpr int OperatorListSeparator = 0;

/// The types of the operators that the artist can add, in the order of the menus.
const std::vector<int>& GetPlumaraOperatorsList();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
