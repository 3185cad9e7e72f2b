/*
 * Compiles OpenCL source through the solver library and sets arguments on the kernel that results.
 * Both constructors share one helper and differ in whether they name a kernel, while both setters
 * turn away index 0 before they call the library. Copies hold the same kernel, so an argument set
 * through one holds for all.
 */
#include "Ruvo/KernelHandle.h"

#include <utility>

#include "NativeTools/Assert.h"
#include "Ruvo/SharedHandle.h"

namespace Quorvel::Ruvo {
namespace {

auto Compile(Ruvo_SolverManager* solver, const char* source, const char* kernelName, bool useBuiltInHeaders) {
    // The lambda refers to the parameters, so it has to run before this function returns.
    return MakeSharedHandle([&] { return RuvoLibrary.CreateKernel(solver, source, kernelName, useBuiltInHeaders); },
                            RuvoLibrary.DeleteKernel, "Kernel creation failed");
}

void CheckNotReserved(unsigned index) {
    if (index == 0) {
        throw std::runtime_error(
            "First kernel argument contains ParticleDescription data and cannot be set explicitly");
    }
}

}  // namespace

KernelHandle::KernelHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const std::string& source,
                           bool useBuiltInHeaders)
    : handle_(Compile(solver.get(), source.c_str(), nullptr, useBuiltInHeaders)) {}

KernelHandle::KernelHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const std::string& source,
                           const std::string& kernelName, bool useBuiltInHeaders)
    : handle_(Compile(solver.get(), source.c_str(), kernelName.c_str(), useBuiltInHeaders)) {}

void KernelHandle::SetArg(unsigned index, unsigned size, const void* value) {
    CheckNotReserved(index);
    RuvoLibrary.Kernel_SetArg(Get(), index, size, value);
}

void KernelHandle::SetBufferArg(unsigned index, std::size_t size, const void* data) {
    CheckNotReserved(index);
    // The library takes an `unsigned` size: unchecked, 4294967296 bytes would be cast to 0.
    QV_REQUIRE_ARGUMENT(std::in_range<unsigned>(size), "Kernel buffer is too large");
    RuvoLibrary.Kernel_SetBufferArg(Get(), index, static_cast<unsigned>(size), const_cast<void*>(data));
}

void KernelHandle::ReleaseBuffers() {
    RuvoLibrary.Kernel_ReleaseBuffers(Get());
}

}  // namespace Quorvel::Ruvo
