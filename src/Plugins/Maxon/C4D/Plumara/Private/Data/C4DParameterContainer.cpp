/*
 * Passes an operator's parameter reads and writes on to the node that holds the values.
 * `GetNodeParamId` turns the operator's index into the node's id, and `ReadValue` fetches the
 * present value, whose type decides whether the access goes ahead. Single values are written
 * through `WriteIfSameType`, while lists go to the node's arrays or, for a spline, to its ramp.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/C4DParameterContainer.h"

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector3f;

GeListNode* C4DParameterContainer::GetNode() const {
    // A cast across to a sibling base: the object's class has to derive from `NodeData` as well,
    // or the cast throws `std::bad_cast`.
    return dynamic_cast<const NodeData&>(*this).Get();
}

int C4DParameterContainer::GetNodeParamId(int index) const {
    const std::map<int, int>& ids = GetParamPlugs();
    const auto found = ids.find(index);
    return index < 0 || found == ids.end() ? NOTOK : found->second;
}

GeData C4DParameterContainer::ReadValue(int index) const {
    const int id = GetNodeParamId(index);
    // Ids of 0 and below count as not mapped. The empty value returned for them has the type
    // `DA_NIL`.
    return id > 0 ? GetNode()->GetParameter(id) : GeData();
}

bool C4DParameterContainer::HoldsList(int index) const {
    // This is also true for a parameter that is not mapped, so callers test the id as well.
    return ReadValue(index).GetType() == DA_NIL;
}

void C4DParameterContainer::WriteIfSameType(int index, GeData value) {
    // An unmapped parameter reads as `DA_NIL`, which matches none of the values passed in here, so
    // `SetParameter` is not reached with an id of -1.
    if (ReadValue(index).GetType() == value.GetType()) GetNode()->SetParameter(GetNodeParamId(index), std::move(value));
}

// Single values

void C4DParameterContainer::SetParameterValue(int index, int value) {
    WriteIfSameType(index, value);
}

void C4DParameterContainer::SetParameterValue(int index, bool value) {
    // The host keeps booleans as integers, so true is written as 1 and passes the type check as
    // `DA_LONG`.
    SetParameterValue(index, int{value});
}

void C4DParameterContainer::SetParameterValue(int index, float value) {
    // In double, so that the operator reads back the float that it was given.
    WriteIfSameType(index, double{value} / GetOperatorFactor(index));
}

void C4DParameterContainer::SetParameterValue(int index, const Vector3f& value) {
    const Vector vector = GetHostValue(value);
    WriteIfSameType(index, vector);
}

void C4DParameterContainer::SetParameterValue(int index, const wchar_t* text) {
    const String string = ToMaxonString(std::wstring_view(text ? text : L""));
    // The present type picks the form of the text. If it is neither a file name nor a string, the
    // string does not match and nothing is written. Null text counts as empty.
    WriteIfSameType(index, ReadValue(index).GetType() == DA_FILENAME ? GeData(Filename(string)) : GeData(string));
}

void C4DParameterContainer::GetParameterValue(int index, int& value) const {
    if (const GeData data = ReadValue(index); data.GetType() == DA_LONG) value = data.GetInt32();
}

void C4DParameterContainer::GetParameterValue(int index, bool& value) const {
    // Starting from the caller's value keeps it unchanged when the read below finds nothing to
    // give.
    int number = value;
    GetParameterValue(index, number);
    value = number != 0;
}

void C4DParameterContainer::GetParameterValue(int index, float& value) const {
    // The inverse of the setter: with a factor of 100, an operator value of 50 is stored as 0.5
    // and reads back as 50. The factor must therefore not be 0.
    if (const GeData data = ReadValue(index); data.GetType() == DA_REAL)
        value = static_cast<float>(data.GetFloat() * GetOperatorFactor(index));
}

void C4DParameterContainer::GetParameterValue(int index, Vector3f& value) const {
    if (const GeData data = ReadValue(index); data.GetType() == DA_VECTOR) value = GetCommonValue(data.GetVector());
}

void C4DParameterContainer::GetParameterValue(int index, const wchar_t*& text) const {
    const GeData data = ReadValue(index);
    if (data.GetType() != DA_STRING && data.GetType() != DA_FILENAME) return;
    // The buffer outlives the call, so the returned pointer stays usable until the next text is
    // read on this thread. A parameter without text returns earlier and leaves both the buffer and
    // `text` alone.
    thread_local std::wstring buffer;
    buffer = ToWString(data.GetType() == DA_STRING ? data.GetString() : data.GetFilename().GetString());
    text = buffer.c_str();
}

// Lists

void C4DParameterContainer::SetParameterValue(int index, Span<const int> values) {
    if (const int id = GetNodeParamId(index); id > 0) SetNodeIntegerArray(GetNode(), id, values);
}

void C4DParameterContainer::SetParameterValue(int index, Span<const float> values) {
    const int id = GetNodeParamId(index);
    if (id <= 0) return;
    if (ReadValue(index).GetType() != SplineData::TypeId) {
        // One knot takes two numbers, so fewer than 2 values hold no complete knot and leave the
        // ramp alone.
        SetNodeFloatArray(GetNode(), id, values);
    } else if (values.size() >= 2) {
        RampAttributeFunction ramp;
        ramp.Set(GetNode(), id);
        ramp.SetData(values);
    }
}

void C4DParameterContainer::SetParameterValue(int index, Span<const Vector3f> values) {
    if (const int id = GetNodeParamId(index); id > 0) SetNodeVectorArray(GetNode(), id, values);
}

void C4DParameterContainer::GetParameterValue(int index, std::vector<int>& values) const {
    const int id = GetNodeParamId(index);
    GeData holder;
    // The id is tested first, since `HoldsList` alone would let an unmapped parameter through to
    // the array lookup with -1.
    if (const auto* array = id > 0 && HoldsList(index) ? GetNodeIntegerArray(GetNode(), id, holder) : nullptr)
        array->GetVectorOfInt(values);
}

void C4DParameterContainer::GetParameterValue(int index, std::vector<float>& values) const {
    GeData holder = ReadValue(index);
    if (holder.GetType() == CUSTOMDATATYPE_SPLINE) return GetRampValues(holder, values);
    const int id = GetNodeParamId(index);
    // `holder` has two uses: its type is tested first, and then `GetNodeFloatArray` puts the copy
    // of the array into it. The test has to come before that call.
    if (const auto* array = id > 0 && holder.GetType() == DA_NIL ? GetNodeFloatArray(GetNode(), id, holder) : nullptr)
        array->GetVectorOfFloat(values);
}

void C4DParameterContainer::GetParameterValue(int index, std::vector<Vector3f>& values) const {
    const int id = GetNodeParamId(index);
    GeData holder;
    if (const auto* array = id > 0 && HoldsList(index) ? GetNodeVectorArray(GetNode(), id, holder) : nullptr)
        array->GetVectorOfVector3(values);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
