/*
 * Finds a tag's object by casting the node that owns it; an owner of another class gives null.
 */
#include "Platform/Host/Nodes/BaseTag.h"

#include "Platform/Host/Objects/BaseObject.h"

BaseObject* BaseTag::GetObject() const {
    return GetMain() ? GetMain()->As<BaseObject>() : nullptr;
}
