#pragma once

// Right-handed frames that look along their Z axis: along a strand, or along the normal of a surface.

#include <algorithm>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The vector at unit length; the X axis when its length is zero or not finite.
inline Vector3f GetDirectionOrXAxis(const Vector3f& vector) {
    const Vector3f direction = vector.normalized();
    return direction.IsFinite() ? direction : Vector3f(1, 0, 0);
}

/// Unit directions whose sum is no longer than the root of this lie within 0.8 degrees of each other's opposite: a
/// strand that turns from the one to the other turns right back.
constexpr float ReversedSumSquared = 2e-4f;
/// Unit directions whose sum is at least the root of this long lie more than 12 degrees from each other's opposite: a
/// strand that turns from the one to the other turns by its least rotation alone.
constexpr float TurnedSumSquared = 4.4e-2f;

/// How much of a turn whose unit directions sum to a vector of this length squared is a turn right back: 0 from
/// `TurnedSumSquared` on, rising evenly to 1 at `ReversedSumSquared`. Near a half turn the axis of the least rotation
/// is told by the small parts of the directions across each other, which rounding decides on a short segment, and a
/// turn that went over from the one to the other at a single angle would leave a fold near that angle to rounding.
/// The hand-over is wide, so that rounding of a fold's shortfall, even through a short segment, shifts it by little.
/// A hand-over of another width ends at `turnedSumSquared` instead.
inline float GetReversedShare(float sumSquared, float turnedSumSquared = TurnedSumSquared) {
    return std::clamp((turnedSumSquared - sumSquared) / (turnedSumSquared - ReversedSumSquared), 0.0f, 1.0f);
}

/// The weight of the turning axis halfway through `HandOverNearlyBack`, the cosine of 22.5 degrees: it sets which fold
/// the hand-over passes through nothing for.
constexpr float HandOverAxisWeight = 0.92387953f;

/// A vector handed over from `kept`, at a `reversedShare` of 1, to `turned`, the same turned by the least rotation, at
/// 0, by way of the rotation's unit `axis`. As a fold leans once round the strand, the least rotation turns a vector
/// twice round, and keeping it turns it not at all, so no hand-over between them is even for every lean: for some fold
/// it passes through nothing, and the frames past a fold near that one turn with rounding. Between the two alone that
/// fold leans along the kept vector, where they point opposite ways, and so do the folds of strands that fall back over
/// a mesh of square faces, along an edge or a diagonal. By way of the axis, which lies between the two, such a fold
/// turns the vector over instead, and only folds that lean 67.5 or 112.5 degrees from the kept vector pass through
/// nothing, as far from the edges and the diagonals as can be.
inline Vector3f HandOverNearlyBack(const Vector3f& kept, const Vector3f& turned, const Vector3f& axis,
                                   float reversedShare) {
    const float turnedShare = 1 - reversedShare;
    return (reversedShare * reversedShare) * kept + (turnedShare * turnedShare) * turned +
           (2 * HandOverAxisWeight * reversedShare * turnedShare * kept.length()) * axis;
}

/// The vector turned by the least rotation that takes unit `from` to unit `to`, which must not be opposite.
inline Vector3f TurnByLeastRotation(const Vector3f& vector, const Vector3f& from, const Vector3f& to) {
    // The least rotation is two reflections: through the plane across `from`, and then through the one across the sum
    // of both directions, which takes the reflected `from` to `to`. It needs no axis, which the cross product of the
    // directions would give only poorly for a small turn or a large one.
    const Vector3f sum = from + to;
    const Vector3f reflected = vector - (2 * Dot(vector, from)) * from;
    return reflected - (Dot(reflected, sum) * (2 / sum.lengthSquared())) * sum;
}

/// The vector turned by the least rotation that takes unit `from` to unit `to`: what turns with a strand that bends
/// from the one direction to the other, without twisting about it. A strand that turns right back has no least
/// rotation, and the vector stays as it is; one that turns nearly back hands it over, by `GetReversedShare` and
/// `HandOverNearlyBack`, and so may shorten it. There the vector should lie square to `from`, as a frame's axes do:
/// the hand-over takes a part along `from` as if it lay across, and does not turn it onto `to`.
inline Vector3f TurnWithStrand(const Vector3f& vector, const Vector3f& from, const Vector3f& to) {
    const Vector3f sum = from + to;
    const float sumSquared = sum.lengthSquared();
    if (!(sumSquared > ReversedSumSquared)) return vector;
    const Vector3f turned = TurnByLeastRotation(vector, from, to);
    if (sumSquared >= TurnedSumSquared) return turned;
    // Across a fold `from` and the short sum give the axis more closely than the two directions.
    return HandOverNearlyBack(vector, turned, Cross(from, sum).normalized(), GetReversedShare(sumSquared));
}

/// The frame at `position` that looks along unit `direction`, with its X axis the nearest square to it of the axis
/// whose cross product with `direction` is `side`. The side must be long enough to have a direction: each caller has
/// its own way where it is not.
[[gnu::always_inline]] inline Xform3f SquareFrame(const Vector3f& position, const Vector3f& direction,
                                                  const Vector3f& side) {
    const Vector3f y = side.normalized();
    return Xform3f::FromColumns(Cross(y, direction), y, direction, position);
}

/// The up direction for a frame that looks along a unit vector: the Y axis, or the Z axis if it looks along Y.
inline Vector3f GetUpDirectionFor(const Vector3f& direction) {
    // Near Y a float |y| rounds by a sixteenth of the cone's tolerance, and a strand scaled otherwise would flip its
    // frames, but the small parts across keep their precision.
    return Geometry::LiesAlongAxis(direction, 1) ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
}

/// The frame turned about its own Z axis, in radians.
inline Xform3f GetTransformWithZRotation(const Xform3f& transform, float angle) {
    const Vector3f z = transform.column(2);
    const Vector3f y = GetVectorRotatedAroundAnother(transform.column(1), z, angle);
    return Xform3f::FromColumns(Cross(y, z), y, z, transform.translation());
}

/// A frame at each point, looking at the next one, or past a repeat of it at the next that is not one. The first is
/// set up against `up`; the others are carried along without twisting, or with `useFixedUpAxis` set up against the Y
/// axis. `twists`, which may be null, turns each frame
/// after the first, and the frames carried from it.
void GetVertexToStrandTransforms(const Vector3f* points, int count, Xform3f* frames, const Vector3f& up,
                                 bool useFixedUpAxis, const float* twists = nullptr);

/// The frame at a point of a triangle, with Y towards its first edge, whose direction goes to `tangent` if given.
/// Pass the mesh's vertex normal context when asking for many.
Xform3f GetFaceToObjectTransform(const IPolygonMeshSA& mesh, int face, const Vector3f& barycentric,
                                 Vector3f* tangent = nullptr, const void* normalContext = nullptr);

/// A frame anywhere along a polyline, blended between those of its segments, which are carried along without
/// twisting. A segment without length, as at a repeated point, looks along the next one that has a length.
class SegmentToStrandTransforms {
public:
    /// The points must outlive their use.
    void Initialize(Span<const Vector3f> points);

    /// The frame from t = 0 at the first point to 1 at the last. Its axes are blends, a little short of unit length.
    /// With fewer than two points they are those of the identity.
    Xform3f GetInterpolatedValue(float t) const;

private:
    std::vector<Xform3f> frames_;
    Span<const Vector3f> points_;
};

}  // namespace Quorvel::Plumara
