#pragma once

#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedObject.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What the host is told about a modifier class.
struct ModifierClass {
    int id;
    /// The display name's id in the string table.
    int nameStringId;
    const char* description;
    const char* icon;
    /// For a class that has `AddToExecution` and `Execute`.
    bool executes = false;
    int diskLevel = 0;
};

bool RegisterModifier(const ModifierClass& modifierClass, DataAllocator allocator);

/// Registers a class derived from `PlModifier`, with its callbacks guarded against exceptions.
template <class Modifier>
bool RegisterModifier(const ModifierClass& modifierClass) {
    return RegisterModifier(modifierClass, [] { return std::make_unique<GuardedObject<Modifier>>(); });
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
