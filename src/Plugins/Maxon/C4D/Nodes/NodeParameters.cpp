/*
 * Typed access to node parameters: a getter asks the node for a GeData, compares its type tag and
 * unpacks it, while a setter wraps its value and hands it to WriteParameter. The plain getters go
 * through ReadValue; the spline and in/exclude ones use ReadTyped directly, because their result
 * points into the GeData that the caller keeps alive. The link getters build on each other: first
 * the link, then its target, then a target of one class. No state is kept between calls, and
 * `__func__` is handed down so that shared helpers can print the name of the function that called
 * them.
 */
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

#include <climits>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Values/BitmapButtonStruct.h"
#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"
#include "Plugins/Maxon/C4D/Nodes/ParameterAccess.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D {

using namespace Detail;

namespace {

// Grid step that InitializeSplineData gives to both axes of a ramp; it does not place or round the
// knots.
constexpr double RampStep = 0.1;

// Takes the node by reference, so callers must have ruled out null first, which a successful
// ReadParameter does.
void PrintMismatch(const char* function, const GeListNode& node, int id, const char* expected, const GeData& data) {
    PlPrintf("::%s() [%s] Param [%d] not a %s [%d]", function, node.GetName().CStr(), id, expected, data.GetType());
}

// On a mismatch `data` still holds the value that was read, so callers must go by the result and
// not by whether `data` is filled. For nested addresses the printed id is that of the first level
// only.
bool ReadTyped(const char* function, const GeListNode* node, const DescID& id, int type, const char* typeName,
               GeData& data) {
    if (!ReadParameter(function, node, id, data)) return false;
    if (data.GetType() != type) PrintMismatch(function, *node, id[0].id, typeName, data);
    return data.GetType() == type;
}

/// No value on failure, whose getters give the neutral results.
GeData ReadValue(const char* function, const GeListNode* node, int id, int type, const char* typeName) {
    // The value is moved out only when its type matched; otherwise an empty GeData replaces it, so
    // a mismatched value is never converted.
    GeData data;
    return ReadTyped(function, node, id, type, typeName, data) ? std::move(data) : GeData();
}

// Resolves the link first and then checks the class of its target. An empty or unresolved link
// gives null without a mismatch line, since only a target of the wrong class counts as one. A
// target that was found also proves that `node` is not null, which the dereference below relies
// on.
template <class Target>
Target* ReadLinkTarget(const char* function, const GeListNode* node, int id, const char* kindName, GeData& data,
                       const BaseDocument* doc) {
    BaseList2D* target = GetNodeLink(node, id, data, doc);
    if (!target) return nullptr;
    if (!target->As<Target>()) PrintMismatch(function, *node, id, kindName, data);
    return target->As<Target>();
}

// Custom data is addressed with its type in the level as well as its id; the DescID overloads take
// the address as it is, for values that lie deeper.
template <class Value>
DescID AddressOf(int id) {
    return DescLevel(id, Value::TypeId);
}

// Copies the value into a GeData of its type, so the caller's object need not outlive the call.
// Null gives the type's default instead of an untyped value.
template <class Value>
GeData CopyOrDefault(const Value* value) {
    return value ? GeData(Value::TypeId, *value) : GeData::Default(Value::TypeId);
}

// Three levels: the sub-container, the vector in it, and one real component. The axis is added to
// VECTOR_X, so 0, 1 and 2 address x, y and z; other values are not valid here.
DescID ComponentAddress(int id, int sub, int axis) {
    return {DescLevel(id, DTYPE_SUBCONTAINER), DescLevel(sub, DTYPE_VECTOR), DescLevel(VECTOR_X + axis, DTYPE_REAL)};
}

}  // namespace

// Booleans are stored as integers, hence DA_LONG; SetNodeBool writes them the same way.
bool GetNodeBool(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_LONG, "Bool").GetBool();
}

int GetNodeInt32(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_LONG, "Long").GetInt32();
}

double GetNodeFloat(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_REAL, "Real").GetFloat();
}

String GetNodeString(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_STRING, "String").GetString();
}

Filename GetNodeFilename(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_FILENAME, "Filename").GetFilename();
}

BaseTime GetNodeTime(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_TIME, "BaseTime").GetTime();
}

Vector GetNodeVector(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_VECTOR, "Vector").GetVector();
}

Matrix GetNodeMatrix(const GeListNode* node, int id) {
    return ReadValue(__func__, node, id, DA_MATRIX, "Matrix").GetMatrix();
}

// Reads the vector as three separate reals. If one component fails, those already read are dropped
// and the zero vector is returned, so a caller never gets a half-read value.
Vector GetNodeSubVector(const GeListNode* node, int id, int sub) {
    if (!CheckNode(__func__, node)) return {};
    Vector value;
    for (int axis = 0; axis < 3; ++axis) {
        GeData component;
        if (!node->GetParameter(ComponentAddress(id, sub, axis), component)) {
            PlPrintf("::%s() VECTOR_%c fail", __func__, "XYZ"[axis]);
            return {};
        }
        // The component's type is not compared here; GetFloat does the conversion.
        value[axis] = component.GetFloat();
    }
    return value;
}

SplineData* GetNodeSplineData(const GeListNode* node, int id, GeData& data) {
    return GetNodeSplineData(node, AddressOf<SplineData>(id), data);
}

// The pointer lives only as long as `data` does and is not overwritten. Editing through it changes
// the copy, so the node sees nothing until the value is written back.
SplineData* GetNodeSplineData(const GeListNode* node, const DescID& id, GeData& data) {
    return ReadTyped(__func__, node, id, SplineData::TypeId, "Spline", data) ? data.GetCustom<SplineData>() : nullptr;
}

InExcludeData* GetNodeInExcludeData(const GeListNode* node, int id, GeData& data) {
    return GetNodeInExcludeData(node, AddressOf<InExcludeData>(id), data);
}

InExcludeData* GetNodeInExcludeData(const GeListNode* node, const DescID& id, GeData& data) {
    if (!ReadTyped(__func__, node, id, InExcludeData::TypeId, "InExclude", data)) return nullptr;
    return data.GetCustom<InExcludeData>();
}

// DA_NIL is tested before the type check, which keeps parameters without a value from printing a
// mismatch. For any other type a line is printed and the result is what GetBaseLink gives for that
// value.
BaseLink* GetNodeBaseLink(const GeListNode* node, int id, GeData& data) {
    if (!ReadParameter(__func__, node, id, data) || data.GetType() == DA_NIL) return nullptr;
    if (data.GetType() != DA_ALIASLINK) PrintMismatch(__func__, *node, id, "BaseLink", data);
    return data.GetBaseLink();
}

BaseList2D* GetNodeLink(const GeListNode* node, int id, GeData& data, const BaseDocument* doc) {
    return GetBaseLinkLink(doc, GetNodeBaseLink(node, id, data));
}

BaseShader* GetNodeLinkShader(const GeListNode* node, int id, GeData& data, const BaseDocument* doc) {
    return ReadLinkTarget<BaseShader>(__func__, node, id, "shader", data, doc);
}

BaseMaterial* GetNodeLinkMaterial(const GeListNode* node, int id, GeData& data, const BaseDocument* doc) {
    return ReadLinkTarget<BaseMaterial>(__func__, node, id, "material", data, doc);
}

BaseTag* GetNodeLinkTag(const GeListNode* node, int id, GeData& data, const BaseDocument* doc) {
    return ReadLinkTarget<BaseTag>(__func__, node, id, "tag", data, doc);
}

// Uses ReadParameter without a type check, because a mixed value carries DA_TRISTATE in place of
// the parameter's own type and the typed getters would report it.
bool GetNodeTriState(const GeListNode* node, int id) {
    GeData data;
    return ReadParameter(__func__, node, id, data) && data.GetType() == DA_TRISTATE;
}

int GetNodeParameterType(const GeListNode* node, const DescID& id) {
    GeData data;
    return ReadParameter(__func__, node, id, data) ? data.GetType() : DA_NIL;
}

// A read that fails also comes back as DA_NIL and therefore passes, after ReadParameter or
// CheckNode has printed its own line. Only a definite other type gives false.
bool CheckNodeParameterType(const GeListNode* node, const DescID& id, int expected) {
    const int type = GetNodeParameterType(node, id);
    if (type == DA_NIL || type == DA_TRISTATE || type == expected) return true;
    PlPrintf("Wrong attribute type. Expect %s, got %s", C4DDATypeToString(expected).c_str(),
             C4DDATypeToString(type).c_str());
    return false;
}

// Becomes the integer 0 or 1. As the write is forwarded, a null node is reported under the name
// SetNodeInt32.
void SetNodeBool(GeListNode* node, int id, bool value, DESCFLAGS_SET flags) {
    SetNodeInt32(node, id, value, flags);
}

void SetNodeInt32(GeListNode* node, int id, int value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeFloat(GeListNode* node, int id, double value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeString(GeListNode* node, int id, const String& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeFilename(GeListNode* node, int id, const Filename& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeTime(GeListNode* node, int id, const BaseTime& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeVector(GeListNode* node, int id, const Vector& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeMatrix(GeListNode* node, int id, const Matrix& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

void SetNodeData(GeListNode* node, int id, const GeData& value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, id, value, flags);
}

// Writes one component at a time, the counterpart of GetNodeSubVector. The three writes are
// independent: one that is refused does not hold back or undo the others.
void SetNodeSubVector(GeListNode* node, int id, int sub, const Vector& value, DESCFLAGS_SET flags) {
    if (!CheckNode(__func__, node)) return;
    for (int axis = 0; axis < 3; ++axis) node->SetParameter(ComponentAddress(id, sub, axis), value[axis], flags);
}

void SetNodeSplineData(GeListNode* node, int id, const SplineData* value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, AddressOf<SplineData>(id), CopyOrDefault(value), flags);
}

void SetNodeInExcludeData(GeListNode* node, int id, const InExcludeData* value, DESCFLAGS_SET flags) {
    WriteParameter(__func__, node, AddressOf<InExcludeData>(id), CopyOrDefault(value), flags);
}

void SetNodeBaseLink(GeListNode* node, int id, const BaseLink* link) {
    WriteParameter(__func__, node, id, link ? *link : BaseLink(), DESCFLAGS_SET::FORCESET);
}

void SetNodeLink(GeListNode* node, int id, const C4DAtomGoal* target) {
    WriteParameter(__func__, node, id, BaseLink(target), DESCFLAGS_SET::FORCESET);
}

// The check comes first so that a null node is reported under this function's name; SetNodeLink
// would otherwise print its own.
void SetNodeLinkShader(GeListNode* node, int id, const BaseShader* shader) {
    if (CheckNode(__func__, node)) SetNodeLink(node, id, shader);
}

// `xs` and `ys` must each hold `count` values, and so must `interpolations` when given. With xs
// {0, 1} and ys {1, 0} the knots become (1st) 0, 1 and (2nd) 1, 0, each with z 0. What `data` held
// before is lost even on failure.
bool InitializeSplineData(GeData& data, unsigned count, const double* xs, const double* ys,
                          const CustomSplineKnotInterpolation* interpolations) {
    // The default has to be in place before GetCustom, since `ramp` points into `data` and is
    // edited there.
    data = GeData::Default(SplineData::TypeId);
    SplineData* ramp = data.GetCustom<SplineData>();
    if (!ramp) return false;
    std::vector<CustomSplineKnot> knots(count);
    for (unsigned i = 0; i < count; ++i)
        knots[i] = {{xs[i], ys[i], 0}, interpolations ? interpolations[i] : CustomSplineKnotInterpolation::Cubic};
    ramp->SetRange(0, 1, RampStep, 0, 1, RampStep);
    return ramp->SetKnots(std::move(knots));
}

bool SetNodeSplinePositions(GeListNode* node, int id, unsigned count, const double* xs, const double* ys,
                            const CustomSplineKnotInterpolation* interpolations) {
    return SetNodeSplinePositions(node, AddressOf<SplineData>(id), count, xs, ys, interpolations);
}

// Builds the ramp in a local value first, so a failed build leaves the node's parameter untouched.
bool SetNodeSplinePositions(GeListNode* node, const DescID& id, unsigned count, const double* xs, const double* ys,
                            const CustomSplineKnotInterpolation* interpolations) {
    GeData data;
    return InitializeSplineData(data, count, xs, ys, interpolations) &&
           WriteParameter(__func__, node, id, std::move(data), DESCFLAGS_SET::NONE);
}

// Adds `steps` times the described step to the present value; negative `steps` go down. A null
// node or a missing description ends the call silently, ahead of the ReadParameter line.
void StepNodeParameter(GeListNode* node, int id, int steps) {
    Description description;
    if (!node || !node->GetDescription(&description)) return;
    const BaseContainer* settings = description.GetParameterI(id);
    GeData value;
    if (!settings || !ReadParameter(__func__, node, id, value)) return;

    const auto setting = [&](int key) { return settings->GetData(key).GetFloat(); };
    const double offset = setting(DESC_STEP) * steps;
    // Integers move by the truncated offset. With step 0.5 and 3 steps the offset is 1.5: an
    // integer 4 becomes 5, a real 4 becomes 5.5. With -3 steps the integer goes to 3, as
    // truncation is towards zero.
    const double next = value.GetFloat() + (value.GetType() == DA_LONG ? std::trunc(offset) : offset);
    // Limits are inclusive and the value is not clamped: at 9 with step 2 and maximum 10, the
    // result 11 is dropped and 9 stays. The negated form also rejects NaN, which fails both
    // comparisons.
    if (!(setting(DESC_MIN) <= next && next <= setting(DESC_MAX))) return;
    if (value.GetType() == DA_REAL) node->SetParameter(id, next);
    // The range test precedes the cast because converting a double outside the range of int is
    // undefined. Values of other types match neither line and stay unchanged.
    if (value.GetType() == DA_LONG && INT_MIN <= next && next <= INT_MAX) node->SetParameter(id, int(next));
}

// A null node is treated like one without a document, so it too falls back to the active document
// when that is allowed.
RenderData* GetNodeRenderData(const GeListNode* node, bool useActiveDocument) {
    const BaseDocument* doc = node ? node->GetDocument() : nullptr;
    if (!doc && useActiveDocument) doc = GetActiveDocument();
    return doc ? doc->GetActiveRenderData() : nullptr;
}

BaseContainer* GetNodeRenderDataSettings(const GeListNode* node, bool useActiveDocument) {
    RenderData* settings = GetNodeRenderData(node, useActiveDocument);
    return settings ? settings->GetDataInstance() : nullptr;
}

// For example, {1000, 5} gives 1000, {ID_USERDATA, 5} gives 5, and {ID_USERDATA} alone gives
// NOTOK. The depth is tested before the second level is read.
int GetDescriptionId(const DescID& id) {
    if (id[0].id != ID_USERDATA) return id[0].id;
    return id.GetDepth() >= 2 ? id[1].id : NOTOK;
}

bool BitmapButton_GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags,
                                int dirty) {
    data.SetCustomDataType(BitmapButtonStruct::TypeId, BitmapButtonStruct(node, id, dirty));
    // PARAM_GET tells the host that the value has been supplied; it is added so that the flags
    // already set survive.
    flags |= DESCFLAGS_GET::PARAM_GET;
    return true;
}

// Reads the container directly instead of calling GetParameter, which would lead back into the
// node's own GetDParameter. The node must not be null.
bool MapGetDParameter(const GeListNode* node, GeData& value, DESCFLAGS_GET& flags, int storedId) {
    value = node->GetDataInstance()->GetData(storedId);
    flags |= DESCFLAGS_GET::PARAM_GET;
    return true;
}

// Stores straight into the container for the same reason, and PARAM_SET marks the write as
// handled. It must use the same `storedId` as MapGetDParameter for the value to be found again.
bool MapSetDParameter(GeListNode* node, const GeData& value, DESCFLAGS_SET& flags, int storedId) {
    node->GetDataInstance()->SetData(storedId, value);
    flags |= DESCFLAGS_SET::PARAM_SET;
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
