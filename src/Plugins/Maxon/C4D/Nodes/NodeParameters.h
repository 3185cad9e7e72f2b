#pragma once

// Reading and writing the parameters of nodes. A null node, a failed read or a value of another type prints one line
// and gives zero, false, empty, null or the identity; nothing throws.

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"

namespace Quorvel::Plugins::Maxon::C4D {

bool GetNodeBool(const GeListNode* node, int id);
int GetNodeInt32(const GeListNode* node, int id);
double GetNodeFloat(const GeListNode* node, int id);
String GetNodeString(const GeListNode* node, int id);
Filename GetNodeFilename(const GeListNode* node, int id);
BaseTime GetNodeTime(const GeListNode* node, int id);
Vector GetNodeVector(const GeListNode* node, int id);
Matrix GetNodeMatrix(const GeListNode* node, int id);

/// The vector `sub` inside the sub-container `id`.
Vector GetNodeSubVector(const GeListNode* node, int id, int sub);

// These point into `data`, which holds a copy of the value.
SplineData* GetNodeSplineData(const GeListNode* node, int id, GeData& data);
SplineData* GetNodeSplineData(const GeListNode* node, const DescID& id, GeData& data);
InExcludeData* GetNodeInExcludeData(const GeListNode* node, int id, GeData& data);
InExcludeData* GetNodeInExcludeData(const GeListNode* node, const DescID& id, GeData& data);

/// A parameter that was never set gives null without a line.
BaseLink* GetNodeBaseLink(const GeListNode* node, int id, GeData& data);

// The target of a link, in `doc` or, without one, wherever it lives.
BaseList2D* GetNodeLink(const GeListNode* node, int id, GeData& data, const BaseDocument* doc);
BaseShader* GetNodeLinkShader(const GeListNode* node, int id, GeData& data, const BaseDocument* doc);
BaseMaterial* GetNodeLinkMaterial(const GeListNode* node, int id, GeData& data, const BaseDocument* doc);
BaseTag* GetNodeLinkTag(const GeListNode* node, int id, GeData& data, const BaseDocument* doc);

/// Whether the parameter holds the value that stands for several different ones.
bool GetNodeTriState(const GeListNode* node, int id);

/// The type of the parameter's present value.
int GetNodeParameterType(const GeListNode* node, const DescID& id);

/// Whether the parameter has the expected type, no value yet, or a mixed one.
bool CheckNodeParameterType(const GeListNode* node, const DescID& id, int expected);

void SetNodeBool(GeListNode* node, int id, bool value, DESCFLAGS_SET flags = {});
void SetNodeInt32(GeListNode* node, int id, int value, DESCFLAGS_SET flags = {});
void SetNodeFloat(GeListNode* node, int id, double value, DESCFLAGS_SET flags = {});
void SetNodeString(GeListNode* node, int id, const String& value, DESCFLAGS_SET flags = {});
void SetNodeFilename(GeListNode* node, int id, const Filename& value, DESCFLAGS_SET flags = {});
void SetNodeTime(GeListNode* node, int id, const BaseTime& value, DESCFLAGS_SET flags = {});
void SetNodeVector(GeListNode* node, int id, const Vector& value, DESCFLAGS_SET flags = {});
void SetNodeMatrix(GeListNode* node, int id, const Matrix& value, DESCFLAGS_SET flags = {});
void SetNodeData(GeListNode* node, int id, const GeData& value, DESCFLAGS_SET flags = {});
void SetNodeSubVector(GeListNode* node, int id, int sub, const Vector& value, DESCFLAGS_SET flags = {});

// Null writes the type's initial value.
void SetNodeSplineData(GeListNode* node, int id, const SplineData* value, DESCFLAGS_SET flags = {});
void SetNodeInExcludeData(GeListNode* node, int id, const InExcludeData* value, DESCFLAGS_SET flags = {});

// Links are always force-set. Null writes an empty link.
void SetNodeBaseLink(GeListNode* node, int id, const BaseLink* link);
void SetNodeLink(GeListNode* node, int id, const C4DAtomGoal* target);
void SetNodeLinkShader(GeListNode* node, int id, const BaseShader* shader);

/// Makes `data` a ramp over 0 to 1 with a knot at each (x, y). Without `interpolations` the knots are cubic.
bool InitializeSplineData(GeData& data, unsigned count, const double* xs, const double* ys,
                          const CustomSplineKnotInterpolation* interpolations = nullptr);

// Write such a ramp.
bool SetNodeSplinePositions(GeListNode* node, int id, unsigned count, const double* xs, const double* ys,
                            const CustomSplineKnotInterpolation* interpolations = nullptr);
bool SetNodeSplinePositions(GeListNode* node, const DescID& id, unsigned count, const double* xs, const double* ys,
                            const CustomSplineKnotInterpolation* interpolations = nullptr);

/// Moves a number by whole steps of its description, unless that would leave its limits. Absent limits are 0.
void StepNodeParameter(GeListNode* node, int id, int steps);

// The active render settings of the node's document or, when it has none and that is allowed, of the active one.
RenderData* GetNodeRenderData(const GeListNode* node, bool useActiveDocument);
BaseContainer* GetNodeRenderDataSettings(const GeListNode* node, bool useActiveDocument);

/// The parameter that an address is about: its first level, or for user data its second; -1 when that is missing.
int GetDescriptionId(const DescID& id);

// Answers for a node's `GetDParameter` and `SetDParameter`; always true.

/// The value of a bitmap button, whose picture is asked for again when `dirty` changes.
bool BitmapButton_GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags,
                                int dirty);

/// For a parameter whose value is kept under another id of the node's container.
bool MapGetDParameter(const GeListNode* node, GeData& value, DESCFLAGS_GET& flags, int storedId);
bool MapSetDParameter(GeListNode* node, const GeData& value, DESCFLAGS_SET& flags, int storedId);

}  // namespace Quorvel::Plugins::Maxon::C4D
