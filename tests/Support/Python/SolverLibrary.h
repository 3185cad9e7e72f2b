#pragma once

#include "Ruvo/Library.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Testing {

/// Binds the solver library that the build put beside the plug-in, once: objects that scripts leave to the collector
/// may call it late.
inline void LoadSolverLibrary() {
    using Quorvel::Ruvo::RuvoLibrary;
    if (!RuvoLibrary.IsLoaded()) {
        RuvoLibrary = Ruvo::Library::CreateExplicit((BuildPath("plugins/Plumara/res/libs/linux") + "/").c_str()).first;
    }
}

}  // namespace Quorvel::Testing
