#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvo/RuvoTypes.h"
#include "Ruvo/solver/Engines/ISolverEngine.h"

namespace Quorvel::Ruvo {

class PolygonMesh;
class SolverManager;

/// A snapshot of the descriptions of particles and constraints and, on request, of their meshes. It never changes, and
/// refers to nothing of the solver that it was taken from.
class StateCapture {
public:
    struct PolygonMeshDescription {
        std::vector<Vector3r> vertices;
        std::vector<unsigned> faces;  ///< Three indices for each.
        std::vector<Vector3r> vertexVelocities;

        /// Sets a mesh's vertices and triangles.
        void WriteGeometry(PolygonMesh& mesh) const;
        std::shared_ptr<PolygonMesh> CreateRuvoMesh() const;
    };

    /// Of the whole solver.
    StateCapture(const SolverManager& solver, bool copyMeshData);

    /// Of two sets. `filterConstraints` drops the constraints that reach beyond the particles.
    StateCapture(const SolverManager& solver, const ParticleSet* particles, const ConstraintSet* constraints,
                 bool filterConstraints, bool copyMeshData);

    /// With mesh data, the `polygonMesh` of each holds an index; without, a handle that must not be followed.
    const std::vector<ParticleDescription>& GetParticles() const { return particles_; }
    const std::vector<ConstraintDescription>& GetConstraints() const { return constraints_; }
    const std::vector<PolygonMeshDescription>& GetMeshes() const { return meshes_; }

    /// One for each particle, or none from a file that was written before they were kept: its particles are restored
    /// where their floats put them.
    const std::vector<ParticleRemainder>& GetRemainders() const { return remainders_; }

    /// The rod segments between captured particles; none from a file that was written before they were kept, whose
    /// segments keep the frames that the solver makes them with.
    const std::vector<RodSegmentState>& GetRodSegments() const { return rodSegments_; }
    bool HasMeshData() const { return copyMeshData_; }

    /// Into `GetMeshes()`, or -1.
    static int GetMeshIndex(const ParticleDescription& particle);
    static void SetMeshIndex(ParticleDescription& particle, int index);

    /// Creates the objects under new ids, all or, by throwing, none. Left out are mesh particles when there is no mesh
    /// data, and constraints that lack a particle. A set is null when there was nothing of its kind to begin with.
    std::pair<const ParticleSet*, const ConstraintSet*> CreateSolverObjects(SolverManager& solver) const;

    /// Writes the masked fields to the objects that have the captured ids. False when any of them is gone or refuses.
    bool UpdateSolverObjects(SolverManager& solver, ParticleInformation particleMask,
                             ConstraintInformation constraintMask, bool resetKinematicData, bool exitOnError) const;

    // Capture files, which are HDF5. Failures are logged.

    /// Writes the latest version; false, writing nothing, for a capture of values that the reader refuses. After
    /// false, a file that was at the path is as it was.
    bool WriteToFile(std::wstring_view path) const;

    /// Reads the latest version whose records the file holds; null when none fits or the file is damaged.
    static std::unique_ptr<StateCapture> CreateFromFile(std::wstring_view path);
    static std::unique_ptr<StateCapture> CreateFromFileVersion(std::wstring_view path, int version);

private:
    StateCapture() = default;

    /// Reads the newest version from `newest` down to `oldest` that fits.
    static std::unique_ptr<StateCapture> ReadFromFile(std::wstring_view path, int newest, int oldest);

    void CopyMeshes();
    const PolygonMeshDescription* FindMesh(const ParticleDescription& particle) const;
    void WriteMesh(SolverManager& solver, const ParticleDescription& particle) const;

    std::vector<ParticleDescription> particles_;
    std::vector<ConstraintDescription> constraints_;
    std::vector<PolygonMeshDescription> meshes_;  ///< Each once, in the order of first use.
    std::vector<ParticleRemainder> remainders_;
    std::vector<RodSegmentState> rodSegments_;
    bool copyMeshData_ = false;
};

}  // namespace Quorvel::Ruvo
