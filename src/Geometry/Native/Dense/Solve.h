#pragma once

#include "Geometry/Native/Dense/MatrixLU.h"
#include "Geometry/Native/Dense/MatrixSVD.h"

namespace Quorvel::Geometry {

/// Solves A X = B. A square system always reports success, and gives infinite or NaN elements if it is singular.
/// Any other is solved by least squares, as `MatrixSVD::solve` does.
template <class T>
bool Solve(const MatrixDyn<T>& A, const MatrixDyn<T>& B, MatrixDyn<T>& X) {
    if (A.N() == A.M()) {
        MatrixLU<T> factors;
        factors.decompose(A).inverseIn(factors);
        X = factors * B;
        return true;
    }
    MatrixSVD<T> factors;
    const bool isDecomposed = factors.decompose(A);
    return factors.solve(B, X, 0) && isDecomposed;
}

}  // namespace Quorvel::Geometry
