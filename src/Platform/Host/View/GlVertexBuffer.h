#pragma once

#include <span>

#include "Platform/Host/View/DrawCall.h"

enum class GlPrimitive { Points = 5, LineStrips = 7 };

/// Vertices that the host keeps for an object from one drawing to the next. They are drawn in their own colours, so
/// there are no programs to compile. As an index, 0 ends a line strip.
class GlVertexBuffer {
public:
    /// The buffer of an object with an id, which lives until it is removed; a new one is dirty.
    /// Null without an object or a GL view.
    static GlVertexBuffer* GetVertexBuffer(const BaseDraw* view, const C4DAtom* op, int id);
    static void RemoveObject(const C4DAtom* op, int id);

    /// Whether the contents need to be written.
    bool IsDirty() const { return isDirty_; }
    void SetDirty(bool isDirty) { isDirty_ = isDirty; }

    /// Replaces the vertices with zero ones, to be filled before the buffer is drawn.
    std::span<GlVertex> AllocSubBuffer(std::size_t vertexCount);
    /// Replaces the indices of the line strips. One beyond the vertices counts as 0.
    void AllocIndexSubBuffer(std::vector<std::uint32_t> indices);

    /// Draws with the view's matrix; lines are one pixel wide. Points are drawn from `firstVertex` on.
    /// False when the buffer lacks vertices or indices.
    bool DrawSubBuffer(BaseDraw* view, GlPrimitive primitive, std::size_t firstVertex = 0) const;

private:
    bool isDirty_ = true;
    std::shared_ptr<std::vector<GlVertex>> vertices_;
    std::shared_ptr<const std::vector<std::uint32_t>> indices_;
};

namespace Host {

/// How many buffers exist.
int GetVertexBufferCount();
void ResetVertexBuffers();

}  // namespace Host
