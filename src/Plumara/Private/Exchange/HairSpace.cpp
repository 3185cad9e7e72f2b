/*
 * Moves a hair's points, root frames and reference length by one transform, then invalidates the
 * geometry cached for it.
 */
#include "Plumara/Private/Exchange/HairSpace.h"

#include <cmath>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Exchange/PackedStrands.h"

namespace Quorvel::Plumara {

void TransformHair(HairBaseSA& hair, const Xform3f& transform) {
    // Has to come before the points are changed: the transform applies to object-space
    // coordinates.
    hair.SetCoordinateSpace(IHair::Object);
    const Span<Vector3f> points = hair.WriteVertices();
    ParallelFor(0, points.size(), [&](int first, int last) {
        for (const Xform3f local = transform; Vector3f & point : points.subspan(first, last - first))
            point = local * point;
    });
    // The points are in object space, which a change of the frames leaves where they are.
    if (hair.HasStrandToObjectTransforms()) {
        const Span<Xform3f> frames = hair.WriteStrandToObjectTransforms();
        ParallelForEach(0, frames.size(), [&](int strand) {
            const Xform3f& frame = frames[strand];
            const auto turn = [&](int axis) { return TransformVector(transform, frame.column(axis)); };
            // The turned axes may be scaled or sheared, so a rotation is made from them; the
            // origin below moves as a point does.
            const Matrix3f rotation = GetRootRotation(Matrix3f::FromColumns(turn(0), turn(1), turn(2)));
            frames[strand] = Xform3f::FromColumns(rotation.column(0), rotation.column(1), rotation.column(2),
                                                  transform * frame.translation());
        });
    }
    // The determinant: doubling all three axes gives 8, whose cube root doubles the length.
    // Mirroring makes it negative, so its sign is dropped.
    const float volume = Dot(transform.column(0), Cross(transform.column(1), transform.column(2)));
    hair.SetReferenceLength(hair.GetReferenceLength() * std::cbrt(std::abs(volume)));
    hair.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara
