// The weight pass of the brushes: how much each vertex of a picked strand moves.

#include <limits>
#include <vector>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Brushes/BrushFalloff.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {

Vector3f Base::AssignWeights(bool crossing) {
    if (!Editor()) return {};
    IHair& hair = Editor()->GetEditableGuides();
    const Xform3f viewToWorld = View().GetViewToWorldTransform();
    const Vector3f anchor = AssignWeights(crossing, Inverse(viewToWorld), hair, affected_);
    if (parameters_.IsMirroringBrushChanges()) {
        const Xform3f mirror = parameters_.GetBrushMirrorPlaneObjectTransform();
        AssignWeights(crossing, Inverse(mirror * viewToWorld), hair, mirrorAffected_);
    }
    return anchor;
}

Vector3f Base::AssignWeights(bool crossing, const Xform3f& worldToView, IHair& hair, Span<const int> strands) const {
    if (hair.GetVertexCount() == 0 || strands.empty()) return {};
    const Xform3f objectToView = worldToView * GetObjectToWorld();
    const Xform3f objectToWorld = GetObjectToWorld();
    hair.SetCoordinateSpace(IHair::Object);

    const IView3d& view = View();
    const Geometry::Matrix4f projection = view.GetProjectionMatrix();
    const auto width = static_cast<float>(view.GetWidth()), height = static_cast<float>(view.GetHeight());
    const Falloff::BrushShape brush{
        .shape = parameters_.GetShape(),
        .surface = surfaceMode_,
        .center = parameters_.CursorPosition,
        .radius = radius_,
        .height = height_,
        .lineStart = BrushLinePointStart,
        .lineEnd = BrushLinePointEnd,
        .circle = BrushCirclePoints_,
        .brushCurve = parameters_.GetBrushStrengthAttenuationDiagram(),
        .strandCurve = parameters_.GetStrandStrengthAttenuationDiagram(),
        .attenuateAlongStrand = parameters_.AttenuateAlongStrand,
        .includeRoot = includeRoot_,
    };

    // The strands are weighed in parallel into one buffer, and handed to the editor and compared in list order, so
    // that the anchor is the one that a loop in order finds.
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    std::vector<int> offsets(strands.size() + 1, 0);
    for (int k = 0; k < strands.size(); ++k) {
        const int strand = strands[k];
        const bool exists = strand >= 0 && strand < layout.GetStrandCount();
        offsets[k + 1] = offsets[k] + (exists ? layout[strand].vertexCount : 0);
    }
    std::vector<float> weights(offsets.back());
    std::vector<Falloff::Nearest> nearest(strands.size());
    ParallelFor(0, strands.size(), [&](int first, int last) {
        std::vector<Vector2f> screen;
        for (int k = first; k < last; ++k) {
            const int count = offsets[k + 1] - offsets[k];
            if (count == 0) continue;
            const Span<const Vector3f> points = layout.Slice(vertices, strands[k]);
            screen.resize(count);
            for (int i = 0; i < count; ++i)
                screen[i] = IView3d::GetScreenCoordinate(objectToView * points[i], projection, width, height);
            Falloff::WeighStrand(brush, crossing, screen, Span<float>(weights).subspan(offsets[k], count), nearest[k]);
        }
    });

    float best = Falloff::Nearest().distance;
    Vector3f anchor;
    for (int k = 0; k < strands.size(); ++k) {
        const int count = offsets[k + 1] - offsets[k];
        if (count == 0) continue;
        Editor()->SetVertexWeights(strands[k], 0, count, weights.data() + offsets[k]);
        if (nearest[k].vertex >= 0 && nearest[k].distance < best) {
            best = nearest[k].distance;
            anchor = objectToWorld * layout.Slice(vertices, strands[k])[nearest[k].vertex];
        }
    }
    return anchor;
}

Vector3f Base::GetStrandPointClosestToBrushCenterInWorldSpace() {
    if (!Editor()) return {};
    const IHair& hair = Editor()->GetGuides();
    const IView3d& view = View();
    const Xform3f objectToWorld = GetObjectToWorld();
    hair.SetCoordinateSpace(IHair::Object);
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    const int start = includeRoot_ ? 0 : 1;

    float best = std::numeric_limits<float>::max();
    Vector3f nearest;
    for (const int strand : affected_) {
        if (strand < 0 || strand >= layout.GetStrandCount()) continue;
        const Span<const Vector3f> points = layout.Slice(vertices, strand);
        for (int i = start; i < points.size(); ++i) {
            const Vector3f world = objectToWorld * points[i];
            const float distance = Distance(view.GetScreenCoordinate(world), parameters_.CursorPosition);
            if (distance < best) {
                best = distance;
                nearest = world;
            }
        }
    }
    return nearest;
}

}  // namespace Quorvel::Plumara::Brushes
