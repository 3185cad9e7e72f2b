#pragma once

#include <cmath>

#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plumara::Delta {

/// Takes the points of one strand between its own frame and that frame without the strand's rotation, in which shape
/// offsets are kept. The two differ by a turn about their common Z axis, so the strand's transform cancels out.
class AddRemoveRotationContext {
public:
    /// A rotation only turns the frames of a hair that has some.
    AddRemoveRotationContext(const IHair& hair, int strand)
        : hasFrames_(hair.HasStrandToObjectTransforms()), strandRotation_(GetRotation(hair, strand)) {}

    void RemoveRotation(Span<Vector3f> points) const { Turn(points, strandRotation_); }

    /// The inverse, for the frame that the strand will have once it has turned by `extraAngle` more.
    void AddRotation(Span<Vector3f> points, float extraAngle) const { Turn(points, -(strandRotation_ + extraAngle)); }

private:
    void Turn(Span<Vector3f> points, float angle) const {
        if (!hasFrames_ || !(std::abs(angle) > Negligible)) return;
        const Xform3f turn = GetTransformWithZRotation(Xform3f::Identity(), angle);
        for (Vector3f& point : points) point = TransformVector(turn, point);
    }

    bool hasFrames_;
    float strandRotation_;
};

}  // namespace Quorvel::Plumara::Delta
