#pragma once

#include "Geometry/Native/Dense/MatrixDyn.h"

namespace Quorvel::Geometry {

/// The singular value decomposition A = U S V^T, after Golub, Kahan and Reinsch. Built for `float`.
template <class T>
class MatrixSVD {
public:
    /// False for a matrix with fewer rows than columns, and when the sweeps do not converge, as on NaN elements.
    bool decompose(const MatrixDyn<T>& a);

    /// The least-squares solution of A X = B. Singular values up to `tolerance` count as zero, and 0 asks for a
    /// tolerance at the rounding error. False when any did: `X` is then the solution of least norm.
    bool solve(const MatrixDyn<T>& B, MatrixDyn<T>& X, T tolerance) const;

    const MatrixDyn<T>& GetU() const { return U_; }
    const MatrixDyn<T>& GetV() const { return V_; }
    /// None negative, in no particular order.
    const VectorDyn<T>& GetSingularValues() const { return sigma_; }

private:
    /// Reduces `a` to the diagonal `sigma_` and a super-diagonal, and estimates its norm.
    T bidiagonalize(VectorDyn<T>& superDiagonal, const MatrixDyn<T>& a);
    /// Clears column `i` below the diagonal and gives the diagonal element.
    T left_householder(MatrixDyn<T>& a, unsigned i);
    /// Clears row `i` right of the super-diagonal and gives the super-diagonal element.
    T right_householder(MatrixDyn<T>& a, unsigned i);

    /// Rotates the super-diagonal away; false if it does not vanish.
    bool diagonalize(VectorDyn<T>& superDiagonal, T epsilon);
    /// The first index of the block that ends at `k` and has no negligible super-diagonal element.
    unsigned SplitBlock(VectorDyn<T>& superDiagonal, unsigned k, T epsilon);
    /// Clears super-diagonal element `l`, given that the singular value before it is negligible.
    void rip_through(VectorDyn<T>& superDiagonal, unsigned k, unsigned l, T epsilon);
    /// One implicit-shift QR step on the block from `l` to `k`.
    void Sweep(VectorDyn<T>& superDiagonal, unsigned k, unsigned l);

    MatrixDyn<T> U_;
    MatrixDyn<T> V_;
    VectorDyn<T> sigma_;
};

}  // namespace Quorvel::Geometry
