#pragma once

#include <vector>

#include "Geometry/Native/Nurbs/ParaCurve.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

template <class T>
class MatrixDyn;

/// A non-uniform rational B-spline, after Piegl and Tiller's The NURBS Book. Built for <3, float>.
///
/// It needs as many knots as control points plus its degree plus one; evaluating one with too few throws.
/// A curve that is fitted again and again keeps its storage, so a loop over strands should keep one curve.
template <int N, class T>
class NurbsCurve : public ParaCurve<N, T> {
public:
    using Vector = typename ParaCurve<N, T>::Vector;
    using HomogeneousPoint = typename ParaCurve<N, T>::HomogeneousPoint;

    HomogeneousPoint operator()(T u) const override;
    HomogeneousPoint hpointAt(T u, int span) const override;
    /// The homogeneous points at many parameters, as `operator()` gives them, only sooner.
    void hpointsAt(Span<const T> parameters, Span<HomogeneousPoint> points) const;
    void deriveAtH(T u, unsigned d, std::vector<HomogeneousPoint>& ders) const override;
    void deriveAt(T u, unsigned d, std::vector<Vector>& ders) const override;
    T minKnot() const override { return GetKnots().front(); }
    T maxKnot() const override { return GetKnots().back(); }

    Span<const HomogeneousPoint> GetControlPoints() const { return controlPoints_; }
    Span<const T> GetKnots() const { return knots_; }
    int GetDegree() const { return degree_; }

    /// Replaces the curve, taking the arguments as they are.
    void reset(std::vector<HomogeneousPoint> controlPoints, std::vector<T> knots, int degree);
    /// Replaces the knots, if there are as many as the curve needs.
    void modKnot(const std::vector<T>& knots);
    /// Raises the degree by `t` without changing the shape. The first and last knots must have full multiplicity.
    void degreeElevate(int t);

    /// Becomes the curve over [0, 1] of degree `degC` and `n` control points that starts and ends with the points `Q`
    /// and passes the others most closely, at parameters by chord length. After false the curve is of no use.
    /// Points too few to fix the control points give false too.
    bool leastSquares(Span<const Vector> Q, unsigned degC, unsigned n);
    /// The same with a parameter for each point.
    bool leastSquares(Span<const Vector> Q, unsigned degC, unsigned n, Span<const T> ub);
    /// The same with a knot vector as well.
    bool leastSquares(Span<const Vector> Q, unsigned degC, unsigned n, Span<const T> ub, Span<const T> knot);

    /// Whether a fit judges its right side vanishing in absolute units, as the first version of Detail does, rather
    /// than against the points' reach.
    void SetVanishingInAbsoluteUnits(bool isAbsolute) { isVanishingAbsolute_ = isAbsolute; }

    /// The index of the knot that starts the stretch in which `u` lies; the first or last such for a `u` outside.
    int findSpan(T u) const;
    /// The values of the degree + 1 basis functions that are not zero in the span.
    void basisFuns(T u, int span, std::vector<T>& values) const;
    /// Those values in row 0 and their derivatives up to order `n` in the rows below.
    void dersBasisFuns(unsigned n, T u, int span, MatrixDyn<T>& ders) const;

private:
    void RequireSpan(int span) const;
    /// `basisFuns` into room for degree + 1 values.
    void ComputeBasis(T u, int span, T* values) const;
    struct BandedBasis;

    /// The value of every basis function, a column each, at every parameter, a row each.
    MatrixDyn<T> GetBasisMatrix(Span<const T> parameters) const;
    /// The same matrix as bands of the values that may be other than zero. False when a value is not finite or the
    /// corners of the full matrix lie outside the bands.
    bool GetBasisMatrix(Span<const T> parameters, BandedBasis& basis) const;
    /// The products of the fit's normal equations, skipping the terms of basis functions that are zero there, which
    /// adds nothing when every value is finite. False, with nothing written, where one is not.
    bool GetBandedNormalEquations(Span<const Vector> Q, Span<const T> parameters, MatrixDyn<T>& rightSide,
                                  MatrixDyn<T>& normalMatrix) const;

    std::vector<HomogeneousPoint> controlPoints_{HomogeneousPoint::Zero()};
    std::vector<T> knots_{T(0)};
    int degree_ = 0;
    bool isVanishingAbsolute_ = false;
};

/// Gives each point its share of the way along the polyline, from 0 to 1, and returns the polyline's length.
/// Points that all coincide get even shares.
template <int N, class T>
T chordLengthParam(Span<const Matrix<N, 1, T>> Q, std::vector<T>& ub);

}  // namespace Quorvel::Geometry
