#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Moves an operator of the document to the end of a hair object's stack, or right after another operator; with any
/// other target it stays, and the answer is false. Hair from mesh strips gets a new hair object whatever the target.
bool InsertOperator(BaseDocument* doc, BaseObject* op, BaseObject* target);

/// Adds an operator at the selected object, as one undo step. False, with nothing changed, when there is no place
/// for it or the type is not an operator's.
bool CreateOperator(BaseDocument* doc, int pluginId, bool makeActive);

/// Appends the selected hair objects and those of the selected operators, and gives the array's size afterwards.
int GetSelectedHairObjects(const BaseDocument* doc, AtomArray& hairObjects);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
