#pragma once

#include "Platform/Host/Nodes/VariableTag.h"

/// Red, green, blue and alpha for each point: `Tvertexcolor`. It is always in per-point mode.
class VertexColorTag : public TypedVariableTag<Vector4d32, VariableTag::Domain::Points> {};
