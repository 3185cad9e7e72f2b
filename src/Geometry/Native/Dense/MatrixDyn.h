#pragma once

#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <utility>

#include "NativeTools/Assert.h"

namespace Quorvel::Geometry {

/// A matrix whose size is chosen at run time, stored column after column.
template <class T>
class MatrixDyn {
public:
    MatrixDyn() = default;

    /// All zeros.
    MatrixDyn(unsigned rows, unsigned columns)
        : rows_(rows), columns_(columns), elements_(std::size_t{rows} * columns) {}

    static MatrixDyn Identity(unsigned size) {
        MatrixDyn identity(size, size);
        for (unsigned i = 0; i < size; ++i) identity(i, i) = 1;
        return identity;
    }

    /// The number of rows.
    unsigned N() const { return rows_; }
    /// The number of columns.
    unsigned M() const { return columns_; }

    T& operator()(unsigned row, unsigned column) { return elements_[std::size_t{column} * rows_ + row]; }
    const T& operator()(unsigned row, unsigned column) const { return elements_[std::size_t{column} * rows_ + row]; }

    /// The `nc` rows from row `n` on of the `mc` columns from column `m` on; zeros if that reaches past the matrix.
    MatrixDyn get(unsigned n, unsigned m, unsigned nc, unsigned mc) const {
        MatrixDyn block(nc, mc);
        const bool isInside = std::size_t{n} + nc <= N() && std::size_t{m} + mc <= M();
        if (!QV_VERIFY_AS(isInside, "!( ( n + nc ) > N() || ( m + mc ) > M() )")) return block;
        for (unsigned column = 0; column < mc; ++column)
            for (unsigned row = 0; row < nc; ++row) block(row, column) = (*this)(n + row, m + column);
        return block;
    }

    MatrixDyn transposed() const {
        MatrixDyn result(M(), N());
        for (unsigned column = 0; column < M(); ++column)
            for (unsigned row = 0; row < N(); ++row) result(column, row) = (*this)(row, column);
        return result;
    }

    /// Transposes in place.
    MatrixDyn& transpose() { return *this = transposed(); }

    /// The matrix product. Throws unless `a` has as many columns as `b` has rows.
    friend MatrixDyn operator*(const MatrixDyn& a, const MatrixDyn& b) {
        QV_REQUIRE_ARGUMENT(a.M() == b.N());
        MatrixDyn product(a.N(), b.M());
        for (unsigned column = 0; column < b.M(); ++column) {
            for (unsigned k = 0; k < a.M(); ++k) {
                const T factor = b(k, column);
                for (unsigned row = 0; row < a.N(); ++row) product(row, column) += a(row, k) * factor;
            }
        }
        return product;
    }

private:
    /// Fitting a strand of ordinary length stays within this, and so off the heap.
    static constexpr std::size_t InlineCapacity = 320;

    unsigned rows_ = 0;
    unsigned columns_ = 0;
    boost::container::small_vector<T, InlineCapacity> elements_;
};

/// A matrix of one column.
template <class T>
class VectorDyn : public MatrixDyn<T> {
public:
    VectorDyn() = default;
    explicit VectorDyn(unsigned size) : MatrixDyn<T>(size, 1) {}

    T& operator[](unsigned index) { return (*this)(index, 0); }
    const T& operator[](unsigned index) const { return (*this)(index, 0); }
};

}  // namespace Quorvel::Geometry
