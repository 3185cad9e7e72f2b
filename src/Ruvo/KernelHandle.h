#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// A compiled OpenCL kernel, which may outlive the solver that made it. Copies share it.
class KernelHandle {
public:
    /// The first kernel of the source. With `useBuiltInHeaders`, the source can name the solver's records.
    /// Throws `std::runtime_error` on failure, of which the log has the details.
    KernelHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const std::string& source, bool useBuiltInHeaders);
    KernelHandle(const std::shared_ptr<Ruvo_SolverManager>& solver, const std::string& source,
                 const std::string& kernelName, bool useBuiltInHeaders);

    Ruvo_OpenCLKernel* Get() const { return handle_.get(); }

    // Argument 0 is the solver's: setting it throws `std::runtime_error`.

    void SetArg(unsigned index, unsigned size, const void* value);
    void SetBufferArg(unsigned index, std::size_t size, const void* data);

    void ReleaseBuffers();

private:
    std::shared_ptr<Ruvo_OpenCLKernel> handle_;
};

template <class T>
requires std::same_as<T, int> || std::same_as<T, float>
void SetKernelArg(KernelHandle& kernel, unsigned index, T value) {
    kernel.SetArg(index, sizeof value, &value);
}

/// Copies the elements into a read-only buffer on the device.
template <class T>
void SetKernelBufferArg(KernelHandle& kernel, unsigned index, const std::vector<T>& elements) {
    static_assert(std::is_trivially_copyable_v<T>);
    kernel.SetBufferArg(index, elements.size() * sizeof(T), elements.data());
}

}  // namespace Quorvel::Ruvo
