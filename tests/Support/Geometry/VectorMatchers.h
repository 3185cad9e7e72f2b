#pragma once

#include <gmock/gmock.h>

#include <ostream>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Testing {

template <class Value>
struct NearMatcher {
    using is_gtest_matcher = void;

    Value expected;
    double tolerance;

    bool MatchAndExplain(const Value& actual, std::ostream*) const {
        for (int i = 0; i < Value::Size; ++i)
            if (!(std::abs(actual[i] - expected[i]) <= tolerance)) return false;
        return true;
    }
    void DescribeTo(std::ostream* out) const { *out << "is within " << tolerance << " of " << expected; }
    void DescribeNegationTo(std::ostream* out) const { *out << "is not within " << tolerance << " of " << expected; }
};

/// Matches a vector or a transform that has no element further than `tolerance` from that of `expected`.
template <int R, int C, class T>
testing::Matcher<Geometry::Matrix<R, C, T>> IsNear(const Geometry::Matrix<R, C, T>& expected, double tolerance = 1e-5) {
    return NearMatcher<Geometry::Matrix<R, C, T>>{expected, tolerance};
}

}  // namespace Quorvel::Testing
