#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandVertexBuffer.h"

#include <numeric>
#include <utility>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Platform/Host/View/GlVertexBuffer.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedBaseDrawParameters.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The vertex that is never drawn; as an index it ends a line strip, so that one call draws all strands.
constexpr int RestartVertex = 0;

/// Where each strand starts in the buffer, and where the last one ends.
std::vector<std::size_t> GetFirstVertices(const StrandDrawing& drawing) {
    std::vector<std::size_t> firstVertices(drawing.strands.size() + 1, RestartVertex + 1);
    for (int strand = 0; strand < drawing.strands.size(); ++strand)
        firstVertices[strand + 1] = firstVertices[strand] + drawing.GetShownVertexCount(strand);
    return firstVertices;
}

/// The vertices of each strand, followed by the restart vertex.
std::vector<std::uint32_t> MakeLineStrips(const std::vector<std::size_t>& firstVertices) {
    const int strandCount = static_cast<int>(firstVertices.size()) - 1;
    std::vector<std::uint32_t> indices(firstVertices.back() - 1 + strandCount, RestartVertex);
    ParallelForEach(0, strandCount, [&](int strand) {
        const std::size_t first = firstVertices[strand], end = firstVertices[strand + 1];
        std::uint32_t* strip = indices.data() + (first - 1) + strand;
        std::iota(strip, strip + (end - first), static_cast<std::uint32_t>(first));
    });
    return indices;
}

}  // namespace

void StrandVertexBuffer::Upload(GlVertexBuffer& buffer, const StrandDrawing& drawing) const {
    const std::vector<std::size_t> firstVertices = GetFirstVertices(drawing);
    const std::span<GlVertex> vertices = buffer.AllocSubBuffer(firstVertices.back());
    ParallelForEach(0, drawing.strands.size(), [&](int strand) {
        GlVertex* next = vertices.data() + firstVertices[strand];
        drawing.ForEachVertex(strand, [&](const GlVertex& vertex) { *next++ = vertex; });
    });
    if (DrawsLines()) buffer.AllocIndexSubBuffer(MakeLineStrips(firstVertices));
    buffer.SetDirty(false);
}

bool StrandVertexBuffer::Draw(const BaseObject* op, BaseDraw* view, const StrandDrawing& drawing) {
    if (!view) return false;
    if (view->GetDrawParam(DRAW_PARAMETER_VIEWTYPE).GetInt32() != DRAW_VIEWTYPE_GL) {
        PlPrintf("GL:: not a GL View");
        return false;
    }
    GlVertexBuffer* buffer = GlVertexBuffer::GetVertexBuffer(view, op, bufferId_);
    if (!buffer) return false;
    isAllocated_ = true;

    if (!isValid_ || buffer->IsDirty()) Upload(*buffer, drawing);
    isValid_ = true;

    const ScopedBaseDrawParameters savedParameters(view);
    view->SetDrawParam(DRAW_PARAMETER_PRIMITIVERESTARTINDEX, RestartVertex);
    // The restart vertex lies at the origin: drawn as a point it would be a stray dot.
    if (!DrawsLines()) return buffer->DrawSubBuffer(view, GlPrimitive::Points, RestartVertex + 1);
    return buffer->DrawSubBuffer(view, GlPrimitive::LineStrips);
}

void StrandVertexBuffer::Free(const BaseObject* op) {
    if (std::exchange(isAllocated_, false)) GlVertexBuffer::RemoveObject(op, bufferId_);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
