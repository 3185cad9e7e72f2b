#pragma once

#include <algorithm>
#include <vector>

namespace Quorvel::Geometry {

/// The number of ways to choose `k` of `n`, by Pascal's triangle.
template <class T>
T Binomial(int n, int k) {
    std::vector<T> row{T(1)};
    row.resize(k + 1);
    for (int i = 1; i <= n; ++i)
        for (int j = std::min(i, k); j > 0; --j) row[j] += row[j - 1];
    return row[k];
}

}  // namespace Quorvel::Geometry
