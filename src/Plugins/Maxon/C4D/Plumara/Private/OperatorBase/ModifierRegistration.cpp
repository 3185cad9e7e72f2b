/*
 * Turns a ModifierClass into a host registration: its fields give the flags, name, description and
 * icon, and the allocator makes the node data. The template overload ends up here with an
 * allocator that wraps the class in GuardedObject.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"

#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool RegisterModifier(const ModifierClass& modifierClass, DataAllocator allocator) {
    // Operators are offered by the plug-in's own menu instead of the host's.
    const int flags =
        OBJECT_MODIFIER | PLUGINFLAG_HIDEPLUGINMENU | (modifierClass.executes ? OBJECT_CALL_ADDEXECUTION : 0);
    return RegisterObjectPlugin(modifierClass.id, GeLoadString(modifierClass.nameStringId), flags, std::move(allocator),
                                modifierClass.description, AutoIcon(modifierClass.icon), modifierClass.diskLevel);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
