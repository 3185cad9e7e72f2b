// How a builder draws its strands.

#include <algorithm>

#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedStrandDrawer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandBuilder.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandColors.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandViewportBuffer.h"
#include "Plumara/Private/Editing/GuideControlPointsData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// What lies on top of what: the view's depth offsets.
enum Layer { SceneLayer, GuidesLayer, EditedGuidesLayer, InfluenceLayer, MarkerLayer, ControlPointLayer };

// The smallest sizes of points, in pixels.
constexpr double VertexSize = 2;
// Markers are drawn larger than plain vertices, so a root or tip still stands out where both lie
// on the same point.
constexpr double MarkerSize = 4;

/// Black for an element without a value.
Vector32 GetChannelColor(const std::vector<float>& values, int index) {
    // Negative values and missing ones count as 0, but nothing caps the top: 0.25 gives a dark
    // grey of 0.25 in each component, and 2 goes past white.
    const float value = index < std::ssize(values) && values[index] > 0 ? values[index] : 0;
    return StrandColors::ChannelZero + (StrandColors::ChannelOne - StrandColors::ChannelZero) * value;
}

// Returns a reference because `DrawStrands` takes its address for a one-colour span; the constant
// outlives the draw call.
const Vector32& GetSelectedColor(StrandBuilder::Kind kind) {
    return kind == StrandBuilder::Kind::Hair ? StrandColors::SelectedHair : StrandColors::SelectedGuides;
}

// Being edited matters only for hair whose selection is not shown; for guides and selectable hair
// the flag changes nothing.
Vector32 GetPlainColor(StrandBuilder::Kind kind, bool showsSelection, bool isEdited) {
    if (kind == StrandBuilder::Kind::Guides)
        return showsSelection ? StrandColors::SelectableGuides : StrandColors::Guides;
    return showsSelection ? StrandColors::SelectableHair : isEdited ? StrandColors::EditingHair : StrandColors::Hair;
}

bool IsEditingGuides(BaseObject* op) {
    const HairObject* hairObject = PlOperator::GetHairObjectData(op);
    return hairObject && hairObject->GetCurrentEditingGuidesOperator(op->GetDocument());
}

}  // namespace

// The kept colours serve until the scheme differs, or until `SetStrands` or
// `InvalidateChannelData` resets them. The scheme holds all draw flags, so a change in any one of
// them computes the colours again.
auto StrandBuilder::ValidateColors(const ColorScheme& scheme) -> const Colors& {
    if (colors_ && colors_->scheme == scheme) return *colors_;

    // Both bits are masked so that the comparison holds only with selection on and influence off.
    // With influence on, strands keep their plain colour and `DrawStrands` lays the influenced
    // parts over them.
    const int selectionFlags = scheme.flags & (IStrandBuilder::DrawSelection | IStrandBuilder::DrawInfluence);
    const bool showsSelection = selectionFlags == IStrandBuilder::DrawSelection;
    const bool showsChannel = scheme.flags & IStrandBuilder::DrawChannel;
    const Vector32 plainColor = GetPlainColor(scheme.kind, showsSelection, scheme.isStackEdited);

    std::vector<float> values;
    bool perVertex = false;
    if (showsChannel) owner_.GetCurrentChannelData(values, perVertex);

    // The vertex colours are indexed like the snapshot's points, not like the strands. When left
    // empty, `ForEachVertex` falls back to the strand's colour.
    Colors colors{scheme, std::vector<Vector32>(strands_->GetStrandCount(), plainColor),
                  std::vector<Vector32>(perVertex ? strands_->GetPoints().size() : 0)};
    ParallelForEach(0, strands_->GetStrandCount(), [&](int strand) {
        Vector32& color = colors.strands[strand];
        // Frozen beats selected, and both beat the channel. The owner's custom colours come last,
        // and `GetCustomStrandColor` leaves the plain colour in place when it finds none.
        const bool standsOut = strands_->IsFrozen(strand) || (showsSelection && strands_->IsSelected(strand));
        if (standsOut)
            color = strands_->IsFrozen(strand) ? StrandColors::Frozen : GetSelectedColor(scheme.kind);
        else if (showsChannel)
            color = perVertex ? StrandColors::ChannelZero : GetChannelColor(values, strand);
        else if (!showsSelection)
            GetCustomStrandColor(strand, color);

        if (!perVertex) return;
        const auto [first, count] = strands_->GetStrands()[strand];
        // A strand that stands out must overwrite its vertices too, since vertex colours override
        // the strand's colour when drawn.
        for (int vertex = first; vertex < first + count; ++vertex)
            colors.vertices[vertex] = standsOut ? color : GetChannelColor(values, vertex);
    });

    // The buffers hold colours along with positions, so new colours need a new upload. The
    // influenced parts take theirs from the kind, which belongs to the scheme.
    buffers_[StrandBuffer::Strands].Invalidate();
    buffers_[StrandBuffer::InfluencedParts].Invalidate();
    return colors_.emplace(std::move(colors));
}

// Made once for each set of strands. `SetStrands` drops the handles and invalidates the buffers
// together, so what was uploaded matches them.
auto StrandBuilder::ValidateControlPoints() -> const Handles& {
    if (handles_) return *handles_;

    // Stored before the data is looked at, so an owner without control points gets an empty set
    // that is kept as well.
    Handles& handles = handles_.emplace();
    const Quorvel::Plumara::GuideControlPointsData* data = owner_.GetControlPoints();
    for (int strand = 0; data && strand < strands_->GetStrandCount(); ++strand) {
        const auto [root, count] = strands_->GetStrands()[strand];
        // The check for an empty strand must come before the clamping below, where `count - 1`
        // would wrap to a huge unsigned number.
        if (count == 0 || !strands_->IsSelected(strand) || strands_->IsFrozen(strand)) continue;

        const auto influence = data->GetInfluencePoints(strand);
        // Both ends are clamped into the strand, the first one against the clamped last. With 5
        // vertices and an influence of 7 to 9, both become 4, which leaves a run of one vertex.
        const int last = static_cast<int>(std::min<unsigned>(influence.lastIndex, count - 1));
        const int first = static_cast<int>(std::min<unsigned>(influence.firstIndex, last));
        handles.controlPoints.push_back(data->GetCP(strand));
        handles.influencedParts.push_back({root + first, last - first + 1});
        handles.influenceEnds.insert(handles.influenceEnds.end(), {{root + first, 1}, {root + last, 1}});
    }
    return handles;
}

bool StrandBuilder::Draw(BaseObject* op, BaseDraw* view, Kind kind, bool isEditing) {
    QV_PROFILE_FUNCTION();
    if (!op || !view) return false;
    const int flags = owner_.GetHairDrawFlags();
    if (flags == 0) return true;

    // Has to precede the drawing, because new strands reset the colours and handles and invalidate
    // the buffers that the steps below use.
    CacheStrands();
    const ScopedStrandDrawer drawer(view, op);
    if (flags & IStrandBuilder::DrawStrands) {
        view->LineZOffset(kind == Kind::Hair ? SceneLayer : isEditing ? EditedGuidesLayer : GuidesLayer);
        DrawStrands(op, *view, kind, flags);
    }
    // Markers would drown in hair.
    const bool drewHair = kind == Kind::Hair && (flags & IStrandBuilder::DrawStrands);
    if (!drewHair) DrawMarkers(op, *view, flags);
    // The offset is a setting of the view that the steps above have changed, so it is put back
    // before the bounds are drawn.
    view->LineZOffset(SceneLayer);
    if (!drewHair && (flags & IStrandBuilder::DrawBoundingBox)) DrawBounds(*view);
    return true;
}

void StrandBuilder::DrawStrands(BaseObject* op, BaseDraw& view, Kind kind, int flags) {
    const bool isStackEdited = (flags & IStrandBuilder::DrawEditing) || IsEditingGuides(op);
    const Colors& colors = ValidateColors({flags, kind, isStackEdited});
    DrawLines(op, view, StrandBuffer::Strands,
              {strands_->GetStrands(), strands_->GetPoints(), colors.strands, colors.vertices});

    if (!(flags & IStrandBuilder::DrawInfluence)) return;
    view.LineZOffset(InfluenceLayer);
    // The runs here do not match strand indices, so a single colour is passed and `GetStrandColor`
    // gives it to every run.
    DrawLines(op, view, StrandBuffer::InfluencedParts,
              {ValidateControlPoints().influencedParts, strands_->GetPoints(), {&GetSelectedColor(kind), 1}});
}

void StrandBuilder::DrawLines(const BaseObject* op, BaseDraw& view, StrandBuffer::BufferId id,
                              const StrandDrawing& drawing) {
    const ScopedBaseDrawParameters savedParameters(&view);
    const double width = owner_.GetStrandWidth();
    view.SetDrawParam(DRAW_PARAMETER_LINEWIDTH, width);
    // The kept buffers draw lines one pixel wide, so wider ones are sent vertex by vertex at each
    // drawing. That path leaves the kept buffer's validity alone, so a pending upload still
    // happens once the width drops back.
    if (width <= 1)
        buffers_[id].Draw(op, &view, drawing);
    else
        StrandViewportBuffer(id).Draw(op, &view, drawing);
}

void StrandBuilder::DrawMarkers(const BaseObject* op, BaseDraw& view, int flags) {
    const Span<const Geometry::Vector3f> vertices = strands_->GetPoints();
    // The colour is passed by address as a span of one, which is enough because the buffer reads
    // it before `Draw` returns.
    const auto draw = [&](StrandBuffer::BufferId id, Span<const VertexRun> runs, Span<const Geometry::Vector3f> points,
                          const Vector32& color) {
        buffers_[id].Draw(op, &view, {runs, points, {&color, 1}});
    };

    view.LineZOffset(MarkerLayer);
    // The strand width can enlarge the points but not shrink them: a width of 0.5 gives 2 pixels,
    // a width of 5 gives 5.
    view.SetPointSize(std::max(owner_.GetStrandWidth(), VertexSize));
    if (flags & IStrandBuilder::DrawVertices)
        draw(StrandBuffer::AllVertices, strands_->GetStrands(), vertices, StrandColors::Vertex);

    view.SetPointSize(std::max(owner_.GetStrandWidth(), MarkerSize));
    if (flags & IStrandBuilder::DrawSelectedRoots)
        draw(StrandBuffer::SelectedRoots, strands_->GetSelectedRoots(), vertices, StrandColors::Root);
    if (flags & IStrandBuilder::DrawSelectedTips)
        draw(StrandBuffer::SelectedTips, strands_->GetSelectedTips(), vertices, StrandColors::Root);

    // `ValidateControlPoints` also fills `handles_`, which the lines below dereference directly.
    if (!(flags & IStrandBuilder::DrawControlPoints) || ValidateControlPoints().controlPoints.empty()) return;
    // One run spans all control points, as they are drawn as points and need no division into
    // strands.
    const VertexRun allControlPoints{0, static_cast<int>(handles_->controlPoints.size())};
    view.LineZOffset(ControlPointLayer);
    draw(StrandBuffer::InfluenceEnds, handles_->influenceEnds, vertices, StrandColors::Root);
    draw(StrandBuffer::ControlPoints, {&allControlPoints, 1}, handles_->controlPoints, StrandColors::ControlPoint);
}

// `GetBoundingBox` covers only strands that show; without any the box is empty and nothing is
// drawn.
void StrandBuilder::DrawBounds(BaseDraw& view) {
    const Geometry::Box3f& bounds = GetBoundingBox();
    if (bounds.isEmpty()) return;

    view.SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 1.0);
    view.SetPen(Vector(StrandColors::BoundingBox));
    // An edge joins two corners whose numbers differ in one bit.
    for (int corner = 0; corner < bounds.numCorners(); ++corner)
        for (const int axisBit : {1, 2, 4})
            if (!(corner & axisBit))
                view.DrawLine(GetHostValue(bounds[corner]), GetHostValue(bounds[corner | axisBit]));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
