#pragma once

#include <algorithm>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"
#include "Platform/Host/Forward.h"
#include "Platform/Host/View/DrawCall.h"
#include "Plumara/Private/Hair/StrandLayout.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Consecutive vertices that are drawn as one strand.
using VertexRun = Quorvel::Plumara::StrandTopology;

/// Coloured runs of points to draw.
struct StrandDrawing {
    Span<const VertexRun> strands;
    Span<const Geometry::Vector3f> points;
    /// Strands beyond it take the first colour, or black. A negative red hides a strand.
    Span<const Vector32> strandColors;
    /// Override the strand's colour for the vertices that they cover.
    Span<const Vector32> vertexColors = {};

    Vector32 GetStrandColor(int strand) const {
        return strandColors.empty() ? Vector32() : strandColors[strand < strandColors.size() ? strand : 0];
    }

    /// 0 for a hidden strand.
    int GetShownVertexCount(int strand) const {
        return GetStrandColor(strand).x < 0 ? 0 : std::max(strands[strand].vertexCount, 0);
    }

    /// Calls `visit(GlVertex)` for the vertices of a strand that is shown. One beyond the points lies at the origin.
    template <class Visit>
    void ForEachVertex(int strand, Visit&& visit) const {
        const Vector32 color = GetStrandColor(strand);
        const int first = strands[strand].startingVertexIndex, end = first + GetShownVertexCount(strand);
        for (int vertex = first; vertex < end; ++vertex) {
            const Geometry::Vector3f point =
                vertex >= 0 && vertex < points.size() ? points[vertex] : Geometry::Vector3f();
            const bool hasColor = vertex >= 0 && vertex < vertexColors.size();
            visit(GlVertex{{point.x(), point.y(), point.z()}, hasColor ? vertexColors[vertex] : color});
        }
    }
};

/// One way of getting one part of an operator's display into a view.
class StrandBuffer {
public:
    /// The first two are lines, and the others points.
    enum BufferId { Strands, InfluencedParts, SelectedRoots, AllVertices, SelectedTips, InfluenceEnds, ControlPoints };

    explicit StrandBuffer(BufferId id) : bufferId_(id) {}
    virtual ~StrandBuffer() = default;

    /// Draws with the view's matrix; false when nothing was handed to the host.
    virtual bool Draw(const BaseObject* op, BaseDraw* view, const StrandDrawing& drawing) = 0;

protected:
    bool DrawsLines() const { return bufferId_ < SelectedRoots; }

    BufferId bufferId_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
