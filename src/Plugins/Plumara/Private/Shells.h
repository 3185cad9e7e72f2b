#pragma once

#include <memory>
#include <vector>

#include "Plugins/HostMesh.h"
#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Core {
class OperatorDefinition;
}

namespace Quorvel::Plugins::Plumara {

/// Builds strands through a stack of shells: meshes that share the distribution mesh's triangles, one a layer. Each
/// strand keeps its root and gets a point on every shell, at its own surface position carried over to that shell.
/// With cutting, a strand ends at the last shell that it reaches before it would pass through one against its normal.
class Shells {
public:
    static constexpr const char* OperatorName = "Shells";
    /// The list of shell objects, which the definition does not hold.
    static constexpr const char* ShellObjectsParameterName = "shellObjects";
    static constexpr const char* CutPenetrParameterName = "cutPenetratingStrands";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The roots are read from `input`; `output` gets the strands, and must have surface dependencies.
    Shells(const IHair& input, IHair& output) : input_(input), output_(output) {}

    void SetCutPenetratingStrands(bool cut) { cutPenetratingStrands_ = cut; }
    /// Where the hair object lies in the world; the identity until set.
    void SetHairObjectToWorldTransform(const Xform3f& transform) { hairObjectToWorld_ = transform; }

    /// Adds the next layer: a shell mesh, shared, and where it lies in the world.
    void AddShellMesh(std::shared_ptr<const HostTriangleMesh> mesh, const Xform3f& objectToWorld);

    /// Rebuilds the output's points, stored in strand space. Nothing changes without shells or surface dependencies.
    /// A strand whose surface position is not on a shell stays where it was at that layer.
    void Compute();

private:
    struct ShellMesh {
        std::shared_ptr<const HostTriangleMesh> mesh;
        Xform3f objectToWorld;
    };

    std::vector<ShellMesh> shellMeshes_;
    const IHair& input_;
    IHair& output_;
    Xform3f hairObjectToWorld_ = Xform3f::Identity();
    bool cutPenetratingStrands_ = false;
};

}  // namespace Quorvel::Plugins::Plumara
