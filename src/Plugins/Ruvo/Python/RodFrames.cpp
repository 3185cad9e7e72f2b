/*
 * Works out one rotation for each segment of a particle chain, and blends between two chains.
 * GetSegmentOrientations builds the rotations from positions alone, while TurnSegmentOrientations
 * adjusts given ones to new positions; both take each step from GetTurn. Positions and
 * orientations are blended by one template, linearly for the first and with Slerp for the second.
 * No state is kept between calls.
 */
#include "Plugins/Ruvo/Python/RodFrames.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "Ruvo/ShortestArc.h"

namespace Quorvel::Plugins::Ruvo {
namespace {

using Quorvel::Ruvo::GetShortestArc;
using Quorvel::Ruvo::NormalizedOrZero;

/// The turn from one direction to another; none when either is missing, which a turn onto it would scale.
Quaternionr GetTurn(const Vector3r& from, const Vector3r& to) {
    if (from.lengthSquared() == 0 || to.lengthSquared() == 0) return Quaternionr::Identity();
    return GetShortestArc(from, to);
}

template <class T, class Blend>
std::vector<T> Interpolate(Span<const T> a, Span<const T> b, int count, Blend blend) {
    const int common = std::min(a.size(), b.size());
    if (common == 0 || count == 0) return {};
    if (count < 0) throw std::length_error("Interpolation count is negative");
    std::vector<T> result;
    // Widened before multiplying, so that the product of two large ints cannot overflow.
    result.reserve(std::size_t(common) * count);
    for (int step = 1; step <= count; ++step) {
        // A count of 3 gives t = 0.25, 0.5 and 0.75, so neither input list is itself in the
        // result. The steps lie one after another, `common` items each.
        const float t = float(step) / float(count + 1);
        for (int i = 0; i < common; ++i) result.push_back(blend(a[i], b[i], t));
    }
    return result;
}

float Dot(const Quaternionr& a, const Quaternionr& b) {
    return a.imag[0] * b.imag[0] + a.imag[1] * b.imag[1] + a.imag[2] * b.imag[2] + a.real * b.real;
}

}  // namespace

std::vector<Quaternionr> GetSegmentOrientations(Span<const Ruvo_Vector3> positions, bool hasReferenceDirection,
                                                bool composeAgain) {
    const int first = hasReferenceDirection ? 1 : 0;
    const int count = static_cast<int>(positions.size());
    // A reference direction takes up element 0 and is not a point: four elements with one leave
    // three points, so two orientations.
    if (count - first <= 1) return {};
    Vector3r previous = hasReferenceDirection ? NormalizedOrZero(positions[0]) : Vector3r(0, 0, 1);
    Quaternionr transport = Quaternionr::Identity(), composed = Quaternionr::Identity();
    std::vector<Quaternionr> orientations;
    orientations.reserve(count - first - 1);
    for (int i = first + 1; i < count; ++i) {
        const Vector3r direction = NormalizedOrZero(positions[i] - positions[i - 1]);
        // The new turn goes on the left because it acts after the transport so far, which already
        // takes Z onto `previous`.
        transport = GetTurn(previous, direction) * transport;
        // Transports T1 and T2 give the results T1 and T1 * T2.
        if (composeAgain) composed = composed * transport;
        orientations.push_back(composeAgain ? composed : transport);
        // Were a zero direction stored here, the next GetTurn would give no turn and the bend
        // across the empty segment would be lost.
        if (direction.lengthSquared() > 0) previous = direction;
    }
    return orientations;
}

std::vector<Quaternionr> TurnSegmentOrientations(Span<const Ruvo_Vector3> positions,
                                                 Span<const Quaternionr> orientations) {
    if (positions.size() < 2 || positions.size() != orientations.size() + 1) return {};
    std::vector<Quaternionr> turned;
    turned.reserve(orientations.size());
    for (int i = 1; i < positions.size(); ++i) {
        const Quaternionr& old = orientations[i - 1];
        const Vector3r oldDirection = old.Rotate({0, 0, 1});
        const Vector3r direction = NormalizedOrZero(positions[i] - positions[i - 1]);
        turned.push_back(GetTurn(oldDirection, direction) * old);
    }
    return turned;
}

Quaternionr Slerp(const Quaternionr& a, const Quaternionr& b, float t) {
    // From here up sin(theta) nears zero and rounding can push the dot product past 1, where acos
    // gives NaN, so the plain weights 1 - t and t stay.
    constexpr float NearlyOne = 1 - std::numeric_limits<float>::epsilon();
    const float d = Dot(a, b);
    const float absD = std::abs(d);
    float scaleA = 1 - t, scaleB = t;
    if (absD < NearlyOne) {
        const float theta = std::acos(absD);
        const float sinTheta = std::sin(theta);
        scaleA = std::sin((1 - t) * theta) / sinTheta;
        scaleB = std::sin(t * theta) / sinTheta;
    }
    // A quaternion and its negative are the same rotation; flipping the weight of `b` takes the
    // nearer of the two.
    if (d < 0) scaleB = -scaleB;
    return scaleA * a + scaleB * b;
}

std::vector<Ruvo_Vector3> InterpolatePositions(Span<const Ruvo_Vector3> a, Span<const Ruvo_Vector3> b, int count) {
    return Interpolate(a, b, count, [](const Ruvo_Vector3& p, const Ruvo_Vector3& q, float t) {
        return Ruvo_Vector3(q * t + p * (1 - t));
    });
}

std::vector<Quaternionr> InterpolateOrientations(Span<const Quaternionr> a, Span<const Quaternionr> b, int count) {
    return Interpolate(a, b, count, Slerp);
}

}  // namespace Quorvel::Plugins::Ruvo
