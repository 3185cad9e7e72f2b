#pragma once

// Finding, making and moving tags. Null in gives null, 0 or -1 out.

#include "Platform/Host/Objects/BaseObject.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The object's first tag of a type, or else a new one at the front of its tags.
BaseTag* GetOrMakeTag(BaseObject* object, int type);

/// Moves the tags of a type, in their order, to the front of another object's, and gives their number.
/// Unless `keepExisting`, they replace those of that type that it has.
int MoveTags(BaseObject* source, BaseObject* destination, int type, bool keepExisting);

/// The same, except that a tag is copied onto the destination's tag of its type and name, so that links to that hold.
int MoveTagsByName(BaseObject* source, BaseObject* destination, int type);

/// The tag's index among those of its type on its object.
int GetTagIndexByType(const BaseTag* tag);

/// The object's first UVW tag. A missing one is projected by the object's texture tag, else by `projection`, else
/// filled with zeros.
BaseTag* GetOrMakeUvwTag(BaseObject* object, int projection);

}  // namespace Quorvel::Plugins::Maxon::C4D
