#include "Geometry/Native/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "NativeTools/Random.h"

namespace Quorvel::Geometry {
namespace {

constexpr int Period = NoiseGenerator<float>::Period;

/// A direction drawn evenly, by rejection from the unit ball. Always in `float`, so both generators get the same.
template <int N, class T>
Matrix<N, 1, T> DrawGradient(UniformRandomGenerator& generator) {
    Matrix<N, 1, float> gradient;
    do {
        for (int axis = 0; axis < N; ++axis) gradient[axis] = generator.GetNextSignedFloatValue();
    } while (gradient.lengthSquared() > 1);
    return Matrix<N, 1, T>(gradient / gradient.length());
}

template <class... Table>
void RepeatEntries(Table&... tables) {
    for (int i = Period; i < NoiseGenerator<float>::Tables::Size; ++i) ((tables[i] = tables[i - Period]), ...);
}

template <class T>
void InitCellStuff(typename NoiseGenerator<T>::Tables& tables, UniformRandomGenerator& generator) {
    constexpr double MeanPointCount = 3;
    double poisson = std::exp(-MeanPointCount);
    double sum = 0;
    for (int count = 0; T & probability : tables.pointProbs) {
        probability = static_cast<T>(sum += poisson);
        poisson *= MeanPointCount / ++count;
    }
    for (T& value : tables.randTable) value = generator.GetNextFloatValue<T>();
}

template <class T>
void init_noise(typename NoiseGenerator<T>::Tables& tables) {
    UniformRandomGenerator generator(RandomGeneratorContext(ProjectId::Geometry, AlgorithmId{1}, 0, 1));
    for (int i = 0; i < Period; ++i) {
        tables.p[i] = i;
        tables.g1[i][0] = generator.GetNextSignedFloatValue();
        tables.g2[i] = DrawGradient<2, T>(generator);
        tables.g3[i] = DrawGradient<3, T>(generator);
        tables.g4[i] = DrawGradient<4, T>(generator);
    }
    const UniformIntDistribution anyEntry(generator, Period);
    for (int i = Period - 1; i > 0; --i) std::swap(tables.p[i], tables.p[anyEntry.GetNextValue()]);
    RepeatEntries(tables.p, tables.g1, tables.g2, tables.g3, tables.g4);
    InitCellStuff<T>(tables, generator);
}

/// Where a finite coordinate lies between two lattice planes.
template <class T>
struct LatticeCell {
    explicit LatticeCell(T coordinate) {
        constexpr T Offset = 10000;
        constexpr T IntegerLimit = 1 << 30;
        const T shifted = coordinate + Offset;
        int whole = 0;
        if (shifted >= 0 && shifted < IntegerLimit) [[likely]] {
            whole = static_cast<int>(shifted);
            fraction = shifted - static_cast<T>(whole);
        } else {
            whole = static_cast<int>(std::fmod(std::floor(shifted), T(Period)));
            fraction = shifted - std::floor(shifted);
        }
        low = whole & (Period - 1);
        high = (whole + 1) & (Period - 1);
        fade = fraction * fraction * (3 - 2 * fraction);
    }

    int low;
    int high;
    T fraction;
    T fade;
};

/// The 16 corner values of a 4D cell, four corners at a time. Each lane multiplies and adds in the order that `Dot`
/// does, so the results are the same bits as corner by corner.
template <class Gradients>
void DotFourCorners(const Gradients& gradients, const int (&hashes)[16], const Matrix<4, 1, float>& fractions,
                    float (&values)[16]) {
    using Lanes = float __attribute__((vector_size(16)));
    const float f0 = fractions[0], f1 = fractions[1], f2 = fractions[2], f3 = fractions[3];
    // Bits 0 and 1 of a corner's number vary within a group of four, bits 2 and 3 from group to group.
    const Lanes d0{f0, f0 - 1, f0, f0 - 1}, d1{f1, f1, f1 - 1, f1 - 1};
#pragma GCC unroll 4
    for (int group = 0; group < 4; ++group) {
        Lanes rows[4];
        for (int lane = 0; lane < 4; ++lane) std::memcpy(&rows[lane], &gradients[hashes[4 * group + lane]], 16);
        // Transposed, so that each vector holds one component of the four gradients.
        const Lanes low01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
        const Lanes low23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
        const Lanes high01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
        const Lanes high23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
        const Lanes g0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
        const Lanes g1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
        const Lanes g2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
        const Lanes g3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
        const float d2 = (group & 1) ? f2 - 1 : f2, d3 = (group & 2) ? f3 - 1 : f3;
        Lanes sum = g0 * d0;
        sum += g1 * d1;
        sum += g2 * d2;
        sum += g3 * d3;
        std::memcpy(&values[4 * group], &sum, 16);
    }
}

/// The hashes of the 2^N corners of the cell whose lower corner is at `lows`: the permutation of the sum of an axis's
/// plane and the hash of the axes before it. In four dimensions the fourth plane is added to the hash of the first
/// three as it is, g4[p[p[p[x] + y] + z] + w]; the tables repeat, so the sum stays within them.
template <int N, class Permutation>
void HashCorners(const int (&lows)[N], const Permutation& p, int (&hashes)[1 << N]) {
    // Bit k of a corner's number tells its side on axis k. Each axis doubles the corners that are known.
#pragma GCC unroll 4
    for (int axis = 0; axis < N; ++axis) {
        const int low = lows[axis], high = (low + 1) & (Period - 1);
        const bool isPermuted = N < 4 || axis < 3;
#pragma GCC unroll 8
        for (int corner = 0; corner < 1 << axis; ++corner) {
            const int hash = axis == 0 ? 0 : hashes[corner];
            hashes[corner] = isPermuted ? p[hash + low] : hash + low;
            hashes[corner + (1 << axis)] = isPermuted ? p[hash + high] : hash + high;
        }
    }
}

/// The noise at one point, from the gradients at the 2^N corners of its cell. A cache, when given, keeps the corner
/// hashes of the last cell, which the next point often shares.
template <int N, class T, class Gradients, class Permutation>
T Evaluate(const Matrix<N, 1, T>& point, const Gradients& gradients, const Permutation& p,
           NoiseCellCache<N>* cache = nullptr) {
    if (!point.IsFinite()) return 0;

    constexpr int CornerCount = 1 << N;
    int lows[N];
    Matrix<N, 1, T> fractions, fades;
#pragma GCC unroll 4
    for (int axis = 0; axis < N; ++axis) {
        const LatticeCell<T> cell(point[axis]);
        lows[axis] = cell.low;
        fractions[axis] = cell.fraction;
        fades[axis] = cell.fade;
    }
    int ownHashes[CornerCount];
    int(&hashes)[CornerCount] = cache ? cache->hashes : ownHashes;
    if (!cache || !std::equal(lows, lows + N, cache->lows)) {
        HashCorners(lows, p, hashes);
        if (cache) std::copy(lows, lows + N, cache->lows);
    }

    T values[CornerCount];
    if constexpr (N == 4 && std::is_same_v<T, float>) {
        DotFourCorners(gradients, hashes, fractions, values);
    } else {
#pragma GCC unroll 16
        for (int corner = 0; corner < CornerCount; ++corner) {
            const auto sides = Matrix<N, 1, T>::Generate([&](int axis) { return (corner >> axis) & 1; });
            values[corner] = Dot(gradients[hashes[corner]], fractions - sides);
        }
    }
#pragma GCC unroll 4
    for (int axis = 0; axis < N; ++axis) {
#pragma GCC unroll 8
        for (int i = 0; i < CornerCount >> (axis + 1); ++i)
            values[i] = values[2 * i] + fades[axis] * (values[2 * i + 1] - values[2 * i]);
    }
    return values[0];
}

}  // namespace

template <class T>
NoiseGenerator<T>::NoiseGenerator() {
    init_noise<T>(tables_);
}

template <class T>
const NoiseGenerator<T>& NoiseGenerator<T>::GetInstance() {
    static const NoiseGenerator instance;
    return instance;
}

template <class T>
T NoiseGenerator<T>::GetValue(T x) const {
    return Evaluate(Matrix<1, 1, T>(x), tables_.g1, tables_.p);
}

template <class T>
T NoiseGenerator<T>::GetValue(const Matrix<2, 1, T>& point) const {
    return Evaluate(point, tables_.g2, tables_.p);
}

template <class T>
T NoiseGenerator<T>::GetValue(const Matrix<4, 1, T>& point) const {
    return Evaluate(point, tables_.g4, tables_.p);
}

template <class T>
T NoiseGenerator<T>::GetValue(const Matrix<4, 1, T>& point, NoiseCellCache<4>& cache) const {
    return Evaluate(point, tables_.g4, tables_.p, &cache);
}

template class NoiseGenerator<float>;
template class NoiseGenerator<double>;

}  // namespace Quorvel::Geometry
