#pragma once

#include <compare>
#include <cstdint>

/// A time in seconds as an exact fraction, so that a frame is never lost to rounding.
class BaseTime {
public:
    /// Zero, over a denominator of one.
    BaseTime() = default;
    /// The simplest fraction that equals `seconds` in single precision.
    explicit BaseTime(double seconds);
    /// Typically a frame and a frame rate. A denominator of zero gives the time zero.
    BaseTime(double numerator, double denominator);

    /// In seconds.
    double Get() const { return double(numerator_) / double(denominator_); }
    double GetNumerator() const { return double(numerator_); }
    double GetDenominator() const { return double(denominator_); }

    /// The frame that this time lies in.
    int GetFrame(double fps) const;

    friend bool operator==(const BaseTime&, const BaseTime&) = default;
    friend std::strong_ordering operator<=>(const BaseTime& a, const BaseTime& b) {
        return a.numerator_ * b.denominator_ <=> b.numerator_ * a.denominator_;
    }
    friend BaseTime operator+(const BaseTime& a, const BaseTime& b);
    friend BaseTime operator-(const BaseTime& a, const BaseTime& b);

private:
    // In lowest terms, the denominator positive, and both within 32 bits so that cross products are exact.
    std::int64_t numerator_ = 0;
    std::int64_t denominator_ = 1;
};
