#pragma once

#include <memory>
#include <string>

#include "Ruvo/GenericSet.h"

namespace Quorvel::Ruvo {

/// A snapshot of particles and constraints, which may outlive its solver. Copies share it.
class CaptureHandle {
public:
    /// An empty capture, which needs no library.
    CaptureHandle() = default;

    /// Reads a capture file. One that is missing or unreadable gives an empty capture, and errors in the log.
    explicit CaptureHandle(const std::wstring& path);

    /// Of the whole solver.
    CaptureHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, bool copyMeshData);

    /// Of two sets. `filterConstraints` drops the constraints that reach beyond the particles.
    CaptureHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const ParticleSetHandle& particles,
                  const ConstraintSetHandle& constraints, bool filterConstraints, bool copyMeshData);

    const Ruvo_StateCapture* Get() const { return handle_.get(); }

    int GetParticleCount() const;
    int GetConstraintCount() const;
    bool IsEmpty() const { return GetParticleCount() == 0 && GetConstraintCount() == 0; }

    /// After false, a file that was at the path is as it was.
    bool WriteToFile(const std::wstring& path) const;

private:
    std::shared_ptr<const Ruvo_StateCapture> handle_;
};

}  // namespace Quorvel::Ruvo
