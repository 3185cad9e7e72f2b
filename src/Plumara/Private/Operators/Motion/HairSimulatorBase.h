#pragma once

#include <memory>
#include <vector>

#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Operators/Motion/AnimatedPolygonMesh.h"
#include "Plumara/Private/Operators/Motion/IForceField.h"

namespace Quorvel {
class IChunkInputStream;
class IChunkOutputStream;
}  // namespace Quorvel

namespace Quorvel::Plumara {

/// The base of the operators that step through time: the hair, and the scene around it.
class HairSimulatorBase {
public:
    virtual ~HairSimulatorBase() = default;

    /// Borrows the hair, which may be null, and raises `hasTopologyChanged` if its counts differ from the last one's.
    virtual void SetHair(IHair* hair) {
        hair_ = hair;
        const std::pair counts = hair ? std::pair(hair->GetStrandCount(), hair->GetVertexCount()) : std::pair(0, 0);
        hasTopologyChanged |= counts != std::exchange(strandAndVertexCount_, counts);
    }
    IHair* GetHair() const { return hair_; }

    // For simulators that keep their frames; this one keeps none.
    virtual bool HasRecordedData() const { return false; }
    virtual bool IsRecording() const { return false; }
    virtual bool Load(IChunkInputStream&) { return true; }
    virtual bool Save(IChunkOutputStream&) const { return true; }

    std::shared_ptr<AnimatedPolygonMesh> distributionMesh;
    std::vector<std::shared_ptr<AnimatedPolygonMesh>> collisionMeshes;
    std::vector<std::shared_ptr<IForceField>> forceFields;

    /// Stays raised until whoever rebuilds the simulation lowers it.
    bool hasTopologyChanged = true;

private:
    IHair* hair_ = nullptr;
    std::pair<int, int> strandAndVertexCount_;
};

}  // namespace Quorvel::Plumara
