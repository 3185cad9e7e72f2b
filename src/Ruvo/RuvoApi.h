#pragma once

// The functions that the solver library exports. Clients do not link them: they bind them through `Library`.
//
// Misuse is reported by exceptions, which pass out of these functions. Solver, mesh and kernel handles must be live
// and are not checked; a set handle may be anything. One thread at a time uses a solver. A negative count counts as 0.

#include "Ruvo/RuvoTypes.h"

using Ruvo_LogCallback = void (*)(Ruvo_LogLevel level, const char* message);

#pragma GCC visibility push(default)
extern "C" {

// The process.

int Ruvo_Version();

/// Receives errors, warnings and information, on the thread that logs them. Null stops that.
void Ruvo_SetLogCallback(Ruvo_LogCallback callback);

/// Takes a `Profile::Profiler`, or null for the library's own.
void Ruvo_SetProfilerInstance(void* profiler);

// Solvers.

Ruvo_SolverManager* Ruvo_CreateSolver();
void Ruvo_DestroySolver(Ruvo_SolverManager* solver);

/// Null stands for the defaults.
void Ruvo_Solver_SetParameters(Ruvo_SolverManager* solver, const Ruvo_SolverParams* params);
void Ruvo_Solver_GetParameters(const Ruvo_SolverManager* solver, Ruvo_SolverParams* params);

/// Removes every particle, constraint, set and colliding group pair.
void Ruvo_Solver_Clear(Ruvo_SolverManager* solver);
void Ruvo_Solver_Step(Ruvo_SolverManager* solver, float dt);
void Ruvo_Solver_AddCollidingGroupPair(Ruvo_SolverManager* solver, unsigned groupA, unsigned groupB);
void Ruvo_Solver_RemoveCollidingGroupPair(Ruvo_SolverManager* solver, unsigned groupA, unsigned groupB);

/// Null settings stand for the defaults.
void Ruvo_Solver_Visualize(const Ruvo_SolverManager* solver, Ruvo_Visualizer* visualizer,
                           const Ruvo_VisualizerSettings* settings);

// Particles and constraints. A set that a function returns belongs to the solver until it is discarded.

/// Creates all or none. Unless `outIds` is null, it receives the id of each description.
const Ruvo_ParticleSet* Ruvo_Solver_CreateParticles(Ruvo_SolverManager* solver,
                                                    const Ruvo_ParticleDescription* descriptions, int count,
                                                    Ruvo_ParticleInformation mask, unsigned* outIds);
const Ruvo_ConstraintSet* Ruvo_Solver_CreateConstraints(Ruvo_SolverManager* solver,
                                                        const Ruvo_ConstraintDescription* descriptions, int count,
                                                        Ruvo_ConstraintInformation mask, unsigned* outIds);

/// Frees the handle; its members stay in the simulation.
void Ruvo_Solver_DiscardParticleSet(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set);
void Ruvo_Solver_DiscardConstraintSet(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set);

/// Shows `update` every field of each member, and takes the masked ones back.
void Ruvo_Solver_UpdateParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set, Ruvo_ParticleInformation mask,
                                 void* user, void (*update)(void*, Ruvo_ParticleDescription*));
void Ruvo_Solver_UpdateConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                   Ruvo_ConstraintInformation mask, void* user,
                                   void (*update)(void*, Ruvo_ConstraintDescription*));

const Ruvo_ParticleSet* Ruvo_Solver_SelectParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                                    Ruvo_ParticleInformation mask, void* user,
                                                    bool (*predicate)(void*, const Ruvo_ParticleDescription*));
const Ruvo_ConstraintSet* Ruvo_Solver_SelectConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                                        Ruvo_ConstraintInformation mask, void* user,
                                                        bool (*predicate)(void*, const Ruvo_ConstraintDescription*));

/// Removes the members from the simulation. Particles must be free of constraints.
void Ruvo_Solver_RemoveParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set);
void Ruvo_Solver_RemoveConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set);

const Ruvo_ParticleSet* Ruvo_Solver_JoinParticleSets(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* const* sets,
                                                     int count);
const Ruvo_ConstraintSet* Ruvo_Solver_JoinConstraintSets(Ruvo_SolverManager* solver,
                                                         const Ruvo_ConstraintSet* const* sets, int count);

/// Fills the masked fields of one description for each member.
void Ruvo_Solver_GetParticleInformation(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                        Ruvo_ParticleDescription* out, Ruvo_ParticleInformation mask);
void Ruvo_Solver_GetConstraintInformation(const Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                          Ruvo_ConstraintDescription* out, Ruvo_ConstraintInformation mask);

int Ruvo_Solver_GetParticleCount(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set);
int Ruvo_Solver_GetConstraintCount(const Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set);

/// These two sets follow every creation and removal, and live as long as the solver.
const Ruvo_ParticleSet* Ruvo_Solver_GetAllParticles(Ruvo_SolverManager* solver);
const Ruvo_ConstraintSet* Ruvo_Solver_GetAllConstraints(Ruvo_SolverManager* solver);

// OpenCL kernels. Argument 0 receives a set's descriptions, one a work item; when selecting, argument 1 receives one
// zero byte for each, which the kernel sets to select it.

/// Null, with an error in the log, on failure. Without a name, the first kernel of the source is taken.
Ruvo_OpenCLKernel* Ruvo_CreateKernel(Ruvo_SolverManager* solver, const char* source, const char* kernelName,
                                     bool useBuiltInHeaders);
void Ruvo_DeleteKernel(const Ruvo_OpenCLKernel* kernel);
void Ruvo_Kernel_SetArg(Ruvo_OpenCLKernel* kernel, unsigned index, unsigned size, const void* value);

/// Copies the data into a read-only buffer on the device.
void Ruvo_Kernel_SetBufferArg(Ruvo_OpenCLKernel* kernel, unsigned index, unsigned size, void* data);
void Ruvo_Kernel_ReleaseBuffers(Ruvo_OpenCLKernel* kernel);

void Ruvo_Solver_UpdateParticlesCL(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                   Ruvo_ParticleInformation mask, const Ruvo_OpenCLKernel* kernel);
void Ruvo_Solver_UpdateConstraintsCL(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                     Ruvo_ConstraintInformation mask, const Ruvo_OpenCLKernel* kernel);
const Ruvo_ParticleSet* Ruvo_Solver_SelectParticlesCL(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                                      Ruvo_ParticleInformation mask, const Ruvo_OpenCLKernel* kernel);
const Ruvo_ConstraintSet* Ruvo_Solver_SelectConstraintsCL(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                                          Ruvo_ConstraintInformation mask,
                                                          const Ruvo_OpenCLKernel* kernel);

// Collision meshes.

Ruvo_PolygonMesh* Ruvo_CreateMesh();

/// The mesh lives on while particles use it.
void Ruvo_DeleteMesh(Ruvo_PolygonMesh* mesh);

/// Another number of vertices than before discards the triangles.
void Ruvo_Mesh_SetVertices(Ruvo_PolygonMesh* mesh, const Ruvo_Vector3* vertices, int count);

/// Every face must be a triangle.
void Ruvo_Mesh_SetFaces(Ruvo_PolygonMesh* mesh, const int* faceVertexCounts, int faceCount, const int* vertexIndices);
void Ruvo_Mesh_SetTriangles(Ruvo_PolygonMesh* mesh, int triangleCount, const int* indices);
int Ruvo_Mesh_GetVertexCount(const Ruvo_PolygonMesh* mesh);
int Ruvo_Mesh_GetFaceCount(const Ruvo_PolygonMesh* mesh);

/// Gives the number of vertices written.
int Ruvo_Mesh_GetVertices(const Ruvo_PolygonMesh* mesh, Ruvo_Vector3* out, int maxCount);

/// Gives the number of indices written.
int Ruvo_Mesh_GetTriangles(const Ruvo_PolygonMesh* mesh, int* out, int maxTriangles);

// Captures. The two creating functions never give null: a capture that cannot be made is empty.

/// With both sets null, of the whole solver. `filterConstraints` drops those that reach beyond the particles.
const Ruvo_StateCapture* Ruvo_CreateCapture(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* particles,
                                            const Ruvo_ConstraintSet* constraints, bool filterConstraints,
                                            bool copyMeshData);
const Ruvo_StateCapture* Ruvo_CreateCaptureFromFile(const wchar_t* path);
void Ruvo_DeleteCapture(const Ruvo_StateCapture* capture);
int Ruvo_Capture_GetParticleCount(const Ruvo_StateCapture* capture);
int Ruvo_Capture_GetConstraintCount(const Ruvo_StateCapture* capture);
bool Ruvo_Capture_WriteToFile(const Ruvo_StateCapture* capture, const wchar_t* path);

/// Creates the captured objects anew, under new ids. The meshes that it makes live until `Ruvo_DeleteMesh`.
void Ruvo_Solver_CreateObjectsFromCapture(Ruvo_SolverManager* solver, const Ruvo_StateCapture* capture,
                                          const Ruvo_ParticleSet** outParticles,
                                          const Ruvo_ConstraintSet** outConstraints);

/// Writes the masked fields back to the objects that have the captured ids. False when one of them refuses.
bool Ruvo_Solver_UpdateObjectsFromCapture(Ruvo_SolverManager* solver, const Ruvo_StateCapture* capture,
                                          Ruvo_ParticleInformation particleMask,
                                          Ruvo_ConstraintInformation constraintMask, bool resetKinematicData,
                                          bool exitOnError);

}  // extern "C"
#pragma GCC visibility pop
