#include "Ruvo/CaptureHandle.h"

#include "NativeTools/Log.h"
#include "NativeTools/Process/IsolatedReading.h"
#include "NativeTools/StringTools.h"
#include "Ruvo/SharedHandle.h"

namespace Quorvel::Ruvo {
namespace {

template <class Create, class... Arguments>
auto MakeCapture(Create create, Arguments... arguments) {
    return MakeSharedHandle([&] { return create(arguments...); }, RuvoLibrary.DeleteCapture,
                            "Creation of state capture failed");
}

/// libhdf5 trusts what it reads: a capture from outside is read first in a process of its own, and one that cannot
/// be read safely there, or is refused there, is not read here, as one that cannot be read whole. Null then.
const wchar_t* GetSafePath(const std::wstring& path) {
    const std::string name = FileNameToMultiByteChar(path);
    const auto refusal = IsolatedReading::Check(IsolatedReading::Kind::Hdf5Capture, name);
    if (!refusal) return path.c_str();
    QV_LOG_ERROR("{}: {}", name, refusal->reason);
    return nullptr;
}

}  // namespace

CaptureHandle::CaptureHandle(const std::wstring& path)
    : handle_(MakeCapture(RuvoLibrary.CreateCaptureFromFile, GetSafePath(path))) {}

CaptureHandle::CaptureHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, bool copyMeshData)
    : handle_(MakeCapture(RuvoLibrary.CreateCapture, solver.get(), nullptr, nullptr, false, copyMeshData)) {}

CaptureHandle::CaptureHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const ParticleSetHandle& particles,
                             const ConstraintSetHandle& constraints, bool filterConstraints, bool copyMeshData)
    : handle_(MakeCapture(RuvoLibrary.CreateCapture, solver.get(), particles.GetFor(solver), constraints.GetFor(solver),
                          filterConstraints, copyMeshData)) {}

int CaptureHandle::GetParticleCount() const {
    return handle_ ? RuvoLibrary.Capture_GetParticleCount(Get()) : 0;
}

int CaptureHandle::GetConstraintCount() const {
    return handle_ ? RuvoLibrary.Capture_GetConstraintCount(Get()) : 0;
}

bool CaptureHandle::WriteToFile(const std::wstring& path) const {
    return RuvoLibrary.IsLoaded() && RuvoLibrary.Capture_WriteToFile(Get(), path.c_str());
}

}  // namespace Quorvel::Ruvo
