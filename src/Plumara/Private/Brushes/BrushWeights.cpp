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

namespace {

/// Object space to the view's pixels.
struct ScreenProjection {
    Xform3f objectToView;
    Geometry::Matrix4f projection;
    float width, height;

    Vector2f operator()(const Vector3f& objectPoint) const {
        return IView3d::GetScreenCoordinate(objectToView * objectPoint, projection, width, height);
    }
};

/// Where each listed strand's weights start in one buffer; the last entry is the buffer's size. A strand that the
/// hair does not have gets no weights.
std::vector<int> ListWeightOffsets(const StrandLayout& layout, Span<const int> strands) {
    std::vector<int> offsets(strands.size() + 1, 0);
    for (int k = 0; k < strands.size(); ++k) {
        const int strand = strands[k];
        const bool exists = strand >= 0 && strand < layout.GetStrandCount();
        offsets[k + 1] = offsets[k] + (exists ? layout[strand].vertexCount : 0);
    }
    return offsets;
}

/// Weighs the listed strands in parallel as the view shows them, each into its part of `weights`, and finds the
/// point of each nearest to the brush.
void WeighStrands(const Falloff::BrushShape& brush, bool crossing, const ScreenProjection& toScreen,
                  Span<const Vector3f> vertices, const StrandLayout& layout, Span<const int> strands,
                  const std::vector<int>& offsets, std::vector<float>& weights,
                  std::vector<Falloff::Nearest>& nearest) {
    ParallelFor(0, strands.size(), [&](int first, int last) {
        std::vector<Vector2f> screen;
        for (int k = first; k < last; ++k) {
            const int count = offsets[k + 1] - offsets[k];
            if (count == 0) continue;
            const Span<const Vector3f> points = layout.Slice(vertices, strands[k]);
            screen.resize(count);
            for (int i = 0; i < count; ++i) screen[i] = toScreen(points[i]);
            Falloff::WeighStrand(brush, crossing, screen, Span<float>(weights).subspan(offsets[k], count), nearest[k]);
        }
    });
}

}  // namespace

Vector3f Base::AssignWeights(bool crossing) {
    if (!Editor()) return {};
    IHair& hair = Editor()->GetEditableGuides();
    const Xform3f viewToWorld = View().GetViewToWorldTransform();
    bool found = false;
    Vector3f anchor = AssignWeights(crossing, Inverse(viewToWorld), hair, affected_, &found);
    if (parameters_.IsMirroringBrushChanges()) {
        const Xform3f mirror = parameters_.GetBrushMirrorPlaneObjectTransform();
        bool mirrorFound = false;
        const Vector3f mirrored =
            AssignWeights(crossing, Inverse(mirror * viewToWorld), hair, mirrorAffected_, &mirrorFound);
        // Where the brush covers mirrored guides alone, it is anchored at the reflection of their nearest point, as a
        // guide standing there would anchor it, rather than at the world's origin.
        if (!found && mirrorFound) anchor = mirror * mirrored;
    }
    return anchor;
}

Vector3f Base::AssignWeights(bool crossing, const Xform3f& worldToView, IHair& hair, Span<const int> strands,
                             bool* found) const {
    if (found) *found = false;
    if (hair.GetVertexCount() == 0 || strands.empty()) return {};
    const Xform3f objectToView = worldToView * GetObjectToWorld();
    const Xform3f objectToWorld = GetObjectToWorld();
    hair.SetCoordinateSpace(IHair::Object);

    const IView3d& view = View();
    const ScreenProjection toScreen{objectToView, view.GetProjectionMatrix(), static_cast<float>(view.GetWidth()),
                                    static_cast<float>(view.GetHeight())};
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
    const std::vector<int> offsets = ListWeightOffsets(layout, strands);
    std::vector<float> weights(offsets.back());
    std::vector<Falloff::Nearest> nearest(strands.size());
    WeighStrands(brush, crossing, toScreen, vertices, layout, strands, offsets, weights, nearest);

    float best = Falloff::Nearest().distance;
    Vector3f anchor;
    for (int k = 0; k < strands.size(); ++k) {
        const int count = offsets[k + 1] - offsets[k];
        if (count == 0) continue;
        Editor()->SetVertexWeights(strands[k], 0, count, weights.data() + offsets[k]);
        if (nearest[k].vertex >= 0 && nearest[k].distance < best) {
            best = nearest[k].distance;
            anchor = objectToWorld * layout.Slice(vertices, strands[k])[nearest[k].vertex];
            if (found) *found = true;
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
    bool found = false;
    // The points of a list placed in the world by `toWorld`, as the view sees them.
    const auto search = [&](const std::vector<int>& strands, const Xform3f& toWorld) {
        for (const int strand : strands) {
            if (strand < 0 || strand >= layout.GetStrandCount()) continue;
            const Span<const Vector3f> points = layout.Slice(vertices, strand);
            for (int i = start; i < points.size(); ++i) {
                const Vector3f world = toWorld * points[i];
                const float distance = Distance(view.GetScreenCoordinate(world), parameters_.CursorPosition);
                if (distance < best) {
                    best = distance;
                    nearest = world;
                    found = true;
                }
            }
        }
    };
    search(affected_, objectToWorld);
    // Where the brush covers mirrored guides alone, their reflections are the points under it, as the weights take
    // them.
    if (!found && parameters_.IsMirroringBrushChanges())
        search(mirrorAffected_, parameters_.GetBrushMirrorPlaneObjectTransform() * objectToWorld);
    return nearest;
}

}  // namespace Quorvel::Plumara::Brushes
