#pragma once

// Everything that crosses the boundary of the solver library. The records are a binary interface, which clients and
// OpenCL kernels rely on: the order and width of their fields are fixed.

#include <array>
#include <cstdint>
#include <type_traits>

#include "Ruvo/Quaternion.h"
#include "Ruvo/Vector.h"

// Opaque handles.
struct Ruvo_SolverManager {};
struct Ruvo_ParticleSet {};
struct Ruvo_ConstraintSet {};
struct Ruvo_PolygonMesh {};
struct Ruvo_StateCapture {};
struct Ruvo_OpenCLKernel {};
struct Ruvo_Visualizer {};

using Ruvo_Real = Quorvel::Ruvo::Real;
using Ruvo_Vector3 = Quorvel::Ruvo::Vector<Ruvo_Real, 3>;
using Ruvo_Quaternion = Quorvel::Ruvo::QuaternionT<Ruvo_Real>;
using Ruvo_PolygonMeshHandle = Ruvo_PolygonMesh*;
using Ruvo_CollisionGroup = std::uint32_t;

/// Names a particle or a constraint within one solver: its engine in the top two bits, its slot there in the rest.
using Ruvo_GlobalId = std::uint32_t;
using Ruvo_IdArray = std::array<Ruvo_GlobalId, 4>;

enum Ruvo_ParticleType : std::uint32_t {
    ParticleType_PBD_Particle,          ///< A position-based sphere.
    ParticleType_CollisionSphere,       ///< A sphere that others collide with.
    ParticleType_CollisionMesh,         ///< Carries a collision mesh.
    ParticleType_CollisionPlane,        ///< A plane whose normal is the particle's Y axis.
    ParticleType_PBD_Elaston,           ///< A position-based sphere with an orientation.
    ParticleType_PBD_ElastonEllipsoid,  ///< A position-based ellipsoid with an orientation.
    ParticleType_Default = ParticleType_PBD_Particle
};

/// The rod types follow "Position and Orientation Based Cosserat Rods" (SCA 2016), the XPBD types "XPBD:
/// Position-Based Simulation of Compliant Constrained Dynamics" (MIG 2016).
enum Ruvo_ConstraintType : std::uint32_t {
    ConstraintType_PBD_Distance,
    ConstraintType_PBD_Bending,
    ConstraintType_ColliderCapsule,  ///< Binds two particles into a capsule that takes part in collisions.
    ConstraintType_PBD_StretchShear,
    ConstraintType_PBD_BendTwist,
    ConstraintType_XPBD_Distance,
    ConstraintType_XPBD_Bending,
    ConstraintType_XPBD_StretchShear,
    ConstraintType_XPBD_BendTwist,
    ConstraintType_XPBD_DistanceX,  ///< Its stiffness holds tension, compression and a factor on the rest length.
    ConstraintType_PBD_ElastonStretchShear,
    ConstraintType_PBD_ElastonBendTwist,
    ConstraintType_XPBD_ElastonStretchShear,
    ConstraintType_XPBD_ElastonBendTwist,
    ConstraintType_PBD_ElastonCosserat,  ///< Experimental: stretch-shear and bend-twist in one.
    ConstraintType_PBD_ShapeMatching,
    ConstraintType_PBD_ElastonShapeMatching,
    ConstraintType_PBD_ElastonStretchShear2,  ///< Experimental: stretch-shear between two elastons.
    ConstraintType_Default = ConstraintType_PBD_Distance
};

/// Selects the fields of a particle description that an operation reads or writes.
enum Ruvo_ParticleInformation : std::uint32_t {
    ParticleInformation_None = 0,
    ParticleInformation_Id = 1 << 0,
    ParticleInformation_Position = 1 << 1,
    ParticleInformation_Velocity = 1 << 2,
    ParticleInformation_Mass = 1 << 3,
    ParticleInformation_Type = 1 << 4,
    ParticleInformation_CollisionGroup = 1 << 5,
    ParticleInformation_Radius = 1 << 6,
    ParticleInformation_FrictionCoefficient = 1 << 7,
    ParticleInformation_RestitutionCoefficient = 1 << 8,
    ParticleInformation_PolygonMesh = 1 << 9,
    ParticleInformation_Rotation = 1 << 10,
    ParticleInformation_AngularVelocity = 1 << 11,
    ParticleInformation_InertiaMoment = 1 << 12,
    ParticleInformation_All = 0x7fffffff
};

/// Selects the fields of a constraint description. Bit 0 is unused.
enum Ruvo_ConstraintInformation : std::uint32_t {
    ConstraintInformation_None = 0,
    ConstraintInformation_Id = 1 << 1,
    ConstraintInformation_Type = 1 << 2,
    ConstraintInformation_ParticleIds = 1 << 3,
    ConstraintInformation_Stiffness = 1 << 4,
    ConstraintInformation_Radius = 1 << 5,
    ConstraintInformation_CollisionGroup = 1 << 6,
    ConstraintInformation_FrictionCoefficient = 1 << 7,
    ConstraintInformation_RestitutionCoefficient = 1 << 8,
    ConstraintInformation_All = 0x7fffffff
};

/// What is drawn. Bit 1 is unused.
enum Ruvo_VisualizerMode : std::uint32_t {
    VisualizerMode_None = 0,
    VisualizerMode_ShowPBDParticles = 1 << 0,
    VisualizerMode_ShowPBDConstraints = 1 << 2,
    VisualizerMode_ShowPBD = VisualizerMode_ShowPBDParticles | VisualizerMode_ShowPBDConstraints,
    VisualizerMode_ShowColliderParticles = 1 << 3,
    VisualizerMode_ShowColliderMeshes = 1 << 4,
    VisualizerMode_ShowColliderConstraints = 1 << 5,
    VisualizerMode_ShowVelocity = 1 << 6,
    VisualizerMode_ShowMeshVertexVelocity = 1 << 7,
    VisualizerMode_ShowContacts = 1 << 8,
    VisualizerMode_ShowAll = 0xffff,
    VisualizerMode_ColorConstraints = 1 << 16,
    VisualizerMode_Default = VisualizerMode_ShowAll | VisualizerMode_ColorConstraints
};

template <class T>
concept Ruvo_Mask = std::is_same_v<T, Ruvo_ParticleInformation> || std::is_same_v<T, Ruvo_ConstraintInformation> ||
    std::is_same_v<T, Ruvo_VisualizerMode>;

/// Combines two masks of one kind without losing their type.
template <Ruvo_Mask Mask>
constexpr Mask operator|(Mask a, Mask b) {
    return static_cast<Mask>(std::uint32_t{a} | std::uint32_t{b});
}

/// The levels of the log callback; the numbers are those of `Log::Level`.
enum Ruvo_LogLevel : std::uint32_t {
    LogLevel_Undefined,
    LogLevel_None,
    LogLevel_Error,
    LogLevel_Warning,
    LogLevel_Info,
    LogLevel_Verbose,
    LogLevel_Debug
};

/// A new one is all zeros.
struct Ruvo_ParticleDescription {
    Ruvo_GlobalId id = 0;  ///< Written by the solver.
    Ruvo_Vector3 x;        ///< Position.
    Ruvo_Vector3 v;        ///< Velocity.
    Ruvo_Real mass = 0;    ///< 0 for a particle that only its owner moves.
    Ruvo_ParticleType type = ParticleType_Default;
    Ruvo_CollisionGroup collisionGroup = 0;
    Ruvo_Vector3 radius;  ///< Along the particle's own axes; spheres use the first.
    Ruvo_Real frictionCoefficient = 0;
    Ruvo_Real restitutionCoefficient = 0;
    Ruvo_Quaternion rotation;
    Ruvo_Vector3 angularVelocity;
    Ruvo_Vector3 inertiaMoment;                    ///< The principal moments.
    Ruvo_PolygonMeshHandle polygonMesh = nullptr;  ///< Of a `ParticleType_CollisionMesh` particle.
};

/// A new one is all zeros.
struct Ruvo_ConstraintDescription {
    Ruvo_GlobalId id = 0;  ///< Written by the solver.
    Ruvo_ConstraintType type = ConstraintType_Default;
    Ruvo_IdArray particleIds{};  ///< The first `GetConstraintParticleCount(type)` entries count.
    Ruvo_Vector3 stiffness;

    // Of capsules only.
    Ruvo_CollisionGroup collisionGroup = 0;
    float radius = 0;
    float frictionCoefficient = 0;
    float restitutionCoefficient = 0;
};

/// A new one holds the defaults.
struct Ruvo_SolverParams {
    std::uint32_t positionIterCount = 5;  ///< Position projection passes a step.
    std::uint32_t velocityIterCount = 5;  ///< Velocity projection passes of a step without collisions.
    std::int32_t contactIterCount = 5;    ///< Contact passes a step.
    float maxSpeed = 600;                 ///< Faster particles are slowed to it.
    float minSpeed = 1e-6f;               ///< Slower particles are stopped.
    float collisionTolerance = 0.1f;
    float contactStiffnessParticleRigidBody = 100;
    float contactStiffnessRigidBody = 1;
    bool hasOpenCL = false;  ///< Read-only: the solver replaces what it is given.
    float pbdParticleFrictionCoefficient = 0;
    float pbdParticleRestitutionCoefficient = 0;
};

/// A new one holds the defaults. Colours are RGB from 0 to 1.
struct Ruvo_VisualizerSettings {
    Ruvo_Vector3 particleColor{0, 1, 1};
    Ruvo_Vector3 particleColorVelocity{1, 0, 0};
    Ruvo_Vector3 particleColorMesh{0, 0, 1};
    Ruvo_Vector3 constraintColor{1, 1, 0};              ///< At zero force.
    Ruvo_Vector3 constraintColorStrained{1, 0.5, 0.5};  ///< At `constraintMaxForce` and above.
    Ruvo_Vector3 constraintColorCollider{0, 0.5, 0};
    Ruvo_Vector3 contactColor{0.5, 0, 0};
    float particleSize = 0.1f;
    float velocityScale = 0.1f;  ///< The length of a velocity line per unit of speed.
    float constraintMaxForce = 1;
    float contactScale = 0.5f;
    Ruvo_VisualizerMode mode = VisualizerMode_Default;
};

static_assert(sizeof(Ruvo_Vector3) == 12 && sizeof(Ruvo_Quaternion) == 16 && sizeof(Ruvo_IdArray) == 16);
static_assert(sizeof(Ruvo_ParticleDescription) == 112 && alignof(Ruvo_ParticleDescription) == 8);
static_assert(sizeof(Ruvo_ConstraintDescription) == 52 && alignof(Ruvo_ConstraintDescription) == 4);
static_assert(sizeof(Ruvo_SolverParams) == 44 && sizeof(Ruvo_VisualizerSettings) == 104);
static_assert(std::is_trivially_copyable_v<Ruvo_ParticleDescription> &&
              std::is_standard_layout_v<Ruvo_ParticleDescription>);

namespace Quorvel::Ruvo {

using GlobalId = Ruvo_GlobalId;
using IdArray = Ruvo_IdArray;
using ParticleSet = Ruvo_ParticleSet;
using ConstraintSet = Ruvo_ConstraintSet;
using ParticleType = Ruvo_ParticleType;
using ConstraintType = Ruvo_ConstraintType;
using ParticleInformation = Ruvo_ParticleInformation;
using ConstraintInformation = Ruvo_ConstraintInformation;
using ParticleDescription = Ruvo_ParticleDescription;
using ConstraintDescription = Ruvo_ConstraintDescription;

/// How many of a description's particle ids a constraint of this type uses; 2 for an unknown type.
constexpr int GetConstraintParticleCount(ConstraintType type) {
    switch (type) {
        case ConstraintType_PBD_Bending:
        case ConstraintType_PBD_StretchShear:
        case ConstraintType_XPBD_Bending:
        case ConstraintType_XPBD_StretchShear:
        case ConstraintType_PBD_ElastonStretchShear:
        case ConstraintType_XPBD_ElastonStretchShear: return 3;
        case ConstraintType_PBD_BendTwist:
        case ConstraintType_XPBD_BendTwist:
        case ConstraintType_PBD_ShapeMatching:
        case ConstraintType_PBD_ElastonShapeMatching: return 4;
        default: return 2;
    }
}

/// The type of the particle that a description creates under a mask.
constexpr ParticleType GetMaskedType(const ParticleDescription& description, ParticleInformation mask) {
    return mask & ParticleInformation_Type ? description.type : ParticleType_Default;
}

/// The type of the constraint that a description creates under a mask.
constexpr ConstraintType GetMaskedType(const ConstraintDescription& description, ConstraintInformation mask) {
    return mask & ConstraintInformation_Type ? description.type : ConstraintType_Default;
}

}  // namespace Quorvel::Ruvo
