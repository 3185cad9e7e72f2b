#pragma once

#include <memory>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/DataTypes.h"
#include "Platform/Host/Values/Vector.h"

/// How a ramp runs from a knot to the next.
enum class CustomSplineKnotInterpolation { Linear = 1, Cubic = 2 };

/// A knot of a ramp. Only x and y of the position count; the tangents and flags are kept for editors.
struct CustomSplineKnot {
    Vector position;
    CustomSplineKnotInterpolation interpolation = CustomSplineKnotInterpolation::Cubic;
    int flags = 0;
    Vector tangentLeft = {};
    Vector tangentRight = {};

    bool operator==(const CustomSplineKnot&) const = default;
};

/// The limits and steps of a ramp's two axes.
struct CustomSplineRange {
    double xMin = 0, xMax = 1, xStep = 0.1;
    double yMin = 0, yMax = 1, yStep = 0.1;

    bool operator==(const CustomSplineRange&) const = default;
};

/// A ramp: a function given by knots. Any number of threads may read it at once.
class SplineData : public CustomDataType {
public:
    static constexpr int TypeId = CUSTOMDATATYPE_SPLINE;
    /// The most knots that a ramp's editor takes.
    static constexpr int MostKnots = 1000;

    /// The point (x, value, 0). Beyond the outer knots the value is theirs; without knots it is zero.
    Vector GetPoint(double x) const;

    int GetKnotCount() const { return int(knots_.size()); }
    /// Null outside the knots.
    const CustomSplineKnot* GetKnot(int index) const;
    /// In the order in which they were given, which need not be that of their positions.
    const std::vector<CustomSplineKnot>& GetKnots() const { return knots_; }

    /// False, changing nothing, for more than `MostKnots`.
    bool SetKnots(std::vector<CustomSplineKnot> knots);
    /// Replaces the knots with `count` at the origin; false for a negative count or one beyond `MostKnots`.
    bool MakePointBuffer(int count);
    bool SetKnot(int index, const CustomSplineKnot& knot);

    const CustomSplineRange& GetRange() const { return range_; }
    void SetRange(double xMin, double xMax, double xStep, double yMin, double yMax, double yStep) {
        range_ = {xMin, xMax, xStep, yMin, yMax, yStep};
    }

    friend bool operator==(const SplineData& a, const SplineData& b) {
        return a.knots_ == b.knots_ && a.range_ == b.range_;
    }

    bool Write(HyperFile& file) const;
    /// False for a ramp that cannot be read whole; one of more than `MostKnots` keeps the first of them.
    bool Read(HyperFile& file);

private:
    struct Curve;

    void UpdateCurve();

    std::vector<CustomSplineKnot> knots_;
    CustomSplineRange range_;
    /// The knots in ascending order, made whenever they change so that reading changes nothing.
    std::shared_ptr<const Curve> curve_;
};
