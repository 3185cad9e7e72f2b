/*
 * Finds the strands under a brush or across a stroke by projecting their points to pixels. Both
 * picks first flag the strands they must pass over, switch the hair to object space, and then read
 * its vertices and layout once for the whole loop. A strand that is left may still be dropped by
 * the facing test before its points go through one combined matrix. `HitTest` compares single
 * points with a region, while `IntersectionTest` compares the segments between points with the
 * stroke.
 */
#include "Plumara/Private/Editing/View/IView3d.h"

#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

namespace {

using Geometry::Matrix3f;
using Geometry::Matrix4f;

/// The 3 x 3 part of a transform.
Matrix3f RotationPart(const Xform3f& transform) {
    return Matrix3f::FromColumns(transform.column(0), transform.column(1), transform.column(2));
}

/// The 2-D cross product.
float Cross(const Vector2f& a, const Vector2f& b) {
    return a.x() * b.y() - a.y() * b.x();
}

/// The screen as the picks see it: from object space to pixels, through one matrix whose depth row is left out.
class ScreenProjection {
public:
    ScreenProjection(const Xform3f& objectToView, const Matrix4f& projection, float width, float height)
        : halfWidth_(0.5f * width), halfHeight_(0.5f * height) {
        // Combining the transforms once leaves three dot products and two divisions for each
        // point. Row 2, the depth, is skipped because the picks compare pixels only.
        const Matrix4f objectToClip = projection * Geometry::ToHomogeneous(objectToView);
        for (int column = 0; column < 4; ++column) {
            x_[column] = objectToClip(0, column);
            y_[column] = objectToClip(1, column);
            w_[column] = objectToClip(3, column);
        }
    }

    Vector2f operator()(const Vector3f& p) const {
        const float x = x_[0] * p.x() + x_[1] * p.y() + x_[2] * p.z() + x_[3];
        const float y = y_[0] * p.x() + y_[1] * p.y() + y_[2] * p.z() + y_[3];
        const float w = w_[0] * p.x() + w_[1] * p.y() + w_[2] * p.z() + w_[3];
        // The division by w takes clip space to -1..1 across the viewport, and the rest takes that
        // to pixels: x / w = 0.5 in a view 800 wide gives 1.5 * 400 = 600.
        return {(x / w + 1) * halfWidth_, (y / w + 1) * halfHeight_};
    }

private:
    float x_[4], y_[4], w_[4];
    float halfWidth_, halfHeight_;
};

/// The strands that no pick may reach, one flag each: hidden, frozen, or unselected when only the selection counts.
std::vector<char> GetExcludedStrands(const IHair& hair, bool selectedOnly) {
    const HairSelectionStatus status(hair, selectedOnly, true, true);
    const std::vector<StrandId>& ids = status.GetStrandIds();
    // Strands start out excluded, so one for which the status gives no id stays out of reach. The
    // loop stops at the shorter of the two lists.
    std::vector<char> excluded(hair.GetStrandCount(), 1);
    const int count = std::min<int>(excluded.size(), ids.size());
    for (int strand = 0; strand < count; ++strand) {
        const StrandId id = ids[strand];
        excluded[strand] = status.GetHiddenStrandIds().contains(id) || status.GetFrozenStrandIds().contains(id) ||
                           (selectedOnly && !status.GetSelectedStrandIds().contains(id));
    }
    return excluded;
}

/// A strand's points, or none when its topology lies outside the vertices.
Span<const Vector3f> GetPoints(Span<const Vector3f> vertices, const StrandLayout& layout, int strand) {
    const StrandTopology topology = layout[strand];
    // The count is compared with what remains after the start, not start plus count with the size,
    // so large values cannot overflow the sum. The empty span returned here makes both picks pass
    // over the strand.
    if (topology.startingVertexIndex < 0 || topology.vertexCount < 0 ||
        topology.vertexCount > vertices.size() - topology.startingVertexIndex)
        return {};
    return vertices.subspan(topology.startingVertexIndex, topology.vertexCount);
}

bool IsInRegion(const Vector2f& point, const Vector2f& center, IView3d::HitTestRegion region, float radiusSquared,
                float halfWidth, float halfHeight) {
    switch (region) {
        case IView3d::CircleRegion: return DistanceSquared(point, center) <= radiusSquared;
        case IView3d::RectangleRegion:
            // Bounds are inclusive on both axes. `halfWidth` is half of the pick's radius, so for
            // a rectangle the radius is the full width: radius 20 around x = 100 accepts 90 to
            // 110.
            return std::abs(point.y() - center.y()) <= halfHeight && center.x() - halfWidth <= point.x() &&
                   point.x() <= center.x() + halfWidth;
        default: return false;
    }
}

/// The first point past the root that does not repeat it, or the point count: points on the root are the root.
int GetFirstPointPastRoot(Span<const Vector3f> points) {
    // For points A, A, B this gives 2. An empty strand gives 1, which is past its end, so callers
    // must compare the result with the point count before using it as an index.
    int point = 1;
    while (point < points.size() && points[point] == points[0]) ++point;
    return point;
}

/// The strand's first segment that has a length, as the step from its root; none for a strand without one.
Vector3f GetFirstSegment(Span<const Vector3f> points) {
    const int end = GetFirstPointPastRoot(points);
    // The zero vector for a strand without length has a dot product of 0 with the view axis, so
    // the facing test in `HitTest` keeps such a strand.
    return end < points.size() ? points[end] - points[0] : Vector3f();
}

/// The surface normal of `IView3d::GetStrandSurfaceNormal` in object space, from arrays read once for all strands.
Vector3f GetObjectNormal(Span<const Xform3f> frames, Span<const Vector3f> points, int strand, bool hasFrames) {
    // Strands beyond the end of the frame array get the Z axis, the same fallback that
    // `GetStrandSurfaceNormal` uses when it cannot read a frame.
    if (hasFrames) return strand < frames.size() ? frames[strand].column(2) : Vector3f(0, 0, 1);
    return GetFirstSegment(points);
}

/// Whether two closed intervals of a line overlap.
bool Overlap(float a0, float a1, float b0, float b1) {
    // The ends of an interval may come in either order, and touching counts: for 0..4 and 6..4 the
    // larger lower end is 4 and the smaller upper end is 4, so they overlap.
    return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
}

/// Whether the segments [a0, a1] and [b0, b1] of the screen share a point, ends included.
bool SegmentsCross(const Vector2f& a0, const Vector2f& a1, const Vector2f& b0, const Vector2f& b1) {
    const Vector2f e = a1 - a0;
    const Vector2f f = b1 - b0;
    const Vector2f g = b0 - a0;
    // Solves a0 + t e = b0 + u f. For (0, 0)-(4, 0) and (2, -1)-(2, 1), e is (4, 0), f is (0, 2)
    // and g is (2, -1); the denominator is 8 and both numerators are 4, so t = u = 0.5 and the
    // segments cross in the middle.
    const float denominator = Cross(e, f);
    if (denominator != 0) {
        const float t = Cross(g, f) / denominator;
        const float u = Cross(g, e) / denominator;
        return t >= 0 && t <= 1 && u >= 0 && u <= 1;
    }
    // Parallel or degenerate: they meet only when they lie on one line and their extents on it overlap.
    if (Cross(g, f) != 0 || Cross(g, e) != 0) return false;
    // The longer segment serves as the axis because the other may have no length. Extents are
    // measured from a0, which is why the first interval starts at 0.
    const Vector2f along = e.lengthSquared() >= f.lengthSquared() ? e : f;
    if (along.lengthSquared() == 0) return g.lengthSquared() == 0;  // Two points.
    return Overlap(0, Dot(e, along), Dot(g, along), Dot(g + f, along));
}

bool CrossesPolyline(Span<const Vector3f> points, const ScreenProjection& project, const Vector2f& strokeStart,
                     const Vector2f& strokeEnd) {
    // Needs at least one point; `IntersectionTest` has already dropped strands with fewer than
    // two. Each projected point is reused as the start of the next segment.
    Vector2f previous = project(points[0]);
    for (int j = 1; j < points.size(); ++j) {
        const Vector2f current = project(points[j]);
        if (SegmentsCross(strokeStart, strokeEnd, previous, current)) return true;
        previous = current;
    }
    return false;
}

}  // namespace

Vector2f IView3d::GetScreenCoordinate(const Vector3f& worldPoint) const {
    const Vector3f viewPoint = Inverse(GetViewToWorldTransform()) * worldPoint;
    return GetScreenCoordinate(viewPoint, GetProjectionMatrix(), static_cast<float>(GetWidth()),
                               static_cast<float>(GetHeight()));
}

Vector2f IView3d::GetScreenCoordinate(const Vector3f& viewPoint, const Matrix4f& projection, float width,
                                      float height) {
    const Geometry::Vector4f clip = projection * Geometry::Vector4f(viewPoint.x(), viewPoint.y(), viewPoint.z(), 1);
    return {(clip.x() / clip.w() + 1) * 0.5f * width, (clip.y() / clip.w() + 1) * 0.5f * height};
}

Vector3f IView3d::GetStrandSurfaceNormal(const IHair& hair, const Matrix3f& rotation, int strandIndex) {
    Vector3f normal(0, 0, 1);
    if (hair.HasStrandToObjectTransforms()) {
        Xform3f transform;
        if (strandIndex >= 0 && strandIndex < hair.GetStrandCount() &&
            hair.GetStrandToObjectTransforms(strandIndex, 1, &transform))
            normal = transform.column(2);
    } else {
        // A strand of fewer than two points has no first segment, and so no direction. The whole strand is read only
        // where its root is repeated.
        Vector3f points[2];
        const int count = hair.GetStrandPointCount(strandIndex);
        const bool hasSegment = count >= 2 && hair.GetStrandPoints(strandIndex, 0, 2, points, IHair::Object);
        // A strand without a segment, or whose points cannot be read, gives the zero vector here
        // rather than the Z axis.
        normal = hasSegment ? points[1] - points[0] : Vector3f();
        if (hasSegment && points[1] == points[0] && count > 2)
            normal = GetFirstSegment(hair.GetStrandPoints(strandIndex, IHair::Object));
    }
    return rotation * normal;
}

void IView3d::HitTest(const IHair& hair, const Vector2f& center, float viewWidth, float viewHeight,
                      const Matrix4f& projection, const Xform3f& viewToWorld, const Xform3f& objectToWorld,
                      HitTestRegion region, float radius, float regionHeight, bool fromRoot, bool allPoints,
                      bool facingOnly, bool selectedOnly, std::vector<int>& strandIndices) {
    if (region == NoRegion) return;
    const std::vector<char> excluded = GetExcludedStrands(hair, selectedOnly);
    // `project` starts from object space, so the switch has to come before the vertices are read.
    hair.SetCoordinateSpace(IHair::Object);
    const ScreenProjection project(Inverse(viewToWorld) * objectToWorld, projection, viewWidth, viewHeight);
    const float radiusSquared = radius * radius, halfWidth = radius * 0.5f, halfHeight = regionHeight * 0.5f;
    const Matrix3f rotation = RotationPart(objectToWorld);
    const Vector3f viewAxis = viewToWorld.column(2);

    const bool hasFrames = hair.HasStrandToObjectTransforms();
    const Span<const Xform3f> frames = hasFrames ? hair.ReadStrandToObjectTransforms() : Span<const Xform3f>();
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    for (int strand = 0; strand < static_cast<int>(excluded.size()); ++strand) {
        if (excluded[strand]) continue;
        const Span<const Vector3f> points = GetPoints(vertices, layout, strand);
        // Frames and segments are in object space, while the view axis is in world space, hence
        // the rotation. A normal at right angles to the axis gives 0 and is kept.
        if (facingOnly && Dot(rotation * GetObjectNormal(frames, points, strand, hasFrames), viewAxis) < 0) continue;
        // The two flags set the range: the root flag alone tests point 0, `allPoints` alone starts
        // past the root and its repeats, and both cover the whole strand. With neither, the range
        // is empty.
        const int first = fromRoot ? 0 : GetFirstPointPastRoot(points);
        const int end = std::min<int>(allPoints ? points.size() : 1, points.size());
        for (int k = first; k < end; ++k) {
            if (IsInRegion(project(points[k]), center, region, radiusSquared, halfWidth, halfHeight)) {
                strandIndices.push_back(strand);
                // One hit is enough; going on would append the strand again for its other points.
                break;
            }
        }
    }
}

void IView3d::IntersectionTest(const IHair& hair, const Vector2f& strokeStart, const Vector2f& strokeEnd,
                               float viewWidth, float viewHeight, const Matrix4f& projection,
                               const Xform3f& viewToWorld, const Xform3f& objectToWorld, bool facingOnly,
                               bool selectedOnly, std::vector<int>& strandIndices) {
    const std::vector<char> excluded = GetExcludedStrands(hair, selectedOnly);
    hair.SetCoordinateSpace(IHair::Object);
    const ScreenProjection project(Inverse(viewToWorld) * objectToWorld, projection, viewWidth, viewHeight);
    const Vector3f viewAxis = viewToWorld.column(2);

    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    for (int strand = 0; strand < static_cast<int>(excluded.size()); ++strand) {
        if (excluded[strand]) continue;
        const Span<const Vector3f> points = GetPoints(vertices, layout, strand);
        if (points.size() < 2) continue;
        const int second = GetFirstPointPastRoot(points);
        // This uses the first segment even when the hair has frames. Subtracting two transformed
        // points cancels the translation, and a strand whose points all coincide has no direction
        // and skips the test.
        if (facingOnly && second < points.size() &&
            Dot(objectToWorld * points[second] - objectToWorld * points[0], viewAxis) < 0)
            continue;
        if (CrossesPolyline(points, project, strokeStart, strokeEnd)) strandIndices.push_back(strand);
    }
}

}  // namespace Quorvel::Plumara
