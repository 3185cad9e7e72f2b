#pragma once

#include "Plugins/HostVector.h"

namespace Quorvel::Plugins {

/// A host's own matrix class: an offset `off` and three axes `v1` to `v3`.
template <class M>
concept MatrixOfDoubles = VectorOfDoubles<decltype(M::off)> && VectorOfDoubles<decltype(M::v3)>;

/// A transform in the host's precision. It converts to and from the host's own class, which this layer does not know.
struct HostMatrix {
    HostVector off, v1{1, 0, 0}, v2{0, 1, 0}, v3{0, 0, 1};

    HostMatrix() = default;

    explicit HostMatrix(const Geometry::Xform3f& transform)
        : off(GetHostValue(transform.column(3))),
          v1(GetHostValue(transform.column(0))),
          v2(GetHostValue(transform.column(1))),
          v3(GetHostValue(transform.column(2))) {}

    template <MatrixOfDoubles M>
    HostMatrix(const M& other) : off(other.off), v1(other.v1), v2(other.v2), v3(other.v3) {}

    template <MatrixOfDoubles M>
    operator M() const {
        return {off, v1, v2, v3};
    }
};

inline Geometry::Xform3f GetCommonValue(const HostMatrix& m) {
    return Geometry::Xform3f::FromColumns(GetCommonValue(m.v1), GetCommonValue(m.v2), GetCommonValue(m.v3),
                                          GetCommonValue(m.off));
}

}  // namespace Quorvel::Plugins
