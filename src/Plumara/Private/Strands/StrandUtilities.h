#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Geometry/Native/Rounding.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Geometry {
class IPolylineMesh;
}

namespace Quorvel::Plumara {

class ICurves;

/// Weights of a point that is uniform over a triangle, from two numbers that are uniform in [0, 1].
inline Vector3f GetRandomBarycentricCoordinate2(float r1, float r2) {
    const float a = 1 - std::sqrt(r1);
    const float b = (1 - a) * r2;
    return {a, b, 1 - (a + b)};
}

/// One texture coordinate a strand, by texture channel.
using TextureCoordinateCache = std::unordered_map<std::uint32_t, std::shared_ptr<std::vector<Vector3f>>>;

/// A channel's coordinates, read into the cache on first use. Null when the hair has no strands or no such channel.
const std::vector<Vector3f>* GetTextureCoordinates(const IHair& hair, TextureCoordinateCache& cache, int channel);

/// A channel's coordinates if they are cached, else null. Any number of threads may ask.
const std::vector<Vector3f>* GetTextureCoordinates(const TextureCoordinateCache& cache, int channel);

/// Samples the first curve of each set into a strip. There are as many strips as there are sets with a transform,
/// but the transforms are not applied.
void GetPolylineMeshFromCurves(const std::vector<const ICurves*>& curves, const std::vector<Xform3f>& transforms,
                               int pointsPerCurve, Geometry::IPolylineMesh& mesh);

/// Appends the strips to the hair as strands with identity frames.
void GetHairFromPolylineMesh(const Geometry::IPolylineMesh& polylines, IHair& hair);

inline float GetPolylineLength(Span<const Vector3f> points) {
    float length = 0;
    for (int i = 1; i < points.size(); ++i) length += Distance(points[i], points[i - 1]);
    return length;
}

/// `share` of the polyline's length, as a measure that scales with the strand; 0 for one that reaches a point that is
/// not finite, which has no length to share.
inline float GetShareOfLength(Span<const Vector3f> points, float share) {
    const float length = GetPolylineLength(points);
    return std::isfinite(length) ? share * length : 0;
}

using Geometry::GetFarthestCoordinate;
using Geometry::GetRoundingAt;
using Geometry::GetRoundingBetween;
using Geometry::IsBeyondRoundingBetween;
using Geometry::IsLeanWithinRounding;

/// How many float steps of its ends' coordinates a segment may lean across a surface's normal and still meet the
/// surface head on.
constexpr float HeadOnLeanSteps = 8;

/// The way across a unit normal for a segment that meets the surface head on and so has no way of its own: the X axis
/// laid across the normal, or the Y axis where the normal lies along X. It is the same at any size.
inline Vector3f GetWayAcrossHeadOn(const Vector3f& normal) {
    const Vector3f acrossX = Cross(normal, Cross(Vector3f(1, 0, 0), normal));
    return acrossX.length() > 1e-6f ? acrossX.normalized() : Cross(normal, Vector3f(0, 1, 0)).normalized();
}

/// The length of every strand, in the space that the hair is stored in.
void GetStrandLengths(const IHair& hair, std::vector<float>& lengths);

/// The lengths of a hair's strands, for operators that act less on the shorter ones. The longest is the hair's
/// reference length where it has one, so that a strand's share of it does not depend on the other strands present.
struct StrandLengths {
    StrandLengths() = default;
    explicit StrandLengths(const IHair& hair);

    float GetShareOfLongest(int strand) const { return lengths[strand] / longest; }

    std::vector<float> lengths;
    float longest = 0;
};

/// Whether a length read from outside can be that of a whole of which strands whose longest is `longestStrand` are a
/// part: finite, positive, and within `LargestShareOfReferenceLength` times of that strand either way. A whole so much
/// shorter would give shares that send operators that scale by them out of range; one so much longer would leave every
/// strand too small a share to be shaped at all.
bool FitsStrands(float referenceLength, float longestStrand);
inline constexpr float LargestShareOfReferenceLength = 1000;

/// Gives the hair the length that operators after it take a strand's share of, as `StrandLengths` reads it; 0 lets
/// them measure the strands themselves. Hair of another kind has none to give.
void SetReferenceLength(IHair& hair, float length);

/// Adds a float channel with the given values and a name that no other of its type has. Returns its index.
int AddStrandChannel(IHair& hair, IHair::StrandDataType type, std::wstring_view name, Span<const float> values);

}  // namespace Quorvel::Plumara
