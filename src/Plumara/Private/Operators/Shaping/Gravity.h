#pragma once

#include <string>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Lets strands hang: every segment keeps its length and turns towards a force. The ramp is the strand's stiffness,
/// so that a segment keeps its direction where the ramp is 1 and follows the force where it is 0.
class Gravity {
public:
    static constexpr const char* OperatorName = "Gravity";
    static constexpr const char* ForceParameterName = "force";
    static constexpr const char* ForceDirParameterName = "forceDir";
    static constexpr const char* ForceMapParameterName = "forceMultiplier";
    static constexpr const char* RepelParameterName = "repel";
    static constexpr const char* AmountCurveParameterName = "amountCurve";

    static constexpr float DefaultForceValue = 1;
    static constexpr float DefaultRepelValue = 1;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Borrows the hair and the ramp, which may be null.
    Gravity(IHair& hair, const RampFunction* amountCurve) : hair_(hair), amountCurve_(amountCurve) {}

    /// A force of zero or less does nothing.
    void SetForce(float force) { force_ = force; }

    /// In world space.
    void SetForceDirection(const Vector3f& direction) { forceDirection_ = direction; }

    /// Kept for the grooms that store it; it has no effect.
    void SetRepel(float repel) { repel_ = repel; }
    float GetRepel() const { return repel_; }

    void SetForceMap(const TextureMapParameter& map) { forceMap_ = map; }
    void SetStrandGroup(std::string pattern) { strandGroupPattern_ = std::move(pattern); }
    void SetHairObjectToWorldTransform(const Xform3f& transform) { objectToWorld_ = transform; }

    /// Bends the hair in place. The mesh may be null.
    void Compute(const IPolygonMeshSA* mesh);

    /// Scales the force at each point.
    StrandChannel forceChannel;

private:
    IHair& hair_;
    Xform3f objectToWorld_ = Xform3f::Identity();
    const RampFunction* amountCurve_;
    float force_ = DefaultForceValue;
    Vector3f forceDirection_{0, -1, 0};
    std::string strandGroupPattern_;
    float repel_ = DefaultRepelValue;
    TextureMapParameter forceMap_;
};

}  // namespace Quorvel::Plumara
