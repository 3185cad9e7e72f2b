#pragma once

// The element that stands for one operator in the stack of a groom file.

#include <pugixml.hpp>
#include <string>

#include "Core/OperatorTemplate.h"

namespace Quorvel::Core {

/// Fills an operator template whose type is set. False, with the reason in `error`, for geometry whose numbers are
/// not all finite numbers or whose lists do not fit together.
bool LoadOperatorElement(pugi::xml_node node, OperatorTemplate& entry, std::string& error);

/// Only the base object's flags are written. False when the node takes no children.
bool SaveOperatorElement(pugi::xml_node node, const OperatorTemplate& entry, bool isBaseObject);

}  // namespace Quorvel::Core
