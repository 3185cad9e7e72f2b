#pragma once

#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Hair/GuideLists.h"
#include "Plumara/Private/Hair/StrandLayout.h"

namespace Quorvel::Plumara {

/// A guide's segment and its strand's, or a guide's normal and its strand's, whose unit directions sum to at least the
/// root of this lie more than 2.6 degrees from each other's opposite, and Segment interpolation turns the guide's step,
/// and Polar the guide's frame, by the least rotation alone; nearer, they hand it over to the half turn. The hand-over
/// is narrower than that of the frames carried along a strand, for it twists a guide about the strand otherwise than
/// the least rotation turns its neighbours, and fast near the two points where the two turns are a half turn apart,
/// and so keeps that to guides all but against their strand.
inline constexpr float GuideTurnedSumSquared = 2e-3f;

/// Blends the shapes of guides into that of a strand. Any number of threads may use it at once.
class StrandInterpolator {
public:
    using Interpolation = HairFromGuidesGenerator::Interpolation;

    /// The guides must have valid transforms, and must not change while it lives.
    /// Throws `std::invalid_argument` for an unknown type.
    StrandInterpolator(const IHair& guides, Interpolation type, bool keepSegmentLengths);

    /// Fills the points of a strand, in its own space, from guides that are named by index.
    void GenerateStrand(Span<const GuideDependency2> guides, const Xform3f& strandToObject,
                        Span<Vector3f> points) const;

    Span<const Vector3f> GetPointsInObjectSpace(int guide) const {
        return layout_.Slice<const Vector3f>(inObjectSpace_, guide);
    }
    Xform3f GetFrame(int guide) const { return guide < frames_.size() ? frames_[guide] : Xform3f::Identity(); }

private:
    Span<const Vector3f> GetPointsInStrandSpace(int guide) const {
        return layout_.Slice<const Vector3f>(inStrandSpace_, guide);
    }

    void KeepSegmentLengths(Span<const GuideDependency2> guides, Span<Vector3f> points) const;
    void RebuildBySegments(Span<const GuideDependency2> guides, Span<Vector3f> points) const;

    Interpolation type_;
    bool keepSegmentLengths_;
    StrandLayout layout_;
    Span<const Xform3f> frames_;
    Core::Array<Vector3f> inStrandSpace_;
    Core::Array<Vector3f> inObjectSpace_;
    /// For `Segment`: at each vertex, the direction of the segment before its step, or nothing where that segment is
    /// too short for one, and its step from the vertex before.
    Core::Array<Vector3f> segmentDirections_;
    Core::Array<Vector3f> segmentSteps_;
};

}  // namespace Quorvel::Plumara
