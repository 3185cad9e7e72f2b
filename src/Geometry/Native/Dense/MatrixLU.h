#pragma once

#include "Geometry/Native/Dense/MatrixDyn.h"

namespace Quorvel::Geometry {

/// LU factors with partial pivoting, packed as LINPACK does: U on and above the diagonal, the negated multipliers
/// below it. Built for `float`.
template <class T>
class MatrixLU : public MatrixDyn<T> {
public:
    /// Factors a square matrix; any other leaves the factors as they were.
    MatrixLU& decompose(const MatrixDyn<T>& a);

    /// Writes the inverse of the factored matrix. That of a singular matrix has infinite or NaN elements.
    void inverseIn(MatrixDyn<T>& inverse) const;

    /// For each column, the row that was exchanged into its place.
    const VectorDyn<int>& GetPivots() const { return pivots_; }
    /// The last column whose pivot was zero; 0 also when there was none.
    int GetZeroPivotIndex() const { return zeroPivotIndex_; }
    /// The sign of the row permutation.
    int GetSign() const { return sign_; }

private:
    using BaseType = MatrixDyn<T>;

    void Eliminate(unsigned column);

    VectorDyn<int> pivots_;
    int zeroPivotIndex_ = 0;
    int sign_ = 1;
};

}  // namespace Quorvel::Geometry
