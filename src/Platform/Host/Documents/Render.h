#pragma once

#include <functional>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Filename.h"

namespace Host {

/// Tells a document that a render starts, evaluates a fresh clone of it, hands that to `render`, and tells both that
/// the render has ended. The document itself is not evaluated. False when cloning or `render` fails.
bool WithRenderClone(BaseDocument& doc, const std::function<bool(BaseDocument& evaluated)>& render,
                     bool external = true);

/// Turns an evaluated document into a file. A failure may say why in one line, in `error`.
using Renderer = std::function<bool(BaseDocument& evaluated, const Filename& output, String* error)>;

/// Offers a renderer under the id by which render settings choose it (`RDATA_RENDERENGINE`); false when that is taken.
bool RegisterRenderer(int id, const String& name, Renderer renderer);

/// Renders with the renderer that the document's settings choose. `error` receives one line.
bool RenderDocument(BaseDocument& doc, const Filename& output, String* error = nullptr);

}  // namespace Host
