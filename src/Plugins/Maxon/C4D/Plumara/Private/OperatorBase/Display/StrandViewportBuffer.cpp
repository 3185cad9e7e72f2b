/*
 * Sends a drawing's vertices to the view anew at each call and keeps nothing between calls, so it
 * needs no invalidation. Lines go out strip by strip, points as one array.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandViewportBuffer.h"

#include "Platform/Host/View/BaseDraw.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

void DrawLines(BaseDraw& view, const StrandDrawing& drawing) {
    for (int strand = 0; strand < drawing.strands.size(); ++strand) {
        // Skips hidden and empty strands, so that no strip is begun without vertices.
        if (drawing.GetShownVertexCount(strand) == 0) continue;
        view.LineStripBegin();
        drawing.ForEachVertex(
            strand, [&](const GlVertex& vertex) { view.LineStrip(Vector(vertex.position), Vector(vertex.color)); });
        view.LineStripEnd();
    }
}

void DrawPoints(BaseDraw& view, const StrandDrawing& drawing) {
    // The two arrays grow in step, so each point and its colour share an index.
    std::vector<Vector32> points, colors;
    for (int strand = 0; strand < drawing.strands.size(); ++strand) {
        drawing.ForEachVertex(strand, [&](const GlVertex& vertex) {
            points.push_back(vertex.position);
            colors.push_back(vertex.color);
        });
    }
    view.DrawPointArray(points, colors);
}

}  // namespace

bool StrandViewportBuffer::Draw(const BaseObject*, BaseDraw* view, const StrandDrawing& drawing) {
    if (!view) return false;
    if (DrawsLines())
        DrawLines(*view, drawing);
    else
        DrawPoints(*view, drawing);
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
