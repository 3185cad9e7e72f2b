#pragma once

#include "Plumara/Private/Generators/Roots/RootGenerator.h"

namespace Quorvel::Plumara {

class IHair;

/// Starts a groom: plants guide roots on a mesh and grows a straight guide along the normal from each.
class GuidesFromMeshGenerator : public RootGenerator {
public:
    /// These describe the operator to groom templates. The generator itself reads its members.
    enum Parameter {
        Distribution,
        Count,
        Length,
        LengthRandomness,
        PointCount,
        RandomSeed,
        TopologyBasedOrientation,
        DetachRoots,
        DetachedRootPositions,
        DetachedRootDirections,
        RememberRoots,
    };

    static constexpr const char* OperatorName = "GuidesFromMesh";
    static constexpr float DefaultLengthValue = 50;
    static constexpr float DefaultLengthRandomnessValue = 0.2f;
    static constexpr int DefaultCountValue = 300;
    static constexpr int DefaultPointCountValue = 10;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The guides are not owned. Throws `std::invalid_argument` for null.
    explicit GuidesFromMeshGenerator(IHair* guides);

    bool CanPlantRoot(const Vector3f& textureCoordinate, const MeshSurfacePosition& position, float& value,
                      float random) const override;

    /// Replaces the guides by roots without points. An empty mesh, or one without the texture coordinates that the
    /// method needs, leaves them as they are and counts as success.
    bool GenRoots() override;

    /// Grows the strands on the roots that the guides have. Returns 1, or 0 when there would be too many points.
    int UpdateState();

    /// Only logs.
    static void ThrowNoUVs();

    float length_ = DefaultLengthValue;
    /// The largest share of its length that a guide may lose.
    float lengthRandomness_ = DefaultLengthRandomnessValue;
    /// At least 2 are grown.
    int pointCount_ = DefaultPointCountValue;

private:
    void StoreRoots(const Roots& roots);

    IHair* guides_;
};

}  // namespace Quorvel::Plumara
