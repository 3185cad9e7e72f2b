#pragma once

// Short texts of values, for diagnostics.

#include <string>
#include <vector>

#include "Platform/Host/Values/DescID.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// "(2=5,-7)", or with indices "(2=0:5,1:-7)". For bool, int, long, unsigned, `HostVector` and `std::string`.
template <class T>
std::string ToString(const std::vector<T>& values, bool withIndices = false);

/// "(id,type,creator)"
std::string ToString(const DescLevel& level);
std::string ToString(const DescID& id);

// Vectors, matrices and boxes have two decimals.
std::string ToString(const Vector& vector);
std::string ToString(const Vector32& vector);
std::string ToString(const Matrix& matrix);
std::string ToString(const Matrix32& matrix);
std::string ToString(const Matrix4d& matrix);
std::string ToString(const Matrix4d32& matrix);
std::string ToString(const Geometry::Vector3f& vector);
std::string ToString(const Geometry::Xform3f& transform);
std::string ToString(const Geometry::Box3f& box);

}  // namespace Quorvel::Plugins::Maxon::C4D
