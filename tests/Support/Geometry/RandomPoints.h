#pragma once

#include <random>
#include <vector>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Testing {

/// Points spread evenly over [-extent, extent] on every axis; the same ones for the same seed.
template <int N = 3>
std::vector<Geometry::Matrix<N, 1, float>> RandomPoints(int count, float extent = 1, unsigned seed = 1) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> coordinate(-extent, extent);
    std::vector<Geometry::Matrix<N, 1, float>> points(count);
    for (auto& point : points)
        for (int k = 0; k < N; ++k) point[k] = coordinate(engine);
    return points;
}

}  // namespace Quorvel::Testing
