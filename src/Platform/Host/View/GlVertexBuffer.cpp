/*
 * Keeps the vertex buffers of all objects in one map and records draw calls from them. A caller
 * gets a buffer, fills it with AllocSubBuffer and, for lines, AllocIndexSubBuffer, and then calls
 * DrawSubBuffer, which passes the arrays on by shared pointer. The mutex guards the map alone, not
 * the contents of a buffer.
 */
#include "Platform/Host/View/GlVertexBuffer.h"

#include <map>
#include <mutex>

#include "Platform/Host/View/BaseDraw.h"

namespace {

/// Nodes are freed on any thread, and their buffers with them.
std::mutex buffersMutex;
/// By the object's unique id and the buffer's id.
std::map<std::pair<std::uint64_t, int>, GlVertexBuffer> buffers;

}  // namespace

GlVertexBuffer* GlVertexBuffer::GetVertexBuffer(const BaseDraw* view, const C4DAtom* op, int id) {
    if (!view || !op || view->GetDrawParam(DRAW_PARAMETER_VIEWTYPE).GetInt32() != DRAW_VIEWTYPE_GL) return nullptr;
    const std::lock_guard lock(buffersMutex);
    // Creates the buffer if it is missing. Map entries stay in place when others come or go, so
    // the pointer holds until this one is erased.
    return &buffers[{op->GetGUID(), id}];
}

void GlVertexBuffer::RemoveObject(const C4DAtom* op, int id) {
    if (!op) return;
    const std::lock_guard lock(buffersMutex);
    buffers.erase({op->GetGUID(), id});
}

std::span<GlVertex> GlVertexBuffer::AllocSubBuffer(std::size_t vertexCount) {
    // A new array rather than a resized one, so that calls recorded earlier keep the vertices they
    // were drawn with.
    vertices_ = std::make_shared<std::vector<GlVertex>>(vertexCount);
    return *vertices_;
}

void GlVertexBuffer::AllocIndexSubBuffer(std::vector<std::uint32_t> indices) {
    indices_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(indices));
}

bool GlVertexBuffer::DrawSubBuffer(BaseDraw* view, GlPrimitive primitive, std::size_t firstVertex) const {
    const bool isLines = primitive == GlPrimitive::LineStrips;
    if (!view || !vertices_ || (isLines && !indices_)) return false;
    Host::DrawCall& call =
        view->Record(isLines ? Host::DrawCall::Kind::Lines : Host::DrawCall::Kind::Points, vertices_);
    call.isVertexBuffer = true;
    if (isLines) {
        call.indices = indices_;
        call.size = 1;
    } else {
        call.firstVertex = firstVertex;
    }
    return true;
}

int Host::GetVertexBufferCount() {
    const std::lock_guard lock(buffersMutex);
    return int(buffers.size());
}

void Host::ResetVertexBuffers() {
    const std::lock_guard lock(buffersMutex);
    buffers.clear();
}
