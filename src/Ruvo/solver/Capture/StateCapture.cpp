/*
 * Takes a snapshot of a solver's particles and constraints into plain vectors and puts it back,
 * either as new objects under new ids or over the live objects that still have the captured ids.
 * When mesh data are copied, each particle's mesh handle is replaced by an index into the copied
 * meshes, and both ways back resolve it through the same bounds-checked lookup. New objects are
 * made in the order meshes, particles, remainders, constraints, because particles point at meshes
 * and constraints need the new ids and final positions. The remainders are either empty or
 * parallel to the particles, so one index serves both.
 */
#include "Ruvo/solver/Capture/StateCapture.h"

#include <algorithm>
#include <bit>
#include <map>
#include <unordered_map>

#include "NativeTools/Log.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

using IdMap = std::unordered_map<GlobalId, GlobalId>;

/// The constraints whose particles are all in the map, pointed at what it maps them to.
std::vector<ConstraintDescription> MapConstraints(const std::vector<ConstraintDescription>& constraints,
                                                  const IdMap& ids) {
    std::vector<ConstraintDescription> mapped;
    for (ConstraintDescription constraint : constraints) {
        // A type uses only the first few id slots; the rest are neither tested nor mapped, so a
        // stale id there cannot drop a constraint. The span views the loop's own copy, which
        // leaves the input untouched.
        const auto particles = Span(constraint.particleIds).first(GetConstraintParticleCount(constraint.type));
        if (!std::ranges::all_of(particles, [&](GlobalId id) { return ids.contains(id); })) continue;
        for (GlobalId& id : particles) id = ids.at(id);
        mapped.push_back(constraint);
    }
    return mapped;
}

// Relies on the two lists being parallel: captured ids 7 and 9 created as 20 and 21 give 7 to 20
// and 9 to 21. Should an id occur twice, the later entry wins.
IdMap CreateParticleIdMap(const std::vector<ParticleDescription>& particles, const std::vector<GlobalId>& newIds) {
    IdMap ids(particles.size());
    for (std::size_t k = 0; k < particles.size(); ++k) ids[particles[k].id] = newIds[k];
    return ids;
}

}  // namespace

void StateCapture::PolygonMeshDescription::WriteGeometry(PolygonMesh& mesh) const {
    mesh.SetVertices(vertices.data(), static_cast<int>(vertices.size()));
    // The triangle count is a third of the index count: 12 indices make 4 triangles.
    mesh.SetTriangles(static_cast<int>(faces.size() / 3), faces.data(), false);
}

std::shared_ptr<PolygonMesh> StateCapture::PolygonMeshDescription::CreateRuvoMesh() const {
    auto mesh = std::make_shared<PolygonMesh>();
    WriteGeometry(*mesh);
    mesh->SetVertexVelocities(vertexVelocities);
    return mesh;
}

StateCapture::StateCapture(const SolverManager& solver, bool copyMeshData)
    : StateCapture(solver, solver.GetAll<ParticleSet>(), solver.GetAll<ConstraintSet>(), false, copyMeshData) {}

StateCapture::StateCapture(const SolverManager& solver, const ParticleSet* particles, const ConstraintSet* constraints,
                           bool filterConstraints, bool copyMeshData)
    : particles_(solver.GetCount(particles)), constraints_(solver.GetCount(constraints)), copyMeshData_(copyMeshData) {
    // The vectors were sized by the solver's counts in the initializer list, so these calls fill
    // buffers that already have room.
    solver.GetInformation(particles, particles_.data(), ParticleInformation_All);
    solver.GetInformation(constraints, constraints_.data(), ConstraintInformation_All);
    IdMap captured(particles_.size());
    for (const ParticleDescription& particle : particles_) {
        // Pushed in the order of the particles, which is what lets a restore pair the two by
        // position.
        remainders_.push_back(solver.GetRemainder(particle.id));
        // Each id maps to itself, so MapConstraints can serve below as a pure filter that leaves
        // the ids as they are.
        captured[particle.id] = particle.id;
    }
    for (const RodSegmentState& segment : solver.GetRodSegments()) {
        if (captured.contains(segment.ends[0]) && captured.contains(segment.ends[1])) rodSegments_.push_back(segment);
    }
    if (copyMeshData) CopyMeshes();
    if (filterConstraints) constraints_ = MapConstraints(constraints_, captured);
}

void StateCapture::CopyMeshes() {
    // The null entry gives particles without a mesh the index -1 and keeps a null handle from
    // being followed below.
    std::map<const Ruvo_PolygonMesh*, int> indices = {{nullptr, -1}};
    for (ParticleDescription& particle : particles_) {
        // The size is taken before the mesh is appended, so it is the index that the new mesh will
        // get. Particles with the handles A, null, B, A receive 0, -1, 1, 0, and two meshes are
        // stored.
        const auto [entry, isNew] = indices.try_emplace(particle.polygonMesh, static_cast<int>(meshes_.size()));
        if (isNew) {
            const PolygonMesh& mesh = PolygonMesh::FromHandle(particle.polygonMesh);
            meshes_.push_back({mesh.GetVertices(), mesh.GetTopology().GetIndices(), mesh.GetVertexVelocities()});
        }
        // From here the field is a number in a pointer's place and must be read through
        // GetMeshIndex.
        SetMeshIndex(particle, entry->second);
    }
}

int StateCapture::GetMeshIndex(const ParticleDescription& particle) {
    return static_cast<int>(std::bit_cast<std::int64_t>(particle.polygonMesh));
}

void StateCapture::SetMeshIndex(ParticleDescription& particle, int index) {
    // The index is widened to 64 bits first because bit_cast needs both sides to be of equal size;
    // -1 keeps its sign on the way there and back.
    particle.polygonMesh = std::bit_cast<Ruvo_PolygonMeshHandle>(std::int64_t{index});
}

const StateCapture::PolygonMeshDescription* StateCapture::FindMesh(const ParticleDescription& particle) const {
    const int index = GetMeshIndex(particle);
    // Without mesh data the field still holds a handle, whose bits could pass for an index, so the
    // flag is tested first. The range test covers -1 as well as an index read from a file that
    // points past the meshes.
    return copyMeshData_ && index >= 0 && index < std::ssize(meshes_) ? &meshes_[index] : nullptr;
}

std::pair<const ParticleSet*, const ConstraintSet*> StateCapture::CreateSolverObjects(SolverManager& solver) const {
    const auto isMesh = [](const ParticleDescription& particle) { return particle.type == ParticleType_CollisionMesh; };
    std::vector<ParticleDescription> particles;
    std::vector<ParticleRemainder> remainders;
    for (std::size_t k = 0; k < particles_.size(); ++k) {
        if (!copyMeshData_ && isMesh(particles_[k])) continue;
        particles.push_back(particles_[k]);
        // Skipped along with its particle, so that the filtered lists stay parallel.
        if (!remainders_.empty()) remainders.push_back(remainders_[k]);
    }
    if (particles.size() < particles_.size()) {
        QV_LOG_WARNING("Filtered collision mesh particles because mesh data were not captured");
    }
    // Keyed by the captured mesh, so particles that shared a mesh share the new one too. The map
    // also owns the new meshes until their handles are acquired at the end; if something throws
    // before that, they are released with it.
    std::map<const PolygonMeshDescription*, std::shared_ptr<PolygonMesh>> newMeshes;
    for (ParticleDescription& particle : particles) {
        const PolygonMeshDescription* mesh = isMesh(particle) ? FindMesh(particle) : nullptr;
        if (mesh && !newMeshes.contains(mesh)) newMeshes[mesh] = mesh->CreateRuvoMesh();
        // Every particle's field is overwritten, since what it holds is an index or an old handle.
        // Particles of other types get null.
        particle.polygonMesh = mesh ? newMeshes[mesh].get() : nullptr;
    }

    std::vector<GlobalId> newIds(particles.size());
    const ParticleSet* particleSet =
        particles.empty() ? nullptr : solver.Create(particles, ParticleInformation_All, newIds.data());
    // Before the constraints, which take their rest from where the particles are.
    for (std::size_t k = 0; k < remainders.size(); ++k)
        solver.SetRemainder(newIds[k], remainders[k], ParticleInformation_All, true);
    const ConstraintSet* constraintSet = nullptr;
    try {
        // They rest as the particles are now, and their rod segments with them: the captured frames of those would
        // strain them.
        const auto constraints = MapConstraints(constraints_, CreateParticleIdMap(particles, newIds));
        // The test is on the captured list, not the mapped one: when every constraint was dropped
        // for lack of a particle, Create still runs, with an empty list.
        if (!constraints_.empty()) constraintSet = solver.Create(constraints, ConstraintInformation_All);
    } catch (...) {
        // The particles are already in the solver when creating the constraints fails, so they are
        // taken out again before the exception goes on.
        solver.Remove(particleSet);
        solver.Discard(particleSet);
        throw;
    }

    // From here on the client may hold their handles, so they live until it deletes them.
    for (const auto& entry : newMeshes) entry.second->AcquireHandle();
    return {particleSet, constraintSet};
}

void StateCapture::WriteMesh(SolverManager& solver, const ParticleDescription& particle) const {
    const PolygonMeshDescription* mesh = FindMesh(particle);
    if (!mesh) return;
    ParticleDescription live;
    // The live handle has to be asked for, because the captured field no longer names the
    // particle's mesh object.
    solver.GetDescription(particle.id, live, ParticleInformation_PolygonMesh);
    if (live.polygonMesh) mesh->WriteGeometry(PolygonMesh::FromHandle(live.polygonMesh));
}

bool StateCapture::UpdateSolverObjects(SolverManager& solver, ParticleInformation particleMask,
                                       ConstraintInformation constraintMask, bool resetKinematicData,
                                       bool exitOnError) const {
    // A capture of another solver lacks the objects of this one by the hundred: that is said once, with the counts,
    // and what the solver has is written as before.
    const auto missingParticles = std::ranges::count_if(
        particles_, [&](const ParticleDescription& particle) { return !solver.IsValidParticle(particle.id); });
    const auto missingConstraints = std::ranges::count_if(constraints_, [&](const ConstraintDescription& constraint) {
        return !solver.IsValidConstraint(constraint.id);
    });
    if (missingParticles + missingConstraints > 0)
        QV_LOG_WARNING("The capture holds {} of {} particles and {} of {} constraints that the solver does not have",
                       missingParticles, particles_.size(), missingConstraints, constraints_.size());

    // A particle keeps its mesh object, which takes the captured geometry.
    const auto fields = static_cast<ParticleInformation>(particleMask & ~ParticleInformation_PolygonMesh);
    bool succeeded = true;
    for (std::size_t k = 0; k < particles_.size(); ++k) {
        const ParticleDescription& particle = particles_[k];
        bool written = false;
        if (solver.IsValidParticle(particle.id)) {
            // Tests the caller's mask, as the mesh bit has been cleared from the other one. That
            // bit must stay out of SetDescription, which would otherwise be handed an index or an
            // old handle as a mesh.
            if (particleMask & ParticleInformation_PolygonMesh) WriteMesh(solver, particle);
            written = solver.SetDescription(particle.id, particle, fields, resetKinematicData);
            // A particle that refuses its description keeps its own remainder as well.
            if (written && !remainders_.empty())
                solver.SetRemainder(particle.id, remainders_[k], fields, resetKinematicData);
        }
        succeeded &= written;
        // Stopping early undoes nothing: particles before this one stay written, while constraints
        // and rod segments are not reached.
        if (!succeeded && exitOnError) return false;
    }
    for (const ConstraintDescription& constraint : constraints_) {
        // The validity test comes first and short-circuits, so no description is sent to an id
        // that is gone.
        succeeded &=
            solver.IsValidConstraint(constraint.id) && solver.SetDescription(constraint.id, constraint, constraintMask);
        if (!succeeded && exitOnError) return false;
    }
    // A solver made otherwise may have no segment where the captured one had: it is no object that a write-back
    // addresses.
    for (const RodSegmentState& segment : rodSegments_) solver.SetRodSegment(segment, fields, resetKinematicData);
    return succeeded;
}

}  // namespace Quorvel::Ruvo
