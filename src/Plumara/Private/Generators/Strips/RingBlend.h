#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara::RingBlend {

/// A place on a ring of at least two entries: between entry `first` and the next, `fraction` of the way.
struct Place {
    int first = 0;
    float fraction = 0;
};

/// Entries are spread evenly over t in [0, 1], by index. The last segment holds t = 1; a parameter out of range or
/// NaN lands on the nearer end.
inline Place Locate(int count, float t) {
    const float p = t * float(count - 1);
    if (!(p > 0)) return {0, 0};
    const float whole = std::min(std::floor(p), float(count - 1));
    const int first = int(whole);
    if (first >= count - 1) return {count - 2, 1};
    return {first, p - whole};
}

/// The value at t along a ring: zero when it is empty, the only value for a single entry.
template <class ValueOf>
Vector3f At(const std::vector<int>& ring, float t, ValueOf&& valueOf) {
    if (ring.empty()) return {};
    if (ring.size() == 1) return valueOf(ring[0]);
    const Place place = Locate(int(ring.size()), t);
    return valueOf(ring[place.first]) * (1 - place.fraction) + valueOf(ring[place.first + 1]) * place.fraction;
}

/// The value at (t, u) over rings laid one after another across a strip, u running from the first to the last.
template <class ValueOf>
Vector3f OnStrip(const std::vector<std::vector<int>>& rings, float t, float u, ValueOf&& valueOf) {
    if (rings.empty()) return {};
    if (rings.size() == 1) return At(rings[0], t, valueOf);
    const Place place = Locate(int(rings.size()), u);
    return At(rings[place.first], t, valueOf) * (1 - place.fraction) +
           At(rings[place.first + 1], t, valueOf) * place.fraction;
}

}  // namespace Quorvel::Plumara::RingBlend
