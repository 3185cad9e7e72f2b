#pragma once

#include <string>

#include "Plumara/Private/Brushes/IBrush.h"

namespace Quorvel::Plumara {

/// A scripting context that runs one user brush script: the brush that its script defines. The scripting layer
/// implements it; each context takes the interpreter's lock for each call.
class IBrushScriptContext : public Brushes::IBrush {
public:
    /// Runs a script in the context. False when it fails.
    virtual bool LoadScript(const std::string& script) = 0;
    /// Whether the loaded script defines a brush that can be called.
    virtual bool IsValid() const = 0;
    /// Drops the script and what it defined; the brush then does nothing.
    virtual void Invalidate() = 0;
    /// The name that the script gives its brush; may be empty.
    virtual std::string BrushName() const = 0;
    /// Why the script loaded last defines no brush that can be called, when the context knows; else empty.
    virtual std::string WhyNoBrush() const { return {}; }
};

}  // namespace Quorvel::Plumara
