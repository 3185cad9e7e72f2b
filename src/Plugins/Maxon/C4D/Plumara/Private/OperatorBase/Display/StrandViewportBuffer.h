#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandBuffer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Draws through the view's own lines and points: slower, but lines have the view's line width.
class StrandViewportBuffer : public StrandBuffer {
public:
    using StrandBuffer::StrandBuffer;

    bool Draw(const BaseObject* op, BaseDraw* view, const StrandDrawing& drawing) override;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
