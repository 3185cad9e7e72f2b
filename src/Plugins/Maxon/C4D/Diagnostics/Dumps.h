#pragma once

// Aids for debugging. All of them accept null.

#include <map>
#include <string>

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The dirty counts of one node as they were last seen, under their `DIRTYFLAGS`.
using DirtyCounts = std::map<int, unsigned>;

/// Whether a node's count for `flags` differs from the remembered one, which it replaces.
bool CheckDirty(const C4DAtom* node, DirtyCounts& counts, DIRTYFLAGS flags);

/// Names the flags for which `CheckDirty` reports a change.
std::string C4DDirtyFlagsToString(const C4DAtom* node, DirtyCounts& counts);

/// Names the flags for which the host holds an object dirty.
std::string C4DDirtyFlagsToString(const BaseObject* object);

/// Prints a container and those inside it on the console.
void DumpBaseContainer(const BaseContainer* container, unsigned depth = 0);

// The output of these is switched off: they compose their lines for `PlPrintfNull`.
void DumpBaseObject(const BaseObject* object, const String& label, unsigned depth = 0);
void DumpTags(const BaseObject* object);
void PrintDescriptions(BaseList2D* node);
void PrintDescription(const Description* description, const char* title);

}  // namespace Quorvel::Plugins::Maxon::C4D
