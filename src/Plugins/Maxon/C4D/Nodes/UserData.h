#pragma once

// A node's user data: the parameters that lie below `ID_USERDATA`, outside its class's description.

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Maxon::C4D {

// By id. A failure prints one line and gives null, 0 or false.

/// The custom value of an entry. It points into `data`, which holds a copy.
CustomDataType* GetUserData(const GeListNode* node, int dataType, int userDataId, GeData& data);

/// Force-sets an entry to a copy of the value.
bool SetUserData(GeListNode* node, int dataType, int userDataId, const CustomDataType* value);

// The integer or link `subId` inside an entry.
int GetUserDataLong(const GeListNode* node, int dataType, int userDataId, int subId);
bool SetUserDataLong(GeListNode* node, int dataType, int userDataId, int subId, int value);
BaseList2D* GetUserDataBaseLink(const GeListNode* node, int dataType, int userDataId, int subId,
                                const BaseDocument* doc);
bool SetUserDataBaseLink(GeListNode* node, int dataType, int userDataId, int subId, const BaseList2D* target);

// By name. A failure is silent and leaves the results as they were.

/// Finds the first entry of a type, or with `DTYPE_NONE` of any, whose name or short name is this one.
bool FindDynamicUserDataParameter(const GeListNode* node, const String& name, DescID& id, int dataType = DTYPE_NONE);

/// Makes sure that the node has the plug-in's group and an entry of this name and type. What exists is left as it is.
bool AddDynamicUserData(GeListNode* node, const String& name, int dataType, bool hidden);

bool DeleteDynamicUserData(GeListNode* node, const String& name);
bool SetDynamicUserDataLong(GeListNode* node, const String& name, int value);
bool GetDynamicUserDataLong(const GeListNode* node, const String& name, int& value);

}  // namespace Quorvel::Plugins::Maxon::C4D
