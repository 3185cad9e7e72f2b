#pragma once

#include <algorithm>
#include <array>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// The corners of the last cell that a run of lookups met, which the next lookup reuses when it falls in the same
/// cell. Each thread keeps its own.
template <int N>
struct NoiseCellCache {
    /// The cell's lower corner on the lattice, or -1 before the first lookup.
    int lows[N] = {};
    int hashes[1 << N] = {};
    NoiseCellCache() { std::fill_n(lows, N, -1); }
};

/// Classic Perlin gradient noise, the same in every run. Built for `float` and `double`.
/// It is 0 at whole-number coordinates, and where a coordinate is not finite.
template <class T>
class NoiseGenerator {
public:
    /// The noise repeats after this many units along every axis.
    static constexpr int Period = 512;

    struct Tables {
        /// The first `Period` entries are drawn and the rest repeat them, so that a sum of two indices needs no wrap.
        static constexpr int Size = 2 * Period + 2;

        /// A permutation.
        std::array<int, Size> p;
        /// Gradients: in [-1, 1] for one dimension, of unit length for more.
        std::array<Matrix<1, 1, T>, Size> g1;
        std::array<Matrix<2, 1, T>, Size> g2;
        std::array<Matrix<3, 1, T>, Size> g3;
        std::array<Matrix<4, 1, T>, Size> g4;

        /// For cell noise: the chance that a cell holds up to 0, 1, ... 8 points, and numbers in [0, 1] to place them.
        std::array<T, 9> pointProbs;
        std::array<T, 10000> randTable;
    };

    /// The one generator, which any number of threads may use.
    static const NoiseGenerator& GetInstance();

    NoiseGenerator(const NoiseGenerator&) = delete;
    NoiseGenerator& operator=(const NoiseGenerator&) = delete;

    T GetValue(T x) const;
    T GetValue(const Matrix<2, 1, T>& point) const;
    T GetValue(const Matrix<4, 1, T>& point) const;
    /// The same value as without the cache, faster where neighbouring lookups share a cell.
    T GetValue(const Matrix<4, 1, T>& point, NoiseCellCache<4>& cache) const;

    const Tables& GetTables() const { return tables_; }

private:
    NoiseGenerator();

    Tables tables_{};
};

}  // namespace Quorvel::Geometry
