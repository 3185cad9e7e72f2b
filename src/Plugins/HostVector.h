#pragma once

#include <concepts>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Plugins {

/// A host's own vector class: three doubles named x, y and z.
template <class V>
concept VectorOfDoubles =
    sizeof(V) == 3 * sizeof(double) &&
    std::same_as<decltype(V::x), double>&& std::same_as<decltype(V::y), double>&& std::same_as<decltype(V::z), double>;

/// A vector in the host's precision. It converts to and from the host's own class, which this layer does not know.
struct HostVector {
    double x = 0, y = 0, z = 0;

    constexpr HostVector() = default;
    constexpr HostVector(double x, double y, double z) : x(x), y(y), z(z) {}

    template <VectorOfDoubles V>
    constexpr HostVector(const V& other) : x(other.x), y(other.y), z(other.z) {}

    template <VectorOfDoubles V>
    constexpr operator V() const {
        return {x, y, z};
    }
};

// `GetCommonValue` gives the engine's form of a host value, and `GetHostValue` the host's form of an engine value.

constexpr Geometry::Vector3f GetCommonValue(const HostVector& vector) {
    return {vector.x, vector.y, vector.z};
}

constexpr HostVector GetHostValue(const Geometry::Vector3f& vector) {
    return {vector.x(), vector.y(), vector.z()};
}

}  // namespace Quorvel::Plugins
