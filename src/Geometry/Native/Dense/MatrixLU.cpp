/*
 * Factors a square matrix by elimination with row exchanges, then builds the inverse within a
 * single matrix. `decompose` copies its argument and eliminates column by column; `inverseIn`
 * inverts the upper factor, then applies the lower factor and the exchanges from the last column
 * back. Both sides share the negated multipliers and `pivots_`, so a change of storage must reach
 * all of these steps.
 */
#include "Geometry/Native/Dense/MatrixLU.h"

#include <cmath>

namespace Quorvel::Geometry {
namespace {

template <class T>
unsigned FindPivotRow(const MatrixDyn<T>& a, unsigned column) {
    unsigned pivot = column;
    for (unsigned row = column + 1; row < a.N(); ++row)
        if (std::abs(a(row, column)) > std::abs(a(pivot, column))) pivot = row;
    return pivot;
}

template <class T>
void InvertUpperTriangle(MatrixDyn<T>& a) {
    for (unsigned k = 0; k < a.N(); ++k) {
        a(k, k) = 1 / a(k, k);
        for (unsigned i = 0; i < k; ++i) a(i, k) *= -a(k, k);
        for (unsigned j = k + 1; j < a.N(); ++j) {
            // The entry is taken out first because the loop below writes the same cell. With U =
            // [2 4; 0 5], the 4 becomes 4 * 0.5 = 2 here and 2 * -0.2 = -0.4 at the next `k`.
            const T factor = std::exchange(a(k, j), T(0));
            for (unsigned i = 0; i <= k; ++i) a(i, j) += factor * a(i, k);
        }
    }
}

template <class T>
void MultiplyByInverseOfLower(MatrixDyn<T>& a, const VectorDyn<int>& pivots) {
    const unsigned size = a.N();
    VectorDyn<T> multipliers(size);
    for (unsigned k = size; k-- > 0;) {
        for (unsigned i = k + 1; i < size; ++i) multipliers[i] = std::exchange(a(i, k), T(0));
        for (unsigned j = k + 1; j < size; ++j)
            for (unsigned i = 0; i < size; ++i) a(i, k) += multipliers[j] * a(i, j);
        if (const unsigned pivot = pivots[k]; pivot != k)
            for (unsigned i = 0; i < size; ++i) std::swap(a(i, k), a(i, pivot));
    }
}

}  // namespace

template <class T>
MatrixLU<T>& MatrixLU<T>::decompose(const MatrixDyn<T>& a) {
    if (!QV_VERIFY(a.N() == a.M())) return *this;
    BaseType::operator=(a);
    pivots_ = VectorDyn<int>(a.N());
    zeroPivotIndex_ = 0;
    sign_ = 1;
    for (unsigned column = 0; column < a.N(); ++column) Eliminate(column);
    return *this;
}

template <class T>
void MatrixLU<T>::Eliminate(unsigned column) {
    BaseType& a = *this;
    const unsigned pivot = FindPivotRow(a, column);
    pivots_[column] = static_cast<int>(pivot);
    if (a(pivot, column) == 0) {
        zeroPivotIndex_ = static_cast<int>(column);
        // No multipliers are formed, and the zero stays on the diagonal, where inversion divides
        // by it.
        return;
    }
    if (pivot != column) {
        // Multipliers left of `column` are not exchanged; `MultiplyByInverseOfLower` relies on
        // this when it alternates multipliers and exchanges.
        for (unsigned j = column; j < a.M(); ++j) std::swap(a(pivot, j), a(column, j));
        sign_ = -sign_;
    }
    for (unsigned i = column + 1; i < a.N(); ++i) a(i, column) = -a(i, column) / a(column, column);
    for (unsigned j = column + 1; j < a.M(); ++j)
        for (unsigned i = column + 1; i < a.N(); ++i) a(i, j) += a(i, column) * a(column, j);
}

template <class T>
void MatrixLU<T>::inverseIn(MatrixDyn<T>& inverse) const {
    if (!QV_VERIFY(BaseType::N() == BaseType::M())) return;
    // In-place use skips the copy and overwrites the factors, so another inverse needs a new
    // `decompose`.
    if (&inverse != this) inverse = *this;
    InvertUpperTriangle(inverse);
    MultiplyByInverseOfLower(inverse, pivots_);
}

template class MatrixLU<float>;

}  // namespace Quorvel::Geometry
