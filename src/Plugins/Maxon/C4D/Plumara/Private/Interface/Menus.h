#pragma once

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Puts the product's menu into the host's menu bar, after the plug-ins menu, unless it is there already.
void CreatePlumaraMenu();

/// The command whose submenu adds operators.
bool RegisterOperatorsMenuCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
