#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/DataTypes.h"
#include "Platform/Host/Values/Vector.h"

struct GradientKnot {
    double pos = 0;
    Vector col;

    bool operator==(const GradientKnot&) const = default;
};
static_assert(sizeof(GradientKnot) == 32);

/// Colours along 0 to 1, blended linearly. It starts as black to white.
class Gradient : public CustomDataType {
public:
    static constexpr int TypeId = CUSTOMDATATYPE_GRADIENT;

    /// In ascending order.
    const std::vector<GradientKnot>& GetKnots() const { return knots_; }
    /// Knots whose position is not a number are dropped.
    void SetKnots(std::vector<GradientKnot> knots);

    /// Beyond the outer knots the colour is theirs; without knots it is black.
    Vector CalcGradientPixel(double position) const;

    friend bool operator==(const Gradient& a, const Gradient& b) { return a.knots_ == b.knots_; }

    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    std::vector<GradientKnot> knots_{{0, Vector(0)}, {1, Vector(1)}};
};
