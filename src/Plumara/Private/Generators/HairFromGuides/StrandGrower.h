#pragma once

#include "Plumara/Private/Generators/HairFromGuides/StrandInterpolator.h"

namespace Quorvel::Plumara {

/// Gives the strands of a laid-out hair their points, channel values and groups, from their roots' guide lists.
class HairFromGuidesGenerator::StrandGrower {
public:
    static constexpr int NoGuide = -1;

    /// The guides must have valid transforms.
    explicit StrandGrower(const HairFromGuidesGenerator& generator);

    /// The index of the guide that weighs most with a root, or `NoGuide`.
    int GetFirstGuide(int root) const;

    /// Strand i grows from root `sourceRoots[i]`.
    void Grow(IHair& hair, Span<const int> sourceRoots) const;

    /// Turns each strand by the angle about its Z axis from the lean of its first guide to its own.
    void SetRelativeRotations(IHair& hair, Span<const int> sourceRoots) const;

private:
    using Guides = std::vector<GuideDependency2>;

    int FindGuide(std::uint32_t key) const;
    /// A root's guides by index, with their final weights. False when one of them does not exist.
    bool ResolveGuides(int root, Guides& guides) const;
    void ApplyWeightChannel(Guides& guides) const;
    void BlendVertexValues(const Guides& guides, Span<const float> guideValues, Span<float> values) const;

    const HairFromGuidesGenerator& settings_;
    const IHair& guides_;
    const int guideCount_;
    const bool hasGuideIds_;
    const StrandIdMap guideIndices_;
    const StrandLayout guideLayout_;
    const GuideLists lists_;
    Span<const float> guideWeights_;
    const StrandInterpolator interpolator_;
};

/// The vector without its part along a column of the transform.
inline Vector3f GetAxisProjection(const Xform3f& transform, const Vector3f& vector, int axis) {
    return vector - transform.column(axis) * Dot(vector, transform.column(axis));
}

}  // namespace Quorvel::Plumara
