#pragma once

#include <vector>

#include "Plugins/Plumara/Private/EngineTypes.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"

namespace Quorvel::Plugins::Plumara {

class IGuides;

/// Makes guides of existing hair, in either of two ways: `Evaluate` copies every strand into a guide, and an instance
/// plants half as many new guides at random on the distribution mesh and binds the hair to them by texture space.
///
/// The instance is `Initialize`d, given its mesh with `SetDistributionMesh`, then asked for `GenRoots`.
class GuidesFromHairGenerator : public Quorvel::Plumara::RootGenerator {
public:
    static constexpr const char* OperatorName = "GuidesFromHair";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    GuidesFromHairGenerator();

    /// Borrows both. The guides must also be a hair of this layer; the hair gets its guide dependencies written.
    void Initialize(IGuides& guides, IHair& hair);

    /// Plants a guide for every two strands of the hair and binds the hair to them. True without a mesh, which
    /// changes nothing; otherwise false when planting or binding fails.
    bool GenRoots() override;

    /// Binds each strand of the hair to the guides nearest, in texture space, to the corners of its triangle. False,
    /// with the hair unchanged, when the mesh lacks the mapping channel. `mesh` validates the guides' frames.
    bool GenerateHairGuideDependencies(const IPolygonMeshSA* mesh);

    /// The texture coordinate of each guide's root in the mapping channel; far away for a root that is off its
    /// triangle.
    void GetGuideUvCoordinates(std::vector<Vector3f>& out) const;

    /// Replaces the guides by a copy of the hair, each strand with its own topology, and with at least one root and
    /// one vertex channel. Throws `std::bad_cast` for classes of another layer.
    static void Evaluate(const IHair& hair, IGuides& guides);

private:
    IHair& GuidesAsHair() const;

    IGuides* guides_ = nullptr;
    IHair* hair_ = nullptr;
};

}  // namespace Quorvel::Plugins::Plumara
