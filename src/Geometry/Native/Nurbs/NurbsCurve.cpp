/*
 * Evaluates a B-spline with weighted control points and fits one to a run of points by least
 * squares. Evaluation goes from a parameter to its knot span, to the degree + 1 basis values
 * there, to a sum over as many control points. A fit turns points into chord-length parameters,
 * those into knots, and both into normal equations for the inner control points; the end ones are
 * pinned. Bands give those equations first, with full matrices as the fallback. Span lookup reads
 * the stored degree, knots and control point count, so a fit overwrites these before it knows
 * whether it succeeds.
 */
#include "Geometry/Native/Nurbs/NurbsCurve.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <utility>

#include "Geometry/Native/Dense/Solve.h"
#include "Geometry/Native/Nurbs/Binomial.h"
#include "Geometry/Native/Nurbs/DegreeElevator.h"

namespace Quorvel::Geometry {
namespace {

/// Scratch room that stays off the heap for an ordinary strand.
template <class T>
using Scratch = boost::container::small_vector<T, 64>;

// Drops the last coordinate without dividing by it, so the result is a position only where the
// weight is 1. `deriveAt` wants exactly this undivided part.
template <int N, class T>
Matrix<N, 1, T> WithoutWeight(const Matrix<N + 1, 1, T>& point) {
    return Matrix<N, 1, T>::Generate([&](int i) { return point[i]; });
}

// A weight of 1 makes the homogeneous coordinates equal to the position, so fitted curves come out
// non-rational.
template <int N, class T>
Matrix<N + 1, 1, T> WithUnitWeight(const Matrix<N, 1, T>& point) {
    return Matrix<N + 1, 1, T>::Generate([&](int i) { return i < N ? point[i] : T(1); });
}

// `parameters` must have room for one value per point. With no points nothing is written and the
// length is 0.
template <int N, class T>
T ComputeChordParameters(Span<const Matrix<N, 1, T>> points, Span<T> parameters) {
    if (points.empty()) return 0;
    const int last = points.size() - 1;
    T length = 0;
    // The array holds the length of each leg first, and the next loop turns it into running shares
    // in place. Points at 0, 1 and 4 on a line give lengths 1 and 3, and then 0, 0.25 and 1.
    for (int i = 1; i <= last; ++i) {
        parameters[i] = Distance(points[i], points[i - 1]);
        length += parameters[i];
    }
    parameters[0] = 0;
    // Has to ascend: each step reads its own entry as a length and the one before as a finished
    // share. A length that is NaN fails the test too and gives even shares, as coinciding points
    // do: 0, 1/3, 2/3, 1 for four of them.
    for (int i = 1; i < last; ++i)
        parameters[i] =
            length > 0 ? parameters[i - 1] + parameters[i] / length : static_cast<T>(i) / static_cast<T>(last);
    // Set outright because a sum of rounded shares may miss 1, and the last point would then not
    // sit at the curve's end. A single point gets 1, since this overwrites the 0 above.
    parameters[last] = 1;
    return length;
}

// Passing also means at least two points and two control points, which the fit relies on when it
// reads first and last rows. The counts differ in signedness, hence the `std::cmp_` comparison.
bool CanFit(int pointCount, unsigned degree, unsigned controlPointCount) {
    // With more control points than points the equations are singular, which rounding may hide from the solver.
    return QV_VERIFY(degree >= 1 && controlPointCount > degree) && std::cmp_less_equal(controlPointCount, pointCount);
}

/// A clamped knot vector whose inner knots are running averages of the parameters.
template <class T>
Scratch<T> PlaceKnots(Span<const T> parameters, int degree, int controlPointCount) {
    // The new entries are 0, which already makes the first degree + 1 knots right; the next line
    // sets the last degree + 1 to 1.
    Scratch<T> knots(controlPointCount + degree + 1);
    std::fill(knots.begin() + controlPointCount, knots.end(), T(1));
    // Points per control point, at least 1 once `CanFit` has passed. The largest `k` below is
    // controlPointCount - 2, which keeps `index` inside the parameters.
    const T stride = static_cast<T>(parameters.size()) / static_cast<T>(controlPointCount);
    // Five points, five control points and degree 3 leave one inner knot. The stride is 1, so
    // every fraction is 0 and the knot is the mean of parameters 1, 2 and 3: 0.5 for 0, 0.25, 0.5,
    // 0.75, 1.
    for (int j = 1; j < controlPointCount - degree; ++j) {
        T sum = 0;
        for (int k = j; k < j + degree; ++k) {
            const T position = static_cast<T>(k) * stride;
            const int index = static_cast<int>(position);
            const T fraction = position - static_cast<T>(index);
            const int previous = static_cast<int>(static_cast<T>(k - 1) * stride);
            // Where the position falls between two points, the fraction shifts weight to the
            // parameter found one stride earlier. The two weights add up to 1.
            sum += (1 - fraction) * parameters[index] + fraction * parameters[previous];
        }
        knots[degree + j] = sum / static_cast<T>(degree);
    }
    return knots;
}

/// What is left of each point, a row each, once the two end control points have had their share.
template <int N, class T>
MatrixDyn<T> GetResiduals(Span<const Matrix<N, 1, T>> points, const MatrixDyn<T>& basis) {
    // The end control points are known beforehand, so their terms move to the right side and the
    // solver sees just the inner ones.
    MatrixDyn<T> residuals(basis.N(), N);
    for (int k = 0; k < points.size(); ++k) {
        const auto residual = points[k] - basis(k, 0) * points.front() - basis(k, basis.M() - 1) * points.back();
        for (int axis = 0; axis < N; ++axis) residuals(k, axis) = residual[axis];
    }
    return residuals;
}

// Turns a row back into a point, the reverse of how `GetResiduals` lays points out.
template <int N, class T>
Matrix<N, 1, T> GetRow(const MatrixDyn<T>& matrix, unsigned row) {
    return Matrix<N, 1, T>::Generate([&](int axis) { return matrix(row, axis); });
}

/// Whether a row of the right side is nothing beside the points' reach from the first one: rounding alone would say
/// where its control point goes. Measured against the reach, so that a curve fits alike at any scale; or, where
/// `isAbsolute`, in the scene's units.
template <int N, class T>
bool HasVanishingRow(const MatrixDyn<T>& matrix, Span<const Matrix<N, 1, T>> points, bool isAbsolute) {
    constexpr double VanishingSquare = 1e-10;
    constexpr double VanishingShareSquared = 1e-14;
    double reachSquared = 0;
    // `std::max` keeps its first argument when the second is NaN, so a NaN point leaves the reach
    // as it was.
    for (const Matrix<N, 1, T>& point : points)
        reachSquared = std::max(reachSquared, static_cast<double>((point - points.front()).lengthSquared()));
    const double vanishing = VanishingShareSquared * reachSquared;
    // Relative to the reach, a component vanishes at a share of 1e-7: at 1e-6 for a reach of 10.
    // In absolute units the bound is 1e-5. The `<=` matters when all points coincide: the reach is
    // 0 and a row of zeros still counts. Squaring in double keeps small floats from underflowing
    // to 0.
    const auto vanishes = [&](T value) {
        return isAbsolute ? value * value < VanishingSquare : static_cast<double>(value) * value <= vanishing;
    };
    // A row counts only if every axis vanishes, so a flat curve with one axis at 0 passes. NaN
    // does not vanish either and is left to the finiteness test at the end of the fit.
    for (unsigned row = 0; row < matrix.N(); ++row) {
        unsigned column = 0;
        while (column < matrix.M() && vanishes(matrix(row, column))) ++column;
        if (column == matrix.M()) return true;
    }
    return false;
}

/// The basis functions of every degree in the upper triangle, the knot differences they divide by in the lower.
template <class T>
MatrixDyn<T> GetBasisTable(const std::vector<T>& knots, int degree, T u, int span) {
    // Column `j` of the upper triangle holds the functions of degree `j`, so the last column has
    // the values of the curve's own degree. For degree 1 on knots 0, 0, 1, 1 at 0.25, the last
    // column is 0.75, 0.25 and table(1, 0) is the knot difference 1.
    MatrixDyn<T> table(degree + 1, degree + 1);
    table(0, 0) = 1;
    for (int j = 1; j <= degree; ++j) {
        T saved = 0;
        for (int r = 0; r < j; ++r) {
            const T left = u - knots[span + 1 - j + r];
            const T right = knots[span + 1 + r] - u;
            // Kept because `DeriveBasisFunction` divides by the same differences again.
            table(j, r) = right + left;
            const T share = table(r, j - 1) / table(j, r);
            table(r, j) = saved + right * share;
            saved = left * share;
        }
        table(j, j) = saved;
    }
    return table;
}

/// Writes the derivatives of basis function `r`, orders 1 to `maxOrder`, into column `r`.
template <class T>
void DeriveBasisFunction(const MatrixDyn<T>& table, int degree, int r, int maxOrder, MatrixDyn<T>& ders) {
    // Holds the coefficients of the order before, starting with the function itself as order 0.
    // `maxOrder` must not exceed the degree, or the table indices below turn negative.
    Scratch<T> previous{T(1)};
    T factor = 1;
    for (int k = 1; k <= maxOrder; ++k) {
        Scratch<T> coefficients(k + 1);
        T sum = 0;
        // The bounds keep r - k + j within 0 to degree - k, the functions that exist at the
        // lowered degree. For degree 1, `r` = 0 and `k` = 1, only `j` = 1 is left: the coefficient
        // is -1 over the knot difference, a slope of -1 on knots 0, 0, 1, 1.
        for (int j = std::max(0, k - r); j <= std::min(k, degree - r); ++j) {
            const T difference = (j < k ? previous[j] : 0) - (j > 0 ? previous[j - 1] : 0);
            coefficients[j] = difference / table(degree - k + 1, r - k + j);
            sum += coefficients[j] * table(r - k + j, degree - k);
        }
        // Grows to degree * (degree - 1) * ... with one factor per order, which is why orders have
        // to be taken in turn.
        factor *= static_cast<T>(degree - k + 1);
        ders(k, r) = sum * factor;
        previous = coefficients;
    }
}

// The degree that gets stack arrays, fixed loop bounds and batches; the other degrees take the
// general path to the same values.
constexpr int Cubic = 3;

/// The degree + 1 basis functions that are not zero in the knot span, built up degree by degree.
template <class T>
[[gnu::always_inline]] inline void ComputeBasisOfDegree(const T* knots, int degree, T u, int span, T* values) {
    // Overwrites `values` in place: before pass `j` it holds the functions of degree j - 1, and
    // `saved` carries the part of each that belongs to the next one. Degree 1 on knots 0, 0, 1, 1
    // at 0.25 gives 0.75 and 0.25.
    values[0] = 1;
    for (int j = 1; j <= degree; ++j) {
        T saved = 0;
        for (int r = 0; r < j; ++r) {
            const T left = u - knots[span + 1 - j + r];
            const T right = knots[span + 1 + r] - u;
            // The sum is the width of a knot stretch that contains the span, so it is positive as
            // long as the span itself has width. In an empty span it can be 0 and the values are
            // then not finite.
            const T share = values[r] / (right + left);
            values[r] = saved + right * share;
            saved = left * share;
        }
        values[j] = saved;
    }
}

/// `ComputeBasisOfDegree` for several parameters at once, so that their divisions overlap.
template <int Degree, int Lanes, class T>
[[gnu::always_inline]] inline void ComputeBasesOfDegree(const T* knots, const T* u, const int* span,
                                                        T (&values)[Degree + 1][Lanes]) {
    // The parameters may lie in different spans, as each lane looks up its own knots. The steps
    // have to stay in the order of the single version if both are to round alike.
    for (int lane = 0; lane < Lanes; ++lane) values[0][lane] = 1;
    for (int j = 1; j <= Degree; ++j) {
        T saved[Lanes] = {};
        for (int r = 0; r < j; ++r) {
            for (int lane = 0; lane < Lanes; ++lane) {
                const T left = u[lane] - knots[span[lane] + 1 - j + r];
                const T right = knots[span[lane] + 1 + r] - u[lane];
                const T share = values[r][lane] / (right + left);
                values[r][lane] = saved[lane] + right * share;
                saved[lane] = left * share;
            }
        }
        for (int lane = 0; lane < Lanes; ++lane) values[j][lane] = saved[lane];
    }
}

// Parameters per batch. Callers finish what is left over one at a time.
constexpr int Lanes = 4;

}  // namespace

// Gives a span between the degree and the last control point's index. Parameters outside the knots
// get the first or last span, so evaluating there carries on the polynomial of that end piece.
template <int N, class T>
int NurbsCurve<N, T>::findSpan(T u) const {
    const int lastSpan = GetControlPoints().size() - 1;
    QV_REQUIRE_RANGE(degree_ >= 0 && degree_ <= lastSpan && lastSpan < GetKnots().size());
    // The degree is compared first because a curve with a single control point, such as a newly
    // made one, has no knot at lastSpan + 1 to read. At or past the end knot the last span is
    // taken, since the stretch that starts there is empty.
    if (degree_ == lastSpan || u >= GetKnots()[lastSpan + 1]) return lastSpan;
    if (u <= knots_[degree_]) return degree_;
    // Searching for the first knot greater than `u` steps over equal ones, so a repeated knot
    // yields the stretch that starts at its last copy. With knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 and
    // degree 3, `u` = 0.5 gives 4.
    const auto next = std::upper_bound(knots_.begin() + degree_ + 1, knots_.begin() + lastSpan + 1, u);
    return static_cast<int>(next - knots_.begin()) - 1;
}

template <int N, class T>
void NurbsCurve<N, T>::RequireSpan(int span) const {
    // These are the bounds of what the basis functions read: knots up to span + degree and control
    // points from span - degree to span. `findSpan` does not check that the knots reach that far.
    QV_REQUIRE_RANGE(degree_ >= 0 && span >= degree_ && span < GetControlPoints().size() &&
                     span + degree_ < GetKnots().size());
}

template <int N, class T>
void NurbsCurve<N, T>::ComputeBasis(T u, int span, T* values) const {
    // The cubic, which strands are fitted with, gets loops of known length that the compiler unrolls.
    if (degree_ == Cubic) return ComputeBasisOfDegree(knots_.data(), Cubic, u, span, values);
    ComputeBasisOfDegree(knots_.data(), degree_, u, span, values);
}

template <int N, class T>
void NurbsCurve<N, T>::basisFuns(T u, int span, std::vector<T>& values) const {
    RequireSpan(span);
    values.resize(degree_ + 1);
    ComputeBasis(u, span, values.data());
}

template <int N, class T>
void NurbsCurve<N, T>::dersBasisFuns(unsigned n, T u, int span, MatrixDyn<T>& ders) const {
    // Must come first, since the table indexes the knots without a check of its own.
    RequireSpan(span);
    const MatrixDyn<T> table = GetBasisTable(knots_, degree_, u, span);
    // Orders above the degree are not computed, so their rows stay as the new matrix has them.
    const int maxOrder = static_cast<int>(std::min<unsigned>(n, degree_));
    ders = MatrixDyn<T>(n + 1, degree_ + 1);
    for (int r = 0; r <= degree_; ++r) {
        ders(0, r) = table(r, degree_);
        DeriveBasisFunction(table, degree_, r, maxOrder, ders);
    }
}

template <int N, class T>
auto NurbsCurve<N, T>::operator()(T u) const -> HomogeneousPoint {
    // The qualified name calls this class's own `hpointAt`, not an override in a derived class.
    return NurbsCurve::hpointAt(u, findSpan(u));
}

template <int N, class T>
auto NurbsCurve<N, T>::hpointAt(T u, int span) const -> HomogeneousPoint {
    // `u` is not checked against the span; one outside it gets the polynomial of that span carried
    // on.
    RequireSpan(span);
    HomogeneousPoint point;
    if (degree_ == Cubic) {
        T basis[Cubic + 1];
        ComputeBasisOfDegree(knots_.data(), Cubic, u, span, basis);
        for (int j = Cubic; j >= 0; --j) point += basis[j] * controlPoints_[span - Cubic + j];
        return point;
    }
    // The zeroing is skipped because `ComputeBasis` writes every entry before it is read.
    Scratch<T> basis(degree_ + 1, boost::container::default_init);
    ComputeBasis(u, span, basis.data());
    for (int j = degree_; j >= 0; --j) point += basis[j] * controlPoints_[span - degree_ + j];
    return point;
}

template <int N, class T>
void NurbsCurve<N, T>::hpointsAt(Span<const T> parameters, Span<HomogeneousPoint> points) const {
    QV_REQUIRE_ARGUMENT(points.size() == parameters.size());
    int i = 0;
    if (degree_ == Cubic) {
        // Ten parameters make two batches of four, and the loop at the end does the other two. A
        // curve that is not cubic goes through that loop alone.
        for (; i + Lanes <= parameters.size(); i += Lanes) {
            int spans[Lanes];
            for (int lane = 0; lane < Lanes; ++lane) {
                spans[lane] = findSpan(parameters[i + lane]);
                RequireSpan(spans[lane]);
            }
            T basis[Cubic + 1][Lanes];
            ComputeBasesOfDegree<Cubic, Lanes>(knots_.data(), &parameters[i], spans, basis);
            for (int lane = 0; lane < Lanes; ++lane) {
                HomogeneousPoint point;
                // Adds from the highest `j` down, as `hpointAt` does. Another order could round
                // differently and make a point depend on whether it fell in a batch.
                for (int j = Cubic; j >= 0; --j) point += basis[j][lane] * controlPoints_[spans[lane] - Cubic + j];
                points[i + lane] = point;
            }
        }
    }
    for (; i < parameters.size(); ++i) points[i] = hpointAt(parameters[i], findSpan(parameters[i]));
}

template <int N, class T>
void NurbsCurve<N, T>::deriveAtH(T u, unsigned d, std::vector<HomogeneousPoint>& ders) const {
    const int span = findSpan(u);
    MatrixDyn<T> basis;
    dersBasisFuns(std::min<unsigned>(d, degree_), u, span, basis);
    // All d + 1 entries start at zero and only orders up to the degree are filled, as a polynomial
    // has no higher derivatives. Asking a cubic for `d` = 5 gives six entries, the last two zero.
    ders.assign(std::size_t{d} + 1, HomogeneousPoint::Zero());
    for (unsigned k = 0; k < basis.N(); ++k)
        for (int j = degree_; j >= 0; --j) ders[k] += basis(k, j) * controlPoints_[span - degree_ + j];
}

template <int N, class T>
void NurbsCurve<N, T>::deriveAt(T u, unsigned d, std::vector<Vector>& ders) const {
    std::vector<HomogeneousPoint> weighted;
    deriveAtH(u, d, weighted);
    ders.resize(weighted.size());
    // The quotient rule solved for the newest derivative: for `k` = 2 it is (A'' - 2 w' C' - w''
    // C) / w, with A the weighted position, w the weight and C the curve. Orders must ascend,
    // since each uses the finished lower ones. The weight at `u` must not be 0.
    for (int k = 0; k < std::ssize(ders); ++k) {
        Vector derivative = WithoutWeight<N>(weighted[k]);
        for (int i = 1; i <= k; ++i) derivative -= Binomial<T>(k, i) * weighted[i][N] * ders[k - i];
        ders[k] = derivative / weighted[0][N];
    }
}

// Nothing is checked here; too few knots come to light when the curve is evaluated. The choice of
// how a fit judges vanishing rows is kept.
template <int N, class T>
void NurbsCurve<N, T>::reset(std::vector<HomogeneousPoint> controlPoints, std::vector<T> knots, int degree) {
    controlPoints_ = std::move(controlPoints);
    knots_ = std::move(knots);
    degree_ = degree;
}

// A vector of any other length is ignored without notice, and the order of the values is not
// looked at.
template <int N, class T>
void NurbsCurve<N, T>::modKnot(const std::vector<T>& knots) {
    if (std::ssize(knots) == std::ssize(controlPoints_) + degree_ + 1) knots_ = knots;
}

template <int N, class T>
void NurbsCurve<N, T>::degreeElevate(int t) {
    if (t <= 0) return;
    // Works on homogeneous points, so weights are raised along with positions. The constructor
    // does all the work and may throw, and as `reset` comes after it, the curve is then unchanged.
    // A line with two control points raised by 2 becomes a cubic with four control points and
    // eight knots.
    const DegreeElevator<HomogeneousPoint> elevated(controlPoints_, knots_, degree_, t);
    reset(elevated.GetControlPoints(), elevated.GetKnots(), degree_ + t);
}

template <int N, class T>
bool NurbsCurve<N, T>::leastSquares(Span<const Vector> Q, unsigned degC, unsigned n) {
    // More than two control points means at least one inner one to solve for.
    if (!QV_VERIFY(Q.size() > 2) || !QV_VERIFY(n > 2)) return false;
    Scratch<T> ub(Q.size());
    ComputeChordParameters<N, T>(Q, ub);
    return leastSquares(Q, degC, n, ub);
}

template <int N, class T>
bool NurbsCurve<N, T>::leastSquares(Span<const Vector> Q, unsigned degC, unsigned n, Span<const T> ub) {
    // `CanFit` must pass before the knots are placed: `PlaceKnots` needs more control points than
    // the degree and a stride of at least 1.
    if (!QV_VERIFY(n > 2) || !QV_VERIFY(ub.size() == Q.size()) || !CanFit(Q.size(), degC, n)) return false;
    return leastSquares(Q, degC, n, ub, PlaceKnots(ub, static_cast<int>(degC), static_cast<int>(n)));
}

template <int N, class T>
bool NurbsCurve<N, T>::leastSquares(Span<const Vector> Q, unsigned degC, unsigned n, Span<const T> ub,
                                    Span<const T> knot) {
    if (!QV_VERIFY(ub.size() == Q.size())) return false;
    if (!QV_VERIFY_AS(std::cmp_equal(knot.size(), n + degC + 1), "knot.size() == n + degC + 1")) return false;
    if (!CanFit(Q.size(), degC, n)) return false;
    // A false returned above leaves the old curve whole; from here on the curve is being replaced.
    // The degree, knots and control point count have to be set now because `findSpan` reads them
    // while the equations are built. The control points' values are not used until they are
    // written below.
    degree_ = static_cast<int>(degC);
    // A caller may pass this curve's own knots, and a vector must not be assigned from a range of
    // itself.
    if (knot.data() != knots_.data()) knots_.assign(knot.begin(), knot.end());
    controlPoints_.resize(n);

    MatrixDyn<T> rightSide, normalMatrix;
    if (!GetBandedNormalEquations(Q, ub, rightSide, normalMatrix)) {
        // The slow way, for when the bands cannot stand in for the whole matrix. With 10 points
        // and 6 control points the inner basis is 8 by 4 and the normal matrix 4 by 4.
        const MatrixDyn<T> basis = GetBasisMatrix(ub);
        rightSide = basis.transposed() * GetResiduals(Q, basis);
        const MatrixDyn<T> innerBasis = basis.get(1, 1, basis.N() - 2, n - 2);
        normalMatrix = innerBasis.transposed() * innerBasis;
    }
    // Tested before solving, and on the rows of the two end control points as well as the inner
    // ones.
    if (HasVanishingRow<N, T>(rightSide, Q, isVanishingAbsolute_)) return false;

    MatrixDyn<T> solution;
    // Only the inner rows of the right side go to the solver, so row i - 1 of the solution is
    // control point `i`.
    Solve(normalMatrix, rightSide.get(1, 0, n - 2, N), solution);
    controlPoints_.front() = WithUnitWeight(Q.front());
    controlPoints_.back() = WithUnitWeight(Q.back());
    for (unsigned i = 1; i + 1 < n; ++i) controlPoints_[i] = WithUnitWeight(GetRow<N>(solution, i - 1));
    // NaN or infinity from the input or from the solver ends up in the control points, so this one
    // test turns both into a failed fit.
    return std::all_of(controlPoints_.begin(), controlPoints_.end(),
                       [](const auto& point) { return point.IsFinite(); });
}

template <int N, class T>
MatrixDyn<T> NurbsCurve<N, T>::GetBasisMatrix(Span<const T> parameters) const {
    MatrixDyn<T> basis(parameters.size(), GetControlPoints().size());
    // The loop writes over a corner wherever the row's span covers it; elsewhere the 1 stays,
    // which ties the end points to the end control points whatever their parameters.
    basis(0, 0) = basis(basis.N() - 1, basis.M() - 1) = 1;
    Scratch<T> values(degree_ + 1);
    for (int row = 0; row < parameters.size(); ++row) {
        const int span = findSpan(parameters[row]);
        ComputeBasis(parameters[row], span, values.data());
        for (int j = 0; j <= degree_; ++j) basis(row, span - degree_ + j) = values[j];
    }
    return basis;
}

/// Each row's degree + 1 values that may be other than zero, and the column of the first of them.
template <int N, class T>
struct NurbsCurve<N, T>::BandedBasis {
    // Makes the bands read like the full matrix. With `width` 4 and a first column of 2, columns 2
    // to 5 are stored and column 6 gives 0.
    T operator()(int row, int column) const {
        const int j = column - first[row];
        return j >= 0 && j < width ? values[std::size_t(row) * width + j] : T(0);
    }

    int width = 0;
    std::vector<int> first;
    // Row after row, `width` values each.
    std::vector<T> values;
};

template <int N, class T>
bool NurbsCurve<N, T>::GetBasisMatrix(Span<const T> parameters, BandedBasis& basis) const {
    // Needs at least one parameter, as the last line reads the first and last rows.
    const int rowCount = parameters.size(), last = GetControlPoints().size() - 1;
    basis.width = degree_ + 1;
    basis.first.resize(rowCount);
    // Old values may survive the resize when storage is reused, but each entry is written below
    // before it is read.
    basis.values.resize(std::size_t(rowCount) * basis.width);
    bool isFinite = true;
    int row = 0;
    if (degree_ == Cubic) {
        for (; row + Lanes <= rowCount; row += Lanes) {
            int spans[Lanes];
            // There is no `RequireSpan` here: the fit has already checked that the knot count
            // matches the control points and degree.
            for (int lane = 0; lane < Lanes; ++lane) spans[lane] = findSpan(parameters[row + lane]);
            T values[Cubic + 1][Lanes];
            ComputeBasesOfDegree<Cubic, Lanes>(knots_.data(), &parameters[row], spans, values);
            for (int lane = 0; lane < Lanes; ++lane) {
                basis.first[row + lane] = spans[lane] - Cubic;
                for (int j = 0; j <= Cubic; ++j) {
                    basis.values[std::size_t(row + lane) * basis.width + j] = values[j][lane];
                    isFinite = isFinite && std::isfinite(values[j][lane]);
                }
            }
        }
    }
    for (; row < rowCount; ++row) {
        const int span = findSpan(parameters[row]);
        T* values = &basis.values[std::size_t(row) * basis.width];
        ComputeBasis(parameters[row], span, values);
        basis.first[row] = span - degree_;
        for (int j = 0; j < basis.width; ++j) isFinite = isFinite && std::isfinite(values[j]);
    }
    // The full matrix has 1s in its first and last corners, which these bands hold when the first and last
    // parameters are the ends of the knots.
    return isFinite && basis.first[0] == 0 && basis.first[rowCount - 1] + degree_ == last;
}

template <int N, class T>
bool NurbsCurve<N, T>::GetBandedNormalEquations(Span<const Vector> Q, Span<const T> parameters, MatrixDyn<T>& rightSide,
                                                MatrixDyn<T>& normalMatrix) const {
    struct FitScratch {
        BandedBasis basis;
        std::vector<Vector> residuals;
    };
    // One per thread, so fits on several threads do not share it even though the method is const.
    thread_local FitScratch scratch;  // Kept for its storage alone.
    BandedBasis& basis = scratch.basis;
    std::vector<Vector>& residuals = scratch.residuals;
    if (!GetBasisMatrix(parameters, basis)) return false;

    const int rowCount = Q.size(), last = GetControlPoints().size() - 1, width = basis.width;
    residuals.resize(rowCount);
    for (int k = 0; k < rowCount; ++k) {
        // The last column is outside the band for most rows of a long curve, and the lookup gives
        // 0 there.
        residuals[k] = Q[k] - basis(k, 0) * Q.front() - basis(k, last) * Q.back();
        // The full product would multiply this by zeros too and get NaN, which the bands would
        // skip. Giving up here leaves such input to the full matrices.
        if (!residuals[k].IsFinite()) return false;
    }

    // The sums run over the rows in the same order as the full products do, so that they round alike.
    rightSide = MatrixDyn<T>(last + 1, N);
    // Each row touches just the `width` control points its band covers. The sums add onto the new
    // matrix, so the old contents must not be kept.
    for (int k = 0; k < rowCount; ++k) {
        const T* values = &basis.values[std::size_t(k) * width];
        for (int j = 0; j < width; ++j)
            for (int axis = 0; axis < N; ++axis) rightSide(basis.first[k] + j, axis) += values[j] * residuals[k][axis];
    }

    // The matrix is symmetric: each sum below the diagonal has the same terms, in the same order, as its mirror.
    const int size = last - 1;
    normalMatrix = MatrixDyn<T>(size, size);
    // The first and last points are left out, as in the inner basis of the full route.
    for (int k = 1; k + 1 < rowCount; ++k) {
        const int first = basis.first[k];
        const T* values = &basis.values[std::size_t(k) * width];
        // Cuts the band to the inner control points, 1 to last - 1. For a cubic with `last` = 5, a
        // band starting at 0 gives 1 to 3, which land in rows and columns 0 to 2 of the matrix.
        const int from = std::max(first, 1), to = std::min(first + width - 1, last - 1);
        for (int column = from; column <= to; ++column)
            for (int row = from; row <= column; ++row)
                normalMatrix(row - 1, column - 1) += values[row - first] * values[column - first];
    }
    // Only the upper triangle was summed, so this has to wait until the sums are complete.
    for (int column = 0; column < size; ++column)
        for (int row = column + 1; row < size; ++row) normalMatrix(row, column) = normalMatrix(column, row);
    return true;
}

// Sizes the output first, since the shared routine writes into room it is given. No points leave
// `ub` empty.
template <int N, class T>
T chordLengthParam(Span<const Matrix<N, 1, T>> Q, std::vector<T>& ub) {
    ub.resize(Q.size());
    return ComputeChordParameters<N, T>(Q, ub);
}

// The templates are defined in this source file, so another dimension or scalar type needs its own
// line here to link.
template class NurbsCurve<3, float>;
template float chordLengthParam(Span<const Vector3f>, std::vector<float>&);

}  // namespace Quorvel::Geometry
