#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "NativeTools/Noncopyable.h"
#include "Ruvo/solver/OpenCL/Bindings.h"

namespace Quorvel::Ruvo {

class OpenCLKernel;

/// The connection to one OpenCL device, with its context and its one queue. Kernels must not run once it is gone.
class OpenCLAdapter : Noncopyable {
public:
    enum class DeviceType : std::uint32_t { Cpu, Gpu, Default };

    /// The adapter of the process, which prefers a GPU to a CPU, and then the platforms of NVIDIA and Intel.
    static OpenCLAdapter& Instance();

    /// Takes the first device of one of the types on a platform whose name holds one of the names, in any case. With
    /// `platformFirst`, the order of the names counts for more than that of the types. Finding none is logged only.
    OpenCLAdapter(const std::vector<DeviceType>& types, const std::vector<std::string>& platformNames,
                  bool platformFirst);

    bool IsInitialized() const { return initialized_; }
    const cl::Device& GetDevice() const { return device_; }
    const cl::Context& GetContext() const { return context_; }
    const cl::CommandQueue& GetQueue() const { return queue_; }

    /// Of the device: 120 for OpenCL 1.2.
    int GetOpenCLVersion() const { return openCLVersion_; }

    /// Compiles a kernel. With `useBuiltInHeaders`, the source can name the records of the solver's interface.
    std::shared_ptr<OpenCLKernel> CreateKernel(const std::string& source, const std::string& kernelName,
                                               bool useBuiltInHeaders) const;

    /// Another kernel of a program that this adapter has compiled.
    std::shared_ptr<OpenCLKernel> CreateKernel(const OpenCLKernel& sibling, const std::string& kernelName) const;

    static cl_device_type CLDeviceType(DeviceType type);
    static std::string GetOpenCLErrorCodeString(cl_int code);

    /// 120 for "OpenCL 1.2 ...", or -1.
    static int GetOpenCLVersionFromString(std::string_view text);

    // The device's memory in bytes, which kernels plan their buffers by.
    std::uint64_t maxMemAllocSize = 0;
    std::uint64_t globalMemSize = 0;
    std::uint64_t localMemSize = 0;

private:
    void Init(const std::vector<DeviceType>& types, const std::vector<std::string>& platformNames, bool platformFirst);

    bool initialized_ = false;
    cl::Device device_;
    cl::Context context_;
    cl::CommandQueue queue_;
    int openCLVersion_ = 0;
};

}  // namespace Quorvel::Ruvo
