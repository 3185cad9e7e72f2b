#pragma once

#include "Plumara/Python/Dynamics/PythonParam.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// How the parameters of a dynamics script are shown as attributes of the node.

/// The host data type of the attribute of a parameter type; `DTYPE_NONE` for one that has no attribute.
int GetAttributeDataType(Quorvel::Plumara::PythonParamType type);

/// Whether an attribute of this data type can hold a parameter of this type.
bool IsSameParameterType(Quorvel::Plumara::PythonParamType type, int dataType);

/// The step of a float attribute between its limits: a hundredth of the range or less, rounded down to a power of
/// ten, and at most 1.
double GetAttributeStep(double minimum, double maximum);

/// Scripts count channels from 1, per strand, and from 1001, per vertex, with 0 for none; the host's drop-downs from
/// 2 and 1002. Values that stand for no channel become 0.
int ToHostChannel(int scriptChannel);
int ToScriptChannel(int hostChannel);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
