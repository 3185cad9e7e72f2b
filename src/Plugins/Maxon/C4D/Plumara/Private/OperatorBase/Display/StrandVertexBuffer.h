#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandBuffer.h"

class GlVertexBuffer;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Draws from vertices that the host keeps between drawings: fast, but lines are one pixel wide.
class StrandVertexBuffer : public StrandBuffer {
public:
    using StrandBuffer::StrandBuffer;

    /// Reads `drawing` only after `Invalidate`, or when the host has lost the vertices.
    bool Draw(const BaseObject* op, BaseDraw* view, const StrandDrawing& drawing) override;

    void Invalidate() { isValid_ = false; }
    /// Lets the host drop the vertices.
    void Free(const BaseObject* op);

private:
    void Upload(GlVertexBuffer& buffer, const StrandDrawing& drawing) const;

    bool isValid_ = false;
    bool isAllocated_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
