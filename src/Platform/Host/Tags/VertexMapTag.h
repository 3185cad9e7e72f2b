#pragma once

#include "Platform/Host/Nodes/VariableTag.h"

/// A weight for each point: `Tvertexmap`.
class VertexMapTag : public TypedVariableTag<float, VariableTag::Domain::Points> {};
