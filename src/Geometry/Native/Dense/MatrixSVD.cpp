/*
 * Computes a singular value decomposition in two stages and solves linear systems with it.
 * Reflections first reduce a copy of the matrix to two diagonals, then plane rotations shrink the
 * upper one until it is negligible, working from the last singular value to the first. Each
 * reflection or rotation is also applied to `U_` or `V_`, so the product of the factors keeps
 * matching the input. `solve` only reads these results and therefore needs a successful
 * `decompose` before it.
 */
#include "Geometry/Native/Dense/MatrixSVD.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel::Geometry {
namespace {

/// A singular value takes two or three sweeps as a rule.
constexpr int MaxSweepsPerValue = 100;

/// The reflection that takes a vector to the axis of its element `first`, leaving the elements before it alone.
template <class T>
class Reflector {
public:
    template <class GetElement>
    Reflector(unsigned first, unsigned size, const GetElement& element) : first_(first), normal_(size) {
        // Dividing by the sum of magnitudes keeps the squares in range: 1e30 fits in a float, but
        // its square does not. A zero vector returns early and leaves a reflector that changes
        // nothing.
        T scale = 0;
        for (unsigned i = first; i < size; ++i) scale += std::abs(element(i));
        if (scale == 0) return;

        T lengthSquared = 0;
        for (unsigned i = first; i < size; ++i) {
            normal_[i] = element(i) / scale;
            lengthSquared += normal_[i] * normal_[i];
        }
        // The height takes the sign opposite to the first element, so the subtraction below cannot
        // cancel. For (3, 4) the scale is 7, the height -5/7, the first normal element 8/7 and the
        // image -5.
        const T height = normal_[first] > 0 ? -std::sqrt(lengthSquared) : std::sqrt(lengthSquared);
        // Half the squared length of the normal as it will be after the next line; `Reflect`
        // divides by it. For (3, 4) it is 25/49 + 15/49 = 40/49.
        halfNormalLengthSquared_ = lengthSquared - normal_[first] * height;
        normal_[first] -= height;
        image_ = height * scale;
    }

    /// The one element that is left of the vector.
    T GetImage() const { return image_; }

    void ReflectColumns(MatrixDyn<T>& a, unsigned firstColumn) const {
        for (unsigned column = firstColumn; column < a.M(); ++column)
            Reflect([&](unsigned i) -> T& { return a(i, column); });
    }

    void ReflectRows(MatrixDyn<T>& a, unsigned firstRow) const {
        for (unsigned row = firstRow; row < a.N(); ++row) Reflect([&](unsigned i) -> T& { return a(row, i); });
    }

private:
    template <class GetElement>
    void Reflect(const GetElement& element) const {
        if (halfNormalLengthSquared_ == 0) return;
        T dot = 0;
        for (unsigned i = first_; i < normal_.N(); ++i) dot += normal_[i] * element(i);
        const T factor = dot / halfNormalLengthSquared_;
        for (unsigned i = first_; i < normal_.N(); ++i) element(i) -= factor * normal_[i];
    }

    unsigned first_;
    VectorDyn<T> normal_;
    T halfNormalLengthSquared_ = 0;
    T image_ = 0;
};

/// The plane rotation that takes (x, y) to (length, 0).
template <class T>
struct Givens {
    // A zero vector gives the identity rotation instead of a division by zero. (3, 4) gives length
    // 5, cosine 0.6 and sine 0.8.
    Givens(T x, T y) : length(std::hypot(x, y)), cos(length == 0 ? 1 : x / length), sin(length == 0 ? 0 : y / length) {}

    void Rotate(T& x, T& y) const {
        const T rotatedX = x * cos + y * sin;
        y = y * cos - x * sin;
        x = rotatedX;
    }

    void RotateColumns(MatrixDyn<T>& a, unsigned i, unsigned j) const {
        for (unsigned row = 0; row < a.N(); ++row) Rotate(a(row, i), a(row, j));
    }

    // Must stay declared before `cos` and `sin`, whose initialisers read it.
    T length;
    T cos;
    T sin;
};

/// The first element of the shifted block, the shift coming from the block's last two rows.
template <class T>
T GetShiftedStart(const VectorDyn<T>& sigma, const VectorDyn<T>& superDiagonal, unsigned k, unsigned l) {
    // `x` and `y` are divisors below. `SplitBlock` ends a block at any diagonal element before `k`
    // that is within epsilon, which keeps both away from zero.
    const T x = sigma[l], y = sigma[k - 1], z = sigma[k];
    const T g = superDiagonal[k - 1], h = superDiagonal[k];
    const T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
    const T root = std::sqrt(f * f + 1);
    // The root is added with the sign of `f`, so the two cannot cancel.
    return ((x - z) * (x + z) + h * (y / (f + (f < 0 ? -root : root)) - h)) / x;
}

}  // namespace

template <class T>
bool MatrixSVD<T>::decompose(const MatrixDyn<T>& a) {
    const unsigned M = a.N();
    const unsigned N = a.M();
    if (!QV_VERIFY(M >= N)) return false;

    U_ = MatrixDyn<T>::Identity(M);
    V_ = MatrixDyn<T>::Identity(N);
    sigma_ = VectorDyn<T>(N);
    VectorDyn<T> superDiagonal(N);
    const T norm = bidiagonalize(superDiagonal, a);
    return std::isfinite(norm) && diagonalize(superDiagonal, std::numeric_limits<T>::epsilon() * norm);
}

template <class T>
T MatrixSVD<T>::bidiagonalize(VectorDyn<T>& superDiagonal, const MatrixDyn<T>& a) {
    MatrixDyn<T> work = a;
    T norm = 0;
    for (unsigned i = 0; i < a.M(); ++i) {
        sigma_[i] = left_householder(work, i);
        // Element i + 1 joins columns i and i + 1, so `superDiagonal[0]` stands for no matrix
        // element.
        if (i + 1 < a.M()) superDiagonal[i + 1] = right_householder(work, i);
        const T columnNorm = std::abs(sigma_[i]) + std::abs(superDiagonal[i]);
        // A NaN is taken over explicitly, and no later comparison can replace it, so `decompose`
        // sees it and stops before the sweeps.
        if (columnNorm > norm || std::isnan(columnNorm)) norm = columnNorm;
    }
    return norm;
}

template <class T>
T MatrixSVD<T>::left_householder(MatrixDyn<T>& a, unsigned i) {
    const Reflector<T> reflector(i, a.N(), [&](unsigned row) { return a(row, i); });
    // Column `i` itself is not updated: its one remaining element is the image, and later steps do
    // not read the column.
    reflector.ReflectColumns(a, i + 1);
    reflector.ReflectRows(U_, 0);
    return reflector.GetImage();
}

template <class T>
T MatrixSVD<T>::right_householder(MatrixDyn<T>& a, unsigned i) {
    const Reflector<T> reflector(i + 1, a.M(), [&](unsigned column) { return a(i, column); });
    reflector.ReflectRows(a, i + 1);
    reflector.ReflectRows(V_, 0);
    return reflector.GetImage();
}

template <class T>
bool MatrixSVD<T>::diagonalize(VectorDyn<T>& superDiagonal, T epsilon) {
    for (unsigned k = sigma_.N(); k-- > 0;) {
        for (int sweeps = 0;; ++sweeps) {
            // The split is tested before the sweep limit, so the result of the last permitted
            // sweep still counts.
            const unsigned l = SplitBlock(superDiagonal, k, epsilon);
            if (l == k) break;
            if (sweeps == MaxSweepsPerValue) return false;
            Sweep(superDiagonal, k, l);
        }
        if (sigma_[k] < 0) {
            sigma_[k] = -sigma_[k];
            // Flipping the column of `V_` along with the value leaves the product of the factors
            // unchanged.
            for (unsigned row = 0; row < V_.N(); ++row) V_(row, k) = -V_(row, k);
        }
    }
    return true;
}

template <class T>
unsigned MatrixSVD<T>::SplitBlock(VectorDyn<T>& superDiagonal, unsigned k, T epsilon) {
    for (unsigned l = k; l > 0; --l) {
        if (std::abs(superDiagonal[l]) <= epsilon) return l;
        if (std::abs(sigma_[l - 1]) <= epsilon) {
            rip_through(superDiagonal, k, l, epsilon);
            return l;
        }
    }
    return 0;
}

template <class T>
void MatrixSVD<T>::rip_through(VectorDyn<T>& superDiagonal, unsigned k, unsigned l, T epsilon) {
    T cos = 0;
    T sin = 1;
    for (unsigned i = l; i <= k; ++i) {
        // The part of the element that the previous rotation moved into row l - 1. With
        // `sigma_[l]` = 3 and element 4, the first pass stores length 5 and clears the element;
        // the next element e then splits into 0.6 e kept and -0.8 e carried.
        const T carried = sin * superDiagonal[i];
        superDiagonal[i] *= cos;
        if (std::abs(carried) <= epsilon) return;

        const Givens<T> rotation(sigma_[i], -carried);
        sigma_[i] = rotation.length;
        rotation.RotateColumns(U_, l - 1, i);
        cos = rotation.cos;
        sin = rotation.sin;
    }
}

template <class T>
void MatrixSVD<T>::Sweep(VectorDyn<T>& superDiagonal, unsigned k, unsigned l) {
    // Each rotation pushes an element outside the two diagonals, the bulge, one place towards the end of the block.
    T lead = GetShiftedStart(sigma_, superDiagonal, k, l);
    T bulge = superDiagonal[l + 1];
    for (unsigned i = l; i < k; ++i) {
        const Givens<T> right(lead, bulge);
        // The first rotation comes from the shift, not from an element of the matrix, so its
        // length is not stored.
        superDiagonal[i] = i == l ? 0 : right.length;
        right.Rotate(sigma_[i], superDiagonal[i + 1]);
        // The right rotation creates an element below the diagonal; the left rotation removes it
        // and creates the next one above the super-diagonal.
        bulge = sigma_[i + 1] * right.sin;
        sigma_[i + 1] *= right.cos;
        right.RotateColumns(V_, i, i + 1);

        const Givens<T> left(sigma_[i], bulge);
        sigma_[i] = left.length;
        left.Rotate(superDiagonal[i + 1], sigma_[i + 1]);
        left.RotateColumns(U_, i, i + 1);
        // Element i + 2 would lie beyond the block, and at the last `k` beyond the vector.
        if (i + 1 == k) break;
        lead = superDiagonal[i + 1];
        bulge = superDiagonal[i + 2] * left.sin;
        superDiagonal[i + 2] *= left.cos;
    }
}

template <class T>
bool MatrixSVD<T>::solve(const MatrixDyn<T>& B, MatrixDyn<T>& X, T tolerance) const {
    if (!QV_VERIFY(B.N() == U_.N())) return false;
    const unsigned count = sigma_.N();
    if (tolerance == 0) {
        T largest = 0;
        for (unsigned i = 0; i < count; ++i) largest = std::max(largest, sigma_[i]);
        // Scales with the largest value, so multiplying the matrix by a constant does not change
        // which values are kept.
        tolerance = largest * static_cast<T>(count) * std::numeric_limits<T>::epsilon();
    }

    MatrixDyn<T> weights = U_.get(0, 0, U_.N(), count).transposed() * B;
    bool hasFullRank = true;
    for (unsigned i = 0; i < count; ++i) {
        // The comparison is strict so that a zero matrix, whose tolerance is also 0, keeps nothing
        // and avoids 0 / 0.
        const bool isKept = sigma_[i] > tolerance;
        hasFullRank &= isKept;
        for (unsigned column = 0; column < B.M(); ++column)
            weights(i, column) = isKept ? weights(i, column) / sigma_[i] : 0;
    }
    // `B` is no longer read at this point, so `X` may be the same object.
    X = V_ * weights;
    return hasFullRank;
}

template class MatrixSVD<float>;

}  // namespace Quorvel::Geometry
