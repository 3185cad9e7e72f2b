/*
 * Makes the strands of a hair follow the movement of a separate set of control strands.
 * `CreateReferenceBindings` comes first: it stores a reference pose and ties each hair strand it
 * visits to three reference strands with blending weights. `MapVerticesToControl` can then
 * redirect the stored first vertices to strands of a control hair that come in another order.
 * `Apply` measures how far the control has moved from the stored pose and adds a weighted blend of
 * that movement to the hair. Binding again replaces the pose and undoes any earlier redirection.
 */
#include "Plumara/Private/Operators/Motion/AdoptExternalGuides.h"

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using Finder = Geometry::OwningNearestNeighborFinderCommon<3>;

std::vector<Vector3f> GetTransformedVertices(const IHair& hair, const Xform3f& transform) {
    std::vector<Vector3f> vertices(hair.GetVertexCount());
    hair.GetVertices(0, hair.GetVertexCount(), vertices.data(), IHair::Object);
    for (Vector3f& vertex : vertices) vertex = transform * vertex;
    return vertices;
}

/// Each corner weighs as much as the triangle that the point makes with the other two; all alike on a line.
Vector3f GetAreaWeights(const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    // These are lengths of cross products, twice the triangle areas, and the factor cancels in the
    // division. At corner a the last two vanish, which gives weights (1, 0, 0). Lengths are never
    // negative, so a point outside the triangle still gets a blend of its corners and no
    // extrapolation.
    const Vector3f areas(Cross(b - point, c - point).length(), Cross(c - point, a - point).length(),
                         Cross(a - point, b - point).length());
    const Vector3f weights = areas / (areas.x() + areas.y() + areas.z());
    // When the point and all corners lie on one line, the sum is 0 and the division gives no
    // finite result. Thirds keep the sum of the weights at 1.
    return weights.IsFinite() ? weights : Vector3f::Filled(1 / 3.0f);
}

/// The value at a position from 0 to 1 along a strand.
Vector3f Interpolate(Span<const Vector3f> values, float position) {
    if (values.empty()) return {};
    // With four values, position 0.5 gives index 1.5, halfway between values 1 and 2.
    const float index = static_cast<float>(values.size() - 1) * position;
    const int before = static_cast<int>(index);
    // Position 1 lands on the last value, which has no successor to blend with. A single value
    // also ends here.
    if (before + 1 >= values.size()) return values.back();
    return Lerp(values[before], values[before + 1], index - static_cast<float>(before));
}

/// For each strand of `from`, the strand of `to` whose root is nearest.
std::vector<int> MatchByRoot(const IHair& from, const IHair& to) {
    std::vector<Vector3f> fromRoots(from.GetStrandCount()), toRoots(to.GetStrandCount());
    from.GetRootPositionsInObjectSpace(0, from.GetStrandCount(), fromRoots.data());
    to.GetRootPositionsInObjectSpace(0, to.GetStrandCount(), toRoots.data());
    const Finder finder(std::move(toRoots));
    std::vector<int> matches;
    // Several strands may get the same match; nothing here makes the matches one to one.
    for (const Vector3f& root : fromRoots) matches.push_back(static_cast<int>(finder.FindClosestSettlingTies(root)));
    return matches;
}

}  // namespace

const Core::OperatorDefinition& AdoptExternalGuides::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::AdoptExternalGuides,
        {{Constants::StrandGroupParameterName, Type::Int, 0},
         {AmountParameterName, Type::Float, AmountDefaultValue, Core::ParameterUnits::Fraction},
         {ControlPointParameterName, Type::Float, ControlPointDefaultValue, Core::ParameterUnits::Fraction},
         {MatchControlStrandsByDistanceParameterName, Type::Bool, false}});
    return definition;
}

Vector3f AdoptExternalGuides::GetAnchor(Span<const Vector3f> points) const {
    if (points.empty()) return {};
    // With 10 points, a control point of 0.5 picks point 5, while 1 gives 10, which the next line
    // limits to 9.
    const int point = static_cast<int>(static_cast<float>(points.size()) * Saturate(Get<float>(ControlPoint)));
    return points[std::min(point, points.size() - 1)];
}

bool AdoptExternalGuides::CreateReferenceBindings(const IHair& hair, const IHair& reference,
                                                  const Xform3f& referenceToHair) {
    // This test precedes every change to the members, so a refused reference leaves earlier
    // bindings as they were.
    if (reference.GetStrandCount() < NeighbourCount) {
        QV_LOG_ERROR("Reference strand count is too low, need at least 3 strands to proceed");
        return false;
    }
    verticesPrev_ = GetTransformedVertices(reference, referenceToHair);
    referenceStrands_.resize(reference.GetStrandCount());
    reference.GetStrandTopologies(0, reference.GetStrandCount(), referenceStrands_.data());

    std::vector<Vector3f> anchors;
    controlFirstVertices_.clear();
    for (const auto [first, count] : referenceStrands_) {
        anchors.push_back(GetAnchor(Span(verticesPrev_).subspan(first, count)));
        // Until `MapVerticesToControl` changes it, the control is taken to have the same vertex
        // order as the reference.
        controlFirstVertices_.push_back(first);
    }
    const Finder finder(anchors);

    boundVertexCount_ = hair.GetVertexCount();
    // There is one entry for each strand of the hair, visited below or not, because `Apply` looks
    // bindings up by strand number.
    bindings_.assign(hair.GetStrandCount(), {});
    ReadStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<const Vector3f> points) {
        const Vector3f anchor = GetAnchor(points);
        size_t nearest[NeighbourCount];
        float distances[NeighbourCount];
        if (finder.FindClosestSettlingTies(anchor, NeighbourCount, nearest, distances) < NeighbourCount) return;
        std::ranges::copy(nearest, bindings_[strand].referenceStrands.begin());
        bindings_[strand].weights =
            GetAreaWeights(anchor, anchors[nearest[0]], anchors[nearest[1]], anchors[nearest[2]]);
    });
    return true;
}

bool AdoptExternalGuides::MapVerticesToControl(const IHair& reference, const IHair& control) {
    if (reference.HasStrandIds() != control.HasStrandIds()) return false;
    // Without ids on either side strands correspond by index, so the first vertices set during
    // binding stand.
    if (!reference.HasStrandIds()) return true;
    const int strandCount = reference.GetStrandCount();
    if (reference.GetVertexCount() != control.GetVertexCount() || control.GetStrandCount() == 0) return false;
    // The reference must have as many strands as the one used for binding, since the stored
    // topology is indexed by its strands below.
    if (!QV_VERIFY(strandCount == std::ssize(referenceStrands_))) return false;

    std::vector<int> matches(strandCount);
    if (Get<bool>(MatchControlStrandsByDistance)) {
        matches = MatchByRoot(reference, control);
    } else if (!control.GetStrandIndices(reference.ReadStrandIds().data(), strandCount, matches.data())) {
        return false;
    }

    const StrandLayout layout = control.GetStrandLayout();
    for (int strand = 0; strand < strandCount; ++strand) {
        // Displacements are taken point by point, so matched strands need equal vertex counts.
        if (layout[matches[strand]].vertexCount != referenceStrands_[strand].vertexCount) return false;
        controlFirstVertices_[strand] = layout[matches[strand]].startingVertexIndex;
    }
    return true;
}

std::vector<Vector3f> AdoptExternalGuides::GetDisplacements(const IHair& control, const Xform3f& controlToHair) const {
    const std::vector<Vector3f> current = GetTransformedVertices(control, controlToHair);
    std::vector<Vector3f> displacements(verticesPrev_.size());
    for (size_t strand = 0; strand < referenceStrands_.size(); ++strand) {
        const auto [first, count] = referenceStrands_[strand];
        // Reads come from the control's order, but results are stored in the reference's order. If
        // reference strand 0 maps to control vertex 20, vertex 20 is compared with the first pose
        // vertex of strand 0.
        const Span<const Vector3f> points = Span(current).subspan(controlFirstVertices_[strand], count);
        for (int point = 0; point < count; ++point)
            displacements[first + point] = points[point] - verticesPrev_[first + point];
    }
    return displacements;
}

bool AdoptExternalGuides::Apply(IHair& hair, const IHair& control, const IPolygonMeshSA* mesh,
                                const Xform3f& controlToHair) const {
    QV_PROFILE_FUNCTION();
    // `GetDisplacements` slices the control by the stored topology without checks of its own, so
    // the totals have to agree first.
    if (control.GetVertexCount() != std::ssize(verticesPrev_) ||
        control.GetStrandCount() != std::ssize(referenceStrands_))
        return false;
    if (bindings_.empty()) {
        QV_LOG_ERROR("Cannot apply operator, there are no bindings");
        return false;
    }
    if (hair.GetVertexCount() != boundVertexCount_ || hair.GetStrandCount() != std::ssize(bindings_)) return false;

    hair.ValidateStrandToObjectTransforms(mesh, true);
    hair.SetCoordinateSpace(IHair::Object);
    const std::vector<Vector3f> displacements = GetDisplacements(control, controlToHair);
    // The displacements lie in reference order, so the reference layout, not the control's, cuts
    // them into strands.
    const StrandLayout reference(referenceStrands_);
    EditStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<Vector3f> points) {
        const Binding& binding = bindings_[strand];
        for (int k = 0; k < NeighbourCount; ++k) {
            const Span<const Vector3f> moves = reference.Slice(Span(displacements), binding.referenceStrands[k]);
            // With an amount of 0.5 and a neighbour weight of 0.4, a point takes 0.2 of that
            // neighbour's movement.
            const float weight = Get<float>(Amount) * binding.weights[k];
            // Starting at point 1 keeps the root in place. Movement is sampled by relative
            // position along the strand, so hair and reference strands may differ in point count.
            for (int point = 1; point < points.size() && weight != 0; ++point)
                points[point] += weight * Interpolate(moves, GetPointPosition(point, points.size()));
        }
    });
    return true;
}

}  // namespace Quorvel::Plumara
