/*
 * Reduces times to fractions whose terms fit 32 bits, and adds, subtracts and converts them to
 * frames. Sums and differences go back through the two-argument constructor, which divides out the
 * common factor. When a term is too large or not whole, that constructor hands the quotient to the
 * one for seconds, which approximates it.
 */
#include "Platform/Host/Values/BaseTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace {

constexpr double LargestTerm = std::numeric_limits<std::int32_t>::max();

// NaN and the infinities fail the first comparison, so they are no terms either.
bool IsTerm(double value) {
    return std::abs(value) <= LargestTerm && value == std::floor(value);
}

}  // namespace

BaseTime::BaseTime(double seconds) {
    if (std::isnan(seconds)) return;
    const double magnitude = std::min(std::abs(seconds), LargestTerm);
    const double tolerance = magnitude * std::numeric_limits<float>::epsilon() / 2;

    // The convergents of the continued fraction, up to the first that is close enough.
    double numerator = std::floor(magnitude), denominator = 1, previousNumerator = 1, previousDenominator = 0;
    double rest = magnitude - numerator;
    // For 0.4 the fractions tried are 0/1, 1/2 and then 2/5, where the rest is zero and the loop
    // ends.
    while (rest > 0 && std::abs(numerator / denominator - magnitude) > tolerance) {
        const double term = std::floor(1 / rest);
        rest = 1 / rest - term;
        const double nextNumerator = term * numerator + previousNumerator;
        const double nextDenominator = term * denominator + previousDenominator;
        // Stopping before the exchange keeps the last fraction whose terms both fit.
        if (!IsTerm(nextNumerator) || !IsTerm(nextDenominator)) break;
        previousNumerator = std::exchange(numerator, nextNumerator);
        previousDenominator = std::exchange(denominator, nextDenominator);
    }
    numerator_ = std::int64_t(seconds < 0 ? -numerator : numerator);
    denominator_ = std::int64_t(denominator);
}

BaseTime::BaseTime(double numerator, double denominator) {
    if (denominator == 0) return;
    // For example, 1.5 over 30 becomes 0.05 and is then stored as 1/20.
    if (!IsTerm(numerator) || !IsTerm(denominator)) {
        *this = BaseTime(numerator / denominator);
        return;
    }
    // The denominator is not zero here, so neither is the divisor; 10 over -4 has the divisor 2
    // and is stored as -5/2.
    const std::int64_t divisor = std::gcd(std::int64_t(numerator), std::int64_t(denominator));
    const std::int64_t sign = denominator < 0 ? -1 : 1;
    numerator_ = sign * std::int64_t(numerator) / divisor;
    denominator_ = sign * std::int64_t(denominator) / divisor;
}

int BaseTime::GetFrame(double fps) const {
    // Multiplying first keeps a whole frame whole.
    const double frame = std::floor(double(numerator_) * fps / double(denominator_));
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined.
    return std::isnan(frame) ? 0 : int(std::clamp(frame, -LargestTerm, LargestTerm));
}

BaseTime operator+(const BaseTime& a, const BaseTime& b) {
    // 1/25 + 1/30 has the common denominator 150 and gives (6 + 5)/150. With 32-bit terms, neither
    // the common denominator nor the sum can overflow 64 bits.
    const std::int64_t common = std::lcm(a.denominator_, b.denominator_);
    return {double(a.numerator_ * (common / a.denominator_) + b.numerator_ * (common / b.denominator_)),
            double(common)};
}

BaseTime operator-(const BaseTime& a, const BaseTime& b) {
    return a + BaseTime(-b.GetNumerator(), b.GetDenominator());
}
