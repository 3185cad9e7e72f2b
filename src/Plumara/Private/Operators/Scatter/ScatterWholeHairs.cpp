// Scattering whole reference hairs: placed at the input strand's root frame, or bent along the input strand.

#include <climits>
#include <optional>

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"
#include "Plumara/Private/Operators/Scatter/ScatterData.h"
#include "Plumara/Private/Operators/Scatter/ScatterReference.h"

namespace Quorvel::Plumara {
namespace {

/// A centre line whose first segment is shorter than this looks along z.
constexpr float ShortestFirstSegment = 0.000001f;

/// The line through the middle of a reference hair, which an instance that adopts a strand's shape is bent about, and
/// the frame that looks along its first segment.
struct CentreLine {
    std::vector<Vector3f> points;
    Xform3f frame;
};

/// What the frame of a centre line along unit `direction` is set up against: Z, or where the line runs along Z or
/// within 1.4e-3 radians of it, the up across it that turns X as it is for a line straight along Z. Nearer Z the
/// frame's turn would be that of the small parts of the direction across Z, which rounding decides.
Vector3f GetCentreLineUp(const Vector3f& direction) {
    return Geometry::LiesAlongAxis(direction, 2) ? Cross(direction, Vector3f(1, 0, 0)) : Vector3f(0, 0, 1);
}

/// Through the means of the roots and of the tips of the root strands, or with `envelopAverage` through the means of
/// their k-th points. None where no root strand has two points to draw a line through.
std::optional<CentreLine> GetCentreLine(const ScatterReference& reference, bool envelopAverage) {
    std::vector<Vector3f> sums;
    std::vector<int> counts;
    const auto accumulate = [&](std::size_t k, const Vector3f& point) {
        if (sums.size() <= k) {
            sums.resize(k + 1);
            counts.resize(k + 1);
        }
        sums[k] += point;
        ++counts[k];
    };
    std::vector<Vector3f> points;
    for (int strand = 0; strand < reference.strandCount; ++strand) {
        if (reference.IsPropagated(strand)) continue;
        points = reference.hair->GetStrandPoints(strand, IHair::Object);
        if (envelopAverage) {
            for (std::size_t k = 0; k < points.size(); ++k) accumulate(k, points[k]);
        } else if (points.size() >= 2) {
            accumulate(0, points.front());
            accumulate(1, points.back());
        }
    }
    if (sums.size() < 2) return std::nullopt;

    CentreLine line;
    for (std::size_t k = 0; k < sums.size(); ++k)
        line.points.push_back(counts[k] > 0 ? sums[k] / static_cast<float>(counts[k]) : Vector3f());
    const Vector3f along = line.points[1] - line.points[0];
    const Vector3f direction = along.length() < ShortestFirstSegment ? Vector3f(0, 0, 1) : along.normalized();
    line.frame = Xform3f::LookAt(Vector3f(), direction, GetCentreLineUp(direction));
    return line;
}

/// Bends the strands of a reference along an input strand: a point at t along the reference goes from the centre
/// line's frame at t into the input strand's frame at t.
class ShapeAdoption {
public:
    ShapeAdoption(const CentreLine& centre, Span<const Xform3f> inputFrames, const Xform3f& toObject,
                  bool envelopAverage)
        : centre_(centre), inputFrames_(inputFrames), toObject_(toObject), envelopAverage_(envelopAverage) {}

    /// A root strand's points each sit at their own place along it.
    void PlaceRootStrand(Span<const Vector3f> points, Span<Vector3f> target) {
        const int count = points.size();
        if (count != std::ssize(transforms_)) Prepare(count);
        for (int k = 0; k < count; ++k) target[k] = transforms_[k] * (points[k] - middles_[k]);
    }

    /// A propagated strand sits where it hangs from its parent.
    void PlacePropagated(Span<const Vector3f> points, float t, Span<Vector3f> target) const {
        const Xform3f transform = GetTransform(t);
        const Vector3f middle = GetCentre(t);
        for (int k = 0; k < points.size(); ++k) target[k] = transform * (points[k] - middle);
    }

private:
    void Prepare(int count) {
        transforms_.resize(count);
        middles_.resize(count);
        for (int k = 0; k < count; ++k) {
            const float t = count > 1 ? static_cast<float>(k) / static_cast<float>(count - 1) : 0;
            transforms_[k] = GetTransform(t);
            const bool ownPoint = envelopAverage_ && k < std::ssize(centre_.points);
            middles_[k] = ownPoint ? centre_.points[k] : GetCentre(t);
        }
    }

    Xform3f GetTransform(float t) const { return toObject_ * GetInputFrame(t) * centre_.frame; }

    Xform3f GetInputFrame(float t) const {
        if (inputFrames_.empty()) return Xform3f::Identity();
        if (inputFrames_.size() == 1) return inputFrames_[0];
        return Geometry::GetLinearlyInterpolatedValue(inputFrames_, t);
    }

    Vector3f GetCentre(float t) const {
        const Span<const Vector3f> points(centre_.points);
        return points.size() == 1 ? points[0] : Geometry::GetLinearlyInterpolatedValue(points, t);
    }

    const CentreLine& centre_;
    const Span<const Xform3f> inputFrames_;
    const Xform3f toObject_;
    const bool envelopAverage_;
    std::vector<Xform3f> transforms_;
    std::vector<Vector3f> middles_;
};

/// The frames of an input strand's vertices, for an instance to take its shape. `inputBase` is the input, when it is
/// a hair of the engine's own, which knows the up direction of its strands.
void ReadInputFrames(const IHair& input, const HairBaseSA* inputBase, int strand,
                     const IPolygonMeshSA* distributionMesh, std::vector<Vector3f>& points,
                     std::vector<Xform3f>& frames) {
    points.resize(std::max(input.GetStrandPointCount(strand), 0));
    input.GetStrandPoints(strand, 0, std::ssize(points), points.data(), IHair::Strand);
    frames.resize(points.size());
    const Vector3f up =
        inputBase ? inputBase->GetStrandTransformUpDirection(strand, distributionMesh) : Vector3f(0, 1, 0);
    GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), up,
                                input.HasProperty(IHair::FixedUpAxisProperty));
}

/// The frame that an instance of a reference with roots is placed in: the input frame's axes taken one along.
Xform3f TurnAxes(const Xform3f& frame) {
    return Xform3f::FromColumns(frame.column(1), frame.column(2), frame.column(0), frame.translation());
}

}  // namespace

bool Scatter::ApplyWithoutSeparation(ScatterData& data, const IHair& input, const std::vector<const IHair*>& references,
                                     IHair& output, bool adoptInputShape, bool envelopAverage,
                                     const IPolygonMeshSA* distributionMesh) {
    QV_PROFILE_FUNCTION();
    if (references.empty()) return false;
    const std::vector<int> distribution = GetDistribution(input, static_cast<int>(references.size()), distributionMesh);

    const bool atlas = data.generateTextureAtlas_;
    std::vector<ScatterReference> measured;
    if (!data.MeasureReferences(input, references, atlas, atlas, IHair::Object, measured)) return false;

    const int inputStrandCount = input.GetStrandCount();
    if (inputStrandCount == 0) {
        QV_LOG_WARNING("Empty reference object");
        return false;
    }

    if (absent) {
        if (const std::optional<int> choice = GetChoiceOfAnyStrand(input, static_cast<int>(references.size()))) {
            ScatterData::InstanceOfAnyStrand& made = data.instanceOfAnyStrand_.emplace(
                ScatterData::InstanceOfAnyStrand{.passesThrough = *choice < 0, .referenceKeys = {}});
            for (int strand = 0; !made.passesThrough && strand < measured[*choice].strandCount; ++strand)
                made.referenceKeys.push_back(ScatterData::GetStrandKey(*references[*choice], strand));
        }
    }
    const auto count = [&](int reference) {
        return std::pair(measured[reference].strandCount, measured[reference].pointCount);
    };
    if (!data.Resize(input, distribution, count, output)) return false;

    const auto* inputBase = dynamic_cast<const HairBaseSA*>(&input);
    const bool measuresInput = atlas && Get<AtlasScaling>(TextureAtlasScalingMethod) == AtlasScaling::Input;
    std::vector<std::optional<CentreLine>> centreLines(references.size());
    std::vector<Vector3f> inputPoints;
    std::vector<Xform3f> inputFrames;
    std::vector<int> placed;
    for (int strand = 0; strand < inputStrandCount; ++strand) {
        const int g = distribution[strand];
        if (g < 0) {
            if (!data.CopyInputStrand(input, strand, inputStrandCount, IHair::Object)) QV_THROW(Logic, "result");
            continue;
        }
        const ScatterReference& reference = measured[g];
        const IHair& hair = *reference.hair;
        // An instance of a reference without strands is nothing, and has no centre line to be bent about.
        if (reference.strandCount == 0) {
            data.inputToOutputStrandIndices_[strand] = ScatterData::NoInstance;
            continue;
        }

        if (adoptInputShape) {
            if (!centreLines[g]) centreLines[g] = GetCentreLine(reference, envelopAverage);
            if (!centreLines[g]) {
                QV_LOG_ERROR(
                    "Scatter cannot fit reference {} along the input strands: none of its root strands has "
                    "two points",
                    g + 1);
                return false;
            }
            ReadInputFrames(input, inputBase, strand, distributionMesh, inputPoints, inputFrames);
        }
        Xform3f toObject = Xform3f::Identity();
        if (input.HasStrandToObjectTransforms()) input.GetStrandToObjectTransforms(strand, 1, &toObject);
        if (reference.hasRoots && !adoptInputShape) toObject = TurnAxes(toObject);
        std::optional<ShapeAdoption> adoption;
        if (adoptInputShape) adoption.emplace(*centreLines[g], inputFrames, toObject, envelopAverage);

        MeshSurfacePosition inputRoot;
        if (!data.GetInputRoot(input, strand, inputStrandCount, ScatterData::OldParentError, inputRoot)) return false;
        const float inputLength = measuresInput ? GetPolylineLength(input.GetStrandPoints(strand, IHair::Object)) : 0;

        data.inputToOutputStrandIndices_[strand] = data.outputStrandIndex_;
        placed.assign(reference.strandCount, -1);
        const StrandLayout layout = hair.GetStrandLayout();
        for (int j = 0; j < reference.strandCount; ++j) {
            const StrandTopology topology = layout[j];
            const int pointCount = topology.vertexCount, output = data.outputStrandIndex_;
            const int offset = data.outputVertexOffset_;
            placed[j] = output;
            if (data.hasWidths_) hair.GetWidths(topology.startingVertexIndex, pointCount, data.widths_.data() + offset);
            if (data.hasStrandGroups_ && !data.ReadStrandGroup(input, strand, hair, j, output))
                QV_THROW(Logic, "result");

            const bool propagated = reference.IsPropagated(j);
            const Span<const Vector3f> points = reference.GetStrandPoints(j);
            const Span<Vector3f> target = data.vertices_.subspan(offset, pointCount);
            if (!adoption) {
                for (int k = 0; k < pointCount; ++k) target[k] = toObject * points[k];
            } else if (propagated) {
                adoption->PlacePropagated(points, std::clamp(GetPositionOnBaseStrand(reference.roots[j]), 0.0f, 1.0f),
                                          target);
            } else {
                adoption->PlaceRootStrand(points, target);
            }

            data.topologies_[output] = {offset, pointCount};
            if (data.hasStrandRotations_) data.strandRotations_[output] = 0;
            MeshSurfacePosition root = inputRoot;
            if (propagated && !reference.GetPlacedRoot(j, placed, root)) return false;
            if (atlas) {
                SetAtlasData(data, input, strand, output, g, reference.size, reference.length, inputLength, false,
                             distributionMesh);
            }
            data.CopyReferenceStrand(input, &hair, strand, j, topology.startingVertexIndex, pointCount, root);
        }
    }

    // The instances keep the lengths of their references, and the strands that pass through their own: the input is
    // measured where strands may pass through, as the groups may leave some in any share. Measured before the output
    // is written, which may be the input.
    std::vector<const IHair*> madeOf = references;
    const bool mayPassThrough = !std::wstring_view(GetText(StrandGroupPattern)).empty() ||
                                std::ranges::find(distribution, -1) != distribution.end();
    if (mayPassThrough) madeOf.push_back(&input);
    const float longest = GetLongestInWhole(madeOf);
    data.CopyOutput(output, IHair::Object, false);
    SetReferenceLength(output, longest);
    return true;
}

}  // namespace Quorvel::Plumara
