#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Ruvo/RuvoApi.h"

// clang-format off
/// Calls `X(name)` for each function of the solver library, without its prefix, in the order of binding.
#define RUVO_FOR_EACH_FUNCTION(X) \
    X(Version) \
    X(SetLogCallback) \
    X(SetProfilerInstance) \
    X(CreateSolver) \
    X(DestroySolver) \
    X(Solver_SetParameters) \
    X(Solver_GetParameters) \
    X(Solver_CreateParticles) \
    X(Solver_CreateConstraints) \
    X(Solver_DiscardParticleSet) \
    X(Solver_DiscardConstraintSet) \
    X(Solver_UpdateParticles) \
    X(Solver_UpdateConstraints) \
    X(Solver_SelectParticles) \
    X(Solver_SelectConstraints) \
    X(Solver_RemoveParticles) \
    X(Solver_RemoveConstraints) \
    X(Solver_JoinParticleSets) \
    X(Solver_JoinConstraintSets) \
    X(Solver_GetParticleInformation) \
    X(Solver_GetConstraintInformation) \
    X(Solver_GetParticleCount) \
    X(Solver_GetConstraintCount) \
    X(Solver_GetAllParticles) \
    X(Solver_GetAllConstraints) \
    X(Solver_Clear) \
    X(Solver_Step) \
    X(Solver_AddCollidingGroupPair) \
    X(Solver_RemoveCollidingGroupPair) \
    X(Solver_UpdateParticlesCL) \
    X(Solver_UpdateConstraintsCL) \
    X(Solver_SelectParticlesCL) \
    X(Solver_SelectConstraintsCL) \
    X(Solver_CreateObjectsFromCapture) \
    X(Solver_UpdateObjectsFromCapture) \
    X(Solver_Visualize) \
    X(CreateMesh) \
    X(DeleteMesh) \
    X(Mesh_SetVertices) \
    X(Mesh_SetFaces) \
    X(Mesh_SetTriangles) \
    X(Mesh_GetVertexCount) \
    X(Mesh_GetVertices) \
    X(Mesh_GetFaceCount) \
    X(Mesh_GetTriangles) \
    X(CreateKernel) \
    X(DeleteKernel) \
    X(Kernel_SetArg) \
    X(Kernel_SetBufferArg) \
    X(Kernel_ReleaseBuffers) \
    X(CreateCapture) \
    X(CreateCaptureFromFile) \
    X(DeleteCapture) \
    X(Capture_GetParticleCount) \
    X(Capture_GetConstraintCount) \
    X(Capture_WriteToFile)
// clang-format on

namespace Quorvel::Ruvo {

/// The solver library, opened at run time: one entry for each of its functions. Copies share the open library.
class Library {
public:
    static constexpr const char* FileName = "libQuorvel.Ruvo.Solver.so";

    /// Opens and binds the library in a directory, which must end in a separator; with null, the loader searches.
    /// The text is empty on success, and otherwise tells why the result is not loaded.
    static std::pair<Library, std::string> CreateExplicit(const char* directory);

    bool IsLoaded() const { return Version != nullptr; }

    /// Throws `std::runtime_error` unless the library is loaded and of a supported version.
    void CheckVersion() const;

    /// Of the file that was opened, or that could not be.
    const std::string& GetPath() const { return path_; }

#define RUVO_DECLARE_ENTRY(name) decltype(&Ruvo_##name) name = nullptr;
    RUVO_FOR_EACH_FUNCTION(RUVO_DECLARE_ENTRY)
#undef RUVO_DECLARE_ENTRY

private:
    /// On failure it sets `error`, and the library counts as not loaded.
    template <class Function>
    void LoadFunction(const char* name, Function*& function, std::string& error);

    std::shared_ptr<void> handle_;
    std::string path_;
};

/// The library that all handles call. It is read without locks, so it is assigned once, before any handle is made.
extern Library RuvoLibrary;

}  // namespace Quorvel::Ruvo
