#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Turns the frames of strands about their root axes. The points stay; what turns is the way that ribbons, curls and
/// offsets face.
class StrandRotator : public Core::ParameterContainer {
public:
    enum Parameter {
        GlobalAngle,
        GlobalChaos,
        FaceCoordinate,
        RandomSeed,
        StrandGroup,
        OrientBasedOnStrandShape,
        StrandGroupPattern,
        UseLastPointForStrandVector,
        PointIndexForStrandVector,
        Twist,
    };

    static constexpr const char* OperatorName = "RotateStrands";
    static constexpr const char* GlobalAngleParameterName = "globalAngle";
    static constexpr const char* GlobalChaosParameterName = "globalChaos";
    static constexpr const char* FaceCoordinateParameterName = "faceCoordinate";
    static constexpr const char* OrientBasedOnStrandShapeParameterName = "orientBasedOnStrandShape";
    static constexpr const char* UseLastPointIndexForStrandDirectionVectorParameterName = "useLastPointForStrandVector";
    static constexpr const char* PointIndexForStrandDirectionVectorParameterName = "pointIndexForStrandVector";
    static constexpr const char* TwistParameterName = "twist";

    static constexpr float DefaultGlobalAngleValue = 0;
    static constexpr float DefaultGlobalChaosValue = 0;
    static constexpr float TwistDefaultValue = 0;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The rotation, in [-pi, pi], that turns the Y axis of a strand's frame towards a direction in object space.
    static float GetRotationAngleFromVector(const IHair& hair, int strand, const Vector3f& direction);

    StrandRotator() : ParameterContainer(GetOperatorDefinition()) {}

    /// Leaves the hair in object space. The mesh may be null.
    void Apply(IHair& hair, const IPolygonMeshSA* mesh) const;

    /// Read at the first texture channel. The angle's scale what rotation the strands had before too.
    TextureMapWithPerStrandValues angleMap, chaosMap;
    StrandChannel angleChannel, chaosChannel;
    bool invertAngleMap = false, invertChaosMap = false;

    /// What strands face with "faceCoordinate", in object space.
    Vector3f targetPoint;

private:
    /// The turn that makes a strand face the target or the way that it leans; 0 when neither is asked for.
    float GetOrientation(const IHair& hair, int strand, Span<const Vector3f> points) const;
};

}  // namespace Quorvel::Plumara
