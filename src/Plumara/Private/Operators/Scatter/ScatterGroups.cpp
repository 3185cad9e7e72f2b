// Scattering propagated groups: a reference's root strand takes the input strand's shape, and the strands that hang
// from it follow.

#include <algorithm>
#include <climits>

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"
#include "Plumara/Private/Operators/Scatter/ScatterData.h"
#include "Plumara/Private/Operators/Scatter/ScatterReference.h"

namespace Quorvel::Plumara {
namespace {

/// A root strand of a reference hair with all the strands propagated from it.
struct PropagatedGroup {
    int referenceIndex = 0;
    int vertexCount = 0;
    int strandCount = 0;
    /// In increasing order.
    std::vector<int> strandIndices;
    /// The id of its first strand, or that strand's index when the hair has no ids.
    int sortKey = 0;
};

/// The strand that a strand hangs from through any number of others, or -1 when the chain leaves the hair or loops.
int FindRootStrand(const ScatterReference& reference, int strand) {
    for (int step = 0; step <= reference.strandCount; ++step) {
        if (!reference.IsPropagated(strand)) return strand;
        strand = reference.roots[strand].faceIndex;
        if (strand < 0 || strand >= reference.strandCount) return -1;
    }
    return -1;
}

/// Appends the groups of one reference, in the order of their keys. False, with an error, for a broken chain.
bool AddGroups(const ScatterReference& reference, int referenceIndex, std::vector<PropagatedGroup>& groups) {
    const Span<const StrandId> ids = reference.hair->ReadStrandIds();
    const StrandLayout layout = reference.hair->GetStrandLayout();
    std::vector<PropagatedGroup> own;
    std::vector<int> groupOfRoot(reference.strandCount, -1);
    for (int strand = 0; strand < reference.strandCount; ++strand) {
        const int root = FindRootStrand(reference, strand);
        if (root < 0) {
            QV_LOG_ERROR("Internal error: Cannot find valid propagated root strand");
            return false;
        }
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = static_cast<int>(own.size());
            const StrandId key = strand < ids.size() ? ids[strand] : static_cast<StrandId>(strand);
            own.push_back({referenceIndex, 0, 0, {}, static_cast<int>(key)});
        }
        PropagatedGroup& group = own[groupOfRoot[root]];
        group.vertexCount += layout[strand].vertexCount;
        ++group.strandCount;
        group.strandIndices.push_back(strand);
    }
    std::stable_sort(own.begin(), own.end(),
                     [](const PropagatedGroup& a, const PropagatedGroup& b) { return a.sortKey < b.sortKey; });
    std::move(own.begin(), own.end(), std::back_inserter(groups));
    return true;
}

/// `values` at t, blended between those about it; `fallback` when there are none.
template <class T>
T Interpolate(Span<const T> values, float t, const T& fallback) {
    if (values.empty()) return fallback;
    if (values.size() == 1) return values[0];
    return Geometry::GetLinearlyInterpolatedValue(values, std::clamp(t, 0.0f, 1.0f));
}

float SafeRatio(float numerator, float denominator) {
    return denominator != 0 ? numerator / denominator : 1;
}

/// What a scattered input strand lends the strands of its group.
struct InputStrand {
    std::vector<Vector3f> points;
    std::vector<float> widths;
    float length = 0;
    float rotation = 0;
    MeshSurfacePosition root{NoRootFace, {}};
};

using WidthMethod = Scatter::WidthMethod;

/// Reads what an input strand lends its group, but for its root: its points, and its length and widths where the
/// width method or the atlas needs them.
void ReadInputStrand(const IHair& input, int strand, WidthMethod widthMethod, bool measuresLength, InputStrand& from) {
    const int pointCount = std::max(input.GetStrandPointCount(strand), 0);
    from.points.resize(pointCount);
    input.GetStrandPoints(strand, 0, pointCount, from.points.data(), IHair::Strand);
    from.length = widthMethod == WidthMethod::Proportional || measuresLength ? GetPolylineLength(from.points) : 0;
    if (widthMethod == WidthMethod::InputWidth) {
        from.widths.resize(pointCount);
        input.GetWidths(input.GetStrandFirstVertexIndex(strand), pointCount, from.widths.data());
    }
    if (!input.GetStrandRotationsImpl(strand, 1, &from.rotation, IHair::PerStrand)) from.rotation = 0;
}

/// Writes the points of a strand of a group placed on an input strand, and gives its rotation. A strand that hangs from
/// another, or a reference without roots, keeps its shape at the width method's scale; a root strand takes the input
/// strand's shape.
float PlaceGroupStrand(const ScatterReference& reference, int strand, const InputStrand& from, WidthMethod widthMethod,
                       float firstRotation, Span<Vector3f> target) {
    const bool propagated = reference.IsPropagated(strand);
    const int pointCount = target.size();
    if (reference.hasRoots && !propagated) {
        for (int k = 0; k < pointCount; ++k) {
            const float t = pointCount > 1 ? static_cast<float>(k) / static_cast<float>(pointCount - 1) : 0;
            target[k] = Interpolate<Vector3f>(from.points, t, Vector3f());
        }
        return firstRotation + from.rotation;
    }

    float scale = 1;
    if (widthMethod == WidthMethod::InputWidth) {
        const float t = propagated ? GetPositionOnBaseStrand(reference.roots[strand]) : 0;
        scale = SafeRatio(Interpolate<float>(from.widths, t, 1), reference.size);
    } else if (widthMethod == WidthMethod::Proportional) {
        scale = SafeRatio(from.length, reference.length);
    }
    const Span<const Vector3f> points = reference.GetStrandPoints(strand);
    for (int k = 0; k < pointCount; ++k) target[k] = points[k] * scale;
    float rotation = 0;
    if (!reference.hair->GetStrandRotationsImpl(strand, 1, &rotation, IHair::PerStrand)) rotation = 0;
    return rotation;
}

}  // namespace

bool Scatter::ApplyWithSeparation(ScatterData& data, const IHair& input, const std::vector<const IHair*>& references,
                                  IHair& output, const IPolygonMeshSA* distributionMesh) {
    QV_PROFILE_FUNCTION();
    const bool atlas = data.generateTextureAtlas_;
    const auto widthMethod = Get<WidthMethod>(TargetWidthMethod);
    data.keepsFramesOfRootsOnMesh_ = true;
    const bool measuresInput = atlas && Get<AtlasScaling>(TextureAtlasScalingMethod) == AtlasScaling::Input;

    std::vector<ScatterReference> measured;
    if (!data.MeasureReferences(input, references, atlas || widthMethod == WidthMethod::InputWidth,
                                atlas || widthMethod == WidthMethod::Proportional, IHair::Strand, measured))
        return false;

    const int inputStrandCount = input.GetStrandCount();
    if (inputStrandCount == 0) {
        QV_LOG_WARNING("Empty reference object");
        return false;
    }

    std::vector<PropagatedGroup> groups;
    for (int reference = 0; reference < std::ssize(measured); ++reference)
        if (!AddGroups(measured[reference], reference, groups)) return false;
    if (groups.empty()) {
        QV_LOG_WARNING("Cannot get reference strands");
        return false;
    }

    const std::vector<int> distribution = GetDistribution(input, static_cast<int>(groups.size()), distributionMesh);
    if (absent) {
        if (const std::optional<int> choice = GetChoiceOfAnyStrand(input, static_cast<int>(groups.size()))) {
            ScatterData::InstanceOfAnyStrand& made = data.instanceOfAnyStrand_.emplace(
                ScatterData::InstanceOfAnyStrand{.passesThrough = *choice < 0, .referenceKeys = {}});
            if (!made.passesThrough) {
                const PropagatedGroup& group = groups[*choice];
                for (const int strand : group.strandIndices)
                    made.referenceKeys.push_back(ScatterData::GetStrandKey(*references[group.referenceIndex], strand));
            }
        }
    }
    const auto count = [&](int group) { return std::pair(groups[group].strandCount, groups[group].vertexCount); };
    if (!data.Resize(input, distribution, count, output)) return false;

    std::vector<std::vector<int>> placed(measured.size());
    for (std::size_t reference = 0; reference < measured.size(); ++reference)
        placed[reference].assign(measured[reference].strandCount, -1);
    InputStrand from;
    for (int strand = 0; strand < inputStrandCount; ++strand) {
        const int g = distribution[strand];
        if (g < 0) {
            if (!data.CopyInputStrand(input, strand, inputStrandCount, IHair::Strand)) QV_THROW(Logic, "result");
            continue;
        }
        const PropagatedGroup& group = groups[g];
        const ScatterReference& reference = measured[group.referenceIndex];
        const IHair& hair = *reference.hair;

        ReadInputStrand(input, strand, widthMethod, measuresInput, from);
        if (!data.GetInputRoot(input, strand, inputStrandCount, ScatterData::OldParentError, from.root)) return false;
        data.inputToOutputStrandIndices_[strand] = data.outputStrandIndex_;

        float firstRotation = 0;
        if (!hair.GetStrandRotationsImpl(group.strandIndices[0], 1, &firstRotation, IHair::PerStrand))
            firstRotation = 0;
        std::vector<int>& placedStrands = placed[group.referenceIndex];
        const StrandLayout layout = hair.GetStrandLayout();
        for (const int s : group.strandIndices) {
            const StrandTopology topology = layout[s];
            const int pointCount = topology.vertexCount, output = data.outputStrandIndex_;
            const int offset = data.outputVertexOffset_;
            placedStrands[s] = output;
            if (data.hasWidths_ &&
                !hair.GetWidths(topology.startingVertexIndex, pointCount, data.widths_.data() + offset))
                QV_THROW(Logic, "result");
            if (data.hasStrandGroups_ && !data.ReadStrandGroup(input, strand, hair, s, output))
                QV_THROW(Logic, "result");

            const Span<Vector3f> target(data.vertices_.data() + offset, pointCount);
            const float rotation = PlaceGroupStrand(reference, s, from, widthMethod, firstRotation, target);
            data.topologies_[output] = {offset, pointCount};
            if (data.hasStrandRotations_) data.strandRotations_[output] = rotation;
            MeshSurfacePosition root = from.root;
            if (reference.IsPropagated(s) && !reference.GetPlacedRoot(s, placedStrands, root)) return false;
            if (atlas) {
                SetAtlasData(data, input, strand, output, group.referenceIndex, reference.size, reference.length,
                             from.length, true, distributionMesh);
            }
            data.CopyReferenceStrand(input, &hair, strand, s, topology.startingVertexIndex, pointCount, root);
        }
        for (const int s : group.strandIndices) placedStrands[s] = -1;
    }

    // Root strands take the shapes of the input strands, which the strands that hang from them follow.
    const IHair* madeOf[] = {&input};
    const float longest = GetLongestInWhole(madeOf);
    data.CopyOutput(output, IHair::Strand, true);
    SetReferenceLength(output, longest);
    return true;
}

}  // namespace Quorvel::Plumara
