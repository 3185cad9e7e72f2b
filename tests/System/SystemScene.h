#pragma once

// A whole groom in the host, with the renderer's modules, for tests that look at the system from outside.

#include <string>

#include "Support/Foundation/Sanitizers.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {

/// The plug-in inside the test program, and the renderer and its translator as the host loads them.
class SystemTest : public PluginTest {
protected:
    void SetUp() override;
};

/// A sphere with two hair objects on it, through most of the modifiers: one ends in strands, the other in a mesh.
struct FullStack {
#if defined(PLUMARA_ADDRESS_SANITIZER)
    /// The sanitizers take the same paths with a tenth of the hair.
    static constexpr int RenderCount = 300;
#else
    static constexpr int RenderCount = 3000;
#endif

    /// Builds it in the active document, and evaluates.
    FullStack();

    Groom strands;
    Groom mesh;
};

/// What a full stack hands on, as bytes: its saved hair, the mesh of the second groom, and the renderer's dump.
struct StackOutput {
    std::string hair;
    std::string mesh;
    std::string render;

    bool operator==(const StackOutput&) const = default;
};

/// Of the active document's full stack.
StackOutput GetOutput(const FullStack& stack);

}  // namespace Quorvel::Testing
