// Included by all CL kernels

#ifndef RUVO_BASIC_TYPES_H
#define RUVO_BASIC_TYPES_H

/// The scalar type. Like all that follows, it is duplicated in the public header, RuvoTypes.h.
typedef float Ruvo_Real;

/// The state of a solver.
typedef struct Ruvo_SolverManager Ruvo_SolverManager;

/// A set of unique particles of the current simulation.
typedef struct Ruvo_ParticleSet Ruvo_ParticleSet;

/// A polygon mesh.
typedef struct Ruvo_PolygonMesh Ruvo_PolygonMesh;

/// A state capture.
typedef struct Ruvo_StateCapture Ruvo_StateCapture;

/// A handle to an OpenCL kernel.
typedef struct Ruvo_OpenCLKernel Ruvo_OpenCLKernel;

/// A handle to the visualiser interface.
typedef struct Ruvo_Visualizer Ruvo_Visualizer;

/// Handles, ids and groups are as wide on the device as on the host.
#ifndef RUVO_CL_KERNEL
typedef Ruvo_PolygonMesh* Ruvo_PolygonMeshHandle;
typedef uint32_t Ruvo_GlobalId;
typedef uint32_t Ruvo_CollisionGroup;
#else
typedef ulong Ruvo_PolygonMeshHandle;
typedef uint Ruvo_GlobalId;
typedef uint Ruvo_CollisionGroup;
#endif

/// C++ has classes for these. A quaternion is x, y, z, w.
#ifndef __cplusplus
typedef Ruvo_Real Ruvo_Vector3[3];
typedef Ruvo_Real Ruvo_Quaternion[4];
typedef Ruvo_GlobalId Ruvo_IdArray[4];
#endif

/// The kinds of particle.
typedef enum {
	ParticleType_PBD_Particle,          // A position-based sphere.
	ParticleType_CollisionSphere,       // A sphere that others collide with.
	ParticleType_CollisionMesh,         // Carries a collision mesh.
	ParticleType_CollisionPlane,        // A plane whose normal is the particle's Y axis.
	ParticleType_PBD_Elaston,           // A position-based sphere with an orientation.
	ParticleType_PBD_ElastonEllipsoid,  // A position-based ellipsoid with an orientation.
	ParticleType_Default = ParticleType_PBD_Particle
} Ruvo_ParticleType;

/// Selects fields of a particle description.
typedef enum {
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
} Ruvo_ParticleInformation;

/// A particle: 112 bytes.
typedef struct {
	Ruvo_GlobalId id;
	Ruvo_Vector3 x;
	Ruvo_Vector3 v;
	Ruvo_Real mass;
	Ruvo_ParticleType type;
	Ruvo_CollisionGroup collisionGroup;
	Ruvo_Vector3 radius;
	Ruvo_Real frictionCoefficient;
	Ruvo_Real restitutionCoefficient;
	Ruvo_Quaternion rotation;
	Ruvo_Vector3 angularVelocity;
	Ruvo_Vector3 inertiaMoment;
	Ruvo_PolygonMeshHandle polygonMesh;
} Ruvo_ParticleDescription;

/// A set of unique constraints between particles of the current simulation.
typedef struct Ruvo_ConstraintSet Ruvo_ConstraintSet;

/// The kinds of constraint.
typedef enum {
	ConstraintType_PBD_Distance,
	ConstraintType_PBD_Bending,
	ConstraintType_ColliderCapsule,  // Binds two particles into a capsule that takes part in collisions.
	// "Position and Orientation Based Cosserat Rods" (Symposium on Computer Animation, 2016).
	ConstraintType_PBD_StretchShear,
	ConstraintType_PBD_BendTwist,
	// "XPBD: Position-Based Simulation of Compliant Constrained Dynamics" (Motion in Games, 2016).
	ConstraintType_XPBD_Distance,
	ConstraintType_XPBD_Bending,
	ConstraintType_XPBD_StretchShear,
	ConstraintType_XPBD_BendTwist,
	ConstraintType_XPBD_DistanceX,  // Its stiffness holds tension, compression and a factor on the rest length.
	// The Cosserat rods below use oriented particles.
	ConstraintType_PBD_ElastonStretchShear,
	ConstraintType_PBD_ElastonBendTwist,
	ConstraintType_XPBD_ElastonStretchShear,
	ConstraintType_XPBD_ElastonBendTwist,
	ConstraintType_PBD_ElastonCosserat,  // Experimental: stretch-shear and bend-twist in one.
	ConstraintType_PBD_ShapeMatching,
	ConstraintType_PBD_ElastonShapeMatching,
	ConstraintType_PBD_ElastonStretchShear2,  // Experimental: stretch-shear between two elastons.
	ConstraintType_Default = ConstraintType_PBD_Distance
} Ruvo_ConstraintType;

/// Selects fields of a constraint description. Bit 0 is unused.
typedef enum {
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
} Ruvo_ConstraintInformation;

/// A constraint: 52 bytes.
typedef struct {
	Ruvo_GlobalId id;
	Ruvo_ConstraintType type;
	Ruvo_IdArray particleIds;
	Ruvo_Vector3 stiffness;
	Ruvo_CollisionGroup collisionGroup;
	float radius;
	float frictionCoefficient;
	float restitutionCoefficient;
} Ruvo_ConstraintDescription;

/// What is drawn. Bit 1 is unused.
typedef enum {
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
} Ruvo_VisualizerMode;

/// How it is drawn: 104 bytes. Colours are RGB from 0 to 1.
typedef struct {
	Ruvo_Vector3 particleColor;
	Ruvo_Vector3 particleColorVelocity;
	Ruvo_Vector3 particleColorMesh;
	Ruvo_Vector3 constraintColor;
	Ruvo_Vector3 constraintColorStrained;
	Ruvo_Vector3 constraintColorCollider;
	Ruvo_Vector3 contactColor;
	float particleSize;
	float velocityScale;
	float constraintMaxForce;
	float contactScale;
	Ruvo_VisualizerMode mode;
} Ruvo_VisualizerSettings;

#endif // include guard
