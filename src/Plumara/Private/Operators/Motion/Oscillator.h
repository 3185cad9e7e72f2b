#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Operators/Motion/HairSimulatorBase.h"
#include "Plumara/Private/Strands/CarriedStrandStates.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Cheap secondary motion: each tip is a damped spring that lags behind its strand, swings back and settles.
/// The springs live in the operator, so it must be kept from frame to frame.
class Oscillator : public HairSimulatorBase, public Core::ParameterContainer {
public:
    enum Parameter { StrandGroupPattern, Amount, Damping, TimeScale, Stiffness, Inertia, Gravity, IterationCount };

    static constexpr const char* OperatorName = "Oscillator";
    static constexpr const char* AmountParameterName = "amount";
    static constexpr const char* DampingParameterName = "damping";
    static constexpr const char* TimeScaleParameterName = "timeScale";
    static constexpr const char* StiffnessParameterName = "stiffness";
    static constexpr const char* InertiaParameterName = "inertia";
    static constexpr const char* GravityParameterName = "gravity";
    static constexpr const char* IterationCountParameterName = "iterationCount";

    static constexpr float AmountDefaultValue = 1;
    static constexpr float DampingDefaultValue = 0.3f;
    static constexpr float TimeScaleDefaultValue = 1;
    static constexpr float StiffnessDefaultValue = 1;
    static constexpr float InertiaDefaultValue = 0.1f;
    static constexpr Vector3f GravityDefaultValue{};
    static constexpr int IterationCountDefaultValue = 4;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    Oscillator() : ParameterContainer(GetOperatorDefinition()) {}

    /// Advances the springs by `deltaTime` seconds and bends the hair, which is left in object space. When the hair's
    /// strands change, a strand keeps the spring of its id and a new one starts from those of its nearest neighbours;
    /// a hair without ids keeps them by index and starts them anew when their number changes. False, with nothing
    /// moved, for a step back in time. The mesh may be null.
    bool Apply(IHair& hair, const Xform3f& objectToWorld, float deltaTime, float time, const IPolygonMeshSA* mesh,
               bool parallel = true);

    // What scales the four values strand by strand. The maps are read at the first texture channel.
    TextureMapWithPerStrandValues amountMap, dampingMap, stiffnessMap, inertiaMap;
    StrandChannel amountChannel, dampingChannel, stiffnessChannel, inertiaChannel;

private:
    /// In world space.
    struct StrandState {
        /// Where the tip would have been, at the last step, without the spring.
        Vector3f restTip;
        Vector3f velocity;
        Vector3f offset;
    };

    struct Spring {
        float damping, stiffness, inertia;
    };

    void ResetStates(const IHair& hair, const Xform3f& objectToWorld);
    /// Brings the springs to the hair's strands, when they are not those that the springs were made for.
    void FollowStrands(const IHair& hair, const Xform3f& objectToWorld, const StrandGroupApplicationTester& groups);
    /// The springs of strands known by id, and for the others a blend of their known neighbours' springs whose rest
    /// tip has moved as theirs did since the last step.
    void CarryStates(const IHair& hair, const Xform3f& objectToWorld, Span<const CarriedStrandState> origins);

    /// Steps a spring within the plane across `direction`, now that its rest position is `tip`. Positions are in the
    /// hair's lengths, of which one is `length` in the world, where the force fields are asked.
    void Advance(StrandState& state, const Spring& spring, const Vector3f& tip, const Vector3f& direction,
                 float deltaTime, float time, float length) const;

    std::vector<StrandState> states_;
    KeptStrandIds stateIds_;
};

}  // namespace Quorvel::Plumara
