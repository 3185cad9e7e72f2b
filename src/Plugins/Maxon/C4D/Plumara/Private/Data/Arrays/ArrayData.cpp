#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayData.h"

#include <functional>

#include "Platform/Host/Values/HyperFile.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/HostVector.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

template <class Value>
bool ReadInto(IArrayData& array, unsigned index, HyperFile& file, bool (HyperFile::*read)(Value&)) {
    Value value{};
    if (!(file.*read)(value)) return false;
    array.SetElement(index, std::move(value));
    return true;
}

}  // namespace

void BooleanArrayData::SetArray(const std::vector<bool>& values) {
    Assign(values, [](bool value) { return value; });
}

void BooleanArrayData::GetVectorOfBool(std::vector<bool>& values) const {
    Extract(values, std::mem_fn(&GeData::GetBool));
}

bool BooleanArrayData::ReadElement(HyperFile& file, unsigned index) {
    return ReadInto(*this, index, file, &HyperFile::ReadBool);
}

void IntegerArrayData::SetArray(Span<const int> values) {
    Assign(values, std::identity());
}

void IntegerArrayData::GetVectorOfInt(std::vector<int>& values) const {
    Extract(values, std::mem_fn(&GeData::GetInt32));
}

void IntegerArrayData::GetVectorOfUnsigned(std::vector<unsigned>& values) const {
    Extract(values, std::mem_fn(&GeData::GetInt32));
}

bool IntegerArrayData::ReadElement(HyperFile& file, unsigned index) {
    return ReadInto(*this, index, file, &HyperFile::ReadInt32);
}

void FloatArrayData::SetArray(Span<const double> values) {
    Assign(values, std::identity());
}

void FloatArrayData::SetArray(Span<const float> values) {
    Assign(values, [](double value) { return value; });
}

void FloatArrayData::GetVectorOfFloat(std::vector<float>& values) const {
    Extract(values, std::mem_fn(&GeData::GetFloat));
}

bool FloatArrayData::ReadElement(HyperFile& file, unsigned index) {
    return ReadInto(*this, index, file, &HyperFile::ReadFloat);
}

void VectorArrayData::SetArray(Span<const Vector> values) {
    Assign(values, std::identity());
}

void VectorArrayData::SetArray(Span<const Geometry::Vector3f> values) {
    Assign(values, [](const Geometry::Vector3f& value) -> Vector { return GetHostValue(value); });
}

void VectorArrayData::GetVectorOfVector(std::vector<Vector>& values) const {
    Extract(values, std::mem_fn(&GeData::GetVector));
}

void VectorArrayData::GetVectorOfVector3(std::vector<Geometry::Vector3f>& values) const {
    Extract(values, [](const GeData& element) { return GetCommonValue(element.GetVector()); });
}

bool VectorArrayData::ReadElement(HyperFile& file, unsigned index) {
    return ReadInto(*this, index, file, &HyperFile::ReadVector);
}

const SplineData* SplineArrayData::GetSpline(unsigned index) const {
    return GetElement(index).GetCustom<SplineData>();
}

bool SplineArrayData::ReadElement(HyperFile& file, unsigned index) {
    return ReadInto(*this, index, file, &HyperFile::ReadGeData);
}

String SplineArrayData::ToString(const GeData& element) const {
    const SplineData* spline = element.GetCustom<SplineData>();
    return "(GeData " + String::IntToString(spline ? spline->GetKnotCount() : -1) + " knots)";
}

}  // namespace Quorvel::Plugins::Maxon::C4D
