#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Moves an operator of the document to the end of a hair object's stack, or right after another operator; with any
/// other target it stays, and the answer is false. Hair from mesh strips gets a new hair object where the target is
/// neither.
bool InsertOperator(BaseDocument* doc, BaseObject* op, BaseObject* target);

/// Where an operator made from a menu is to go: the selected object, or for one that starts a stack where none is
/// selected a new hair object. The host places the operator only after its undo step for it, so the hair object is made
/// at once, in that step, for one undo to take back both.
BaseObject* PrepareStack(BaseDocument* doc, const BaseObject* op);

/// Adds an operator at the selected object, as one undo step. False, with nothing changed, when there is no place
/// for it or the type is not an operator's.
bool CreateOperator(BaseDocument* doc, int pluginId, bool makeActive);

/// Appends the selected hair objects and those of the selected operators, and gives the array's size afterwards.
int GetSelectedHairObjects(const BaseDocument* doc, AtomArray& hairObjects);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
