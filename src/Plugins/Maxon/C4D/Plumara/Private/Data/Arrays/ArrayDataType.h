#pragma once

// The arrays as data types of the host. Descriptions declare them as BOOL_ARRAY, LONG_ARRAY, REAL_ARRAY, VECTOR_ARRAY
// and SPLINE_ARRAY.
namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool RegisterBooleanArrayDataType();
bool RegisterIntegerArrayDataType();
bool RegisterFloatArrayDataType();
bool RegisterVectorArrayDataType();
bool RegisterSplineArrayDataType();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
