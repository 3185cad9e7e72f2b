#pragma once

// The element that stands for one operator in the stack of a groom file.

#include <pugixml.hpp>

#include "Core/OperatorTemplate.h"

namespace Quorvel::Core {

/// Fills an operator template whose type is set. False, with an error in the log, for a mesh with invalid values.
bool LoadOperatorElement(pugi::xml_node node, OperatorTemplate& entry);

/// Only the base object's flags are written. False when the node takes no children.
bool SaveOperatorElement(pugi::xml_node node, const OperatorTemplate& entry, bool isBaseObject);

}  // namespace Quorvel::Core
