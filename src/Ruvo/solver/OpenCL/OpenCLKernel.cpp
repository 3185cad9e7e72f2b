/*
 * Compiles a program, picks one kernel from it and keeps a buffer slot beside each argument. A run
 * takes four steps: fill the slots, bind them with SetArg, execute, read the results back. Slot
 * and binding are separate states: SetBuffer raises a flag when a buffer leaves its slot, SetArg
 * lowers it, and ExecuteNDRange refuses to run while one is up. Transfers and runs block, so host
 * memory may be reused once a call returns.
 */
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"

namespace Quorvel::Ruvo {
namespace {

constexpr int FirstVersionWithArgInfo = 120;

/// Device memory that is never asked for.
constexpr std::uint64_t Headroom = 1024;

/// A refused request is halved until it is smaller than this.
constexpr std::uint64_t MinPartialRequest = 1024;

[[noreturn]] void Fail(const std::string& reason) {
    QV_LOG_ERROR("OpenCL: {}", reason);
    throw std::runtime_error(reason);
}

}  // namespace

// The included file has to supply a string literal, since it is the whole initialiser.
const char* const RuvoHSource =
#include "Kernels/BasicTypes.cl.inc"
    ;

OpenCLKernel::OpenCLKernel(const OpenCLAdapter& adapter, const std::string& source, const std::string& kernelName,
                           bool useBuiltInHeaders)
    : adapter_(adapter),
      program_(adapter.GetContext(),
               useBuiltInHeaders ? cl::Program::Sources{RuvoHSource, source} : cl::Program::Sources{source}) {
    // Kernels can be created only from a built program, so this comes first.
    Build();
    InitKernel(kernelName);
}

// Shares the compiled program but creates a kernel object of its own, so arguments and buffers set
// on one do not show in the other.
OpenCLKernel::OpenCLKernel(const OpenCLKernel& sibling, const std::string& kernelName)
    : adapter_(sibling.adapter_), program_(sibling.program_), buildLog_(sibling.buildLog_) {
    InitKernel(kernelName);
}

void OpenCLKernel::Build() {
    const auto readLog = [&] { buildLog_ = program_.getBuildInfo<CL_PROGRAM_BUILD_LOG>(adapter_.GetDevice()); };
    try {
        // InitKernel can read argument names only if the program was built with
        // -cl-kernel-arg-info, an option that came with OpenCL 1.2.
        program_.build(adapter_.GetDevice(),
                       HasArgInfo() ? "-DRUVO_CL_KERNEL -cl-kernel-arg-info" : "-DRUVO_CL_KERNEL");
        readLog();
    } catch (const cl::Error& error) {
        readLog();
        Fail("OpenCL build error\n" + (error.what() + buildLog_));
    }
    QV_LOG_VERBOSE("OpenCL: Program build log: {}", buildLog_);
}

void OpenCLKernel::InitKernel(const std::string& kernelName) {
    std::vector<cl::Kernel> kernels;
    program_.createKernels(&kernels);
    if (!kernels.empty()) {
        // The search also records the name: it stops at the match, so kernelName_ is left holding
        // that kernel's name. An empty request takes the first kernel.
        const auto found = std::ranges::find_if(kernels, [&](const cl::Kernel& kernel) {
            kernelName_ = kernel.getInfo<CL_KERNEL_FUNCTION_NAME>();
            return kernelName.empty() || kernelName_ == kernelName;
        });
        if (found == kernels.end()) Fail("Kernel not found in source code");
        kernel_ = *found;
    }

    // For a program without kernels, this is what fails.
    arguments_.resize(kernel_.getInfo<CL_KERNEL_NUM_ARGS>());
    if (!HasArgInfo()) return;
    for (unsigned index = 0; index < GetArgCount(); ++index) {
        arguments_[index].typeName = kernel_.getArgInfo<CL_KERNEL_ARG_TYPE_NAME>(index);
        arguments_[index].name = kernel_.getArgInfo<CL_KERNEL_ARG_NAME>(index);
        arguments_[index].addressQualifier = kernel_.getArgInfo<CL_KERNEL_ARG_ADDRESS_QUALIFIER>(index);
    }
}

bool OpenCLKernel::HasArgInfo() const {
    return adapter_.GetOpenCLVersion() >= FirstVersionWithArgInfo;
}

void OpenCLKernel::CheckArgIndex(unsigned index) const {
    if (index < GetArgCount()) return;
    QV_LOG_ERROR("OpenCL: Kernel argument index larger than number of arguments");
    throw std::runtime_error("OpenCL kernel argument index larger than number of arguments");
}

const OpenCLKernel::Argument& OpenCLKernel::GetArgument(unsigned index) const {
    CheckArgIndex(index);
    return arguments_[index];
}

void OpenCLKernel::SetArg(unsigned index, std::size_t size, const void* value) {
    CheckArgIndex(index);
    kernel_.setArg(index, size, value);
    // Reached only if the runtime took the value, so a failed call leaves the flag up.
    arguments_[index].isDangling = false;
}

void OpenCLKernel::SetArg(unsigned index) {
    const Buffer buffer = GetBuffer(index);
    // The runtime wants the address of the handle, not the handle itself. It copies the handle, so
    // a temporary will do.
    SetValue<cl_mem>(index, buffer ? buffer->get() : nullptr);
}

void OpenCLKernel::SetLocalArg(unsigned index, std::size_t size) {
    // Without argument information the qualifier stays 0 and proves nothing, so the check is
    // skipped there.
    if (GetArgument(index).addressQualifier != CL_KERNEL_ARG_ADDRESS_LOCAL && HasArgInfo()) {
        Fail("SetLocalArg used for non-local kernel argument");
    }
    SetArg(index, size, nullptr);
}

void OpenCLKernel::CreateBuffer(unsigned index, std::size_t size, const void* data, bool readOnly) {
    // A large enough buffer is overwritten in place. It keeps its size, its access flags and its
    // binding, and other kernels that share it see the new data. Otherwise a new one enters the
    // slot and the argument must be bound again, as SetArray does.
    if (const Buffer buffer = GetBuffer(index); buffer && GetBufferSize(index) >= size) {
        adapter_.GetQueue().enqueueWriteBuffer(*buffer, CL_TRUE, 0, size, data);
        return;
    }
    const cl_mem_flags flags = (readOnly ? CL_MEM_READ_ONLY : CL_MEM_READ_WRITE) | CL_MEM_COPY_HOST_PTR;
    SetBuffer(index, std::make_shared<cl::Buffer>(adapter_.GetContext(), flags, size, const_cast<void*>(data)));
}

void OpenCLKernel::CreateBuffer(unsigned index, std::uint64_t size) {
    CheckArgIndex(index);
    SetBuffer(index, std::make_shared<cl::Buffer>(adapter_.GetContext(), CL_MEM_READ_WRITE, size));
}

std::uint64_t OpenCLKernel::CreatePartialBufferRequest(unsigned index, std::uint64_t wantedSize) {
    CheckArgIndex(index);
    const std::uint64_t available = GetAvailableBufferMemory();
    if (available == 0) Fail("Not enough memory on OpenCL device");
    // With 600,000 bytes available and 1,000,000 wanted, this tries 600,000, then 300,000, and so
    // on. The size granted need not be a whole number of records. A wanted size of 0 skips the
    // loop and leaves the slot as it was.
    for (std::uint64_t request = std::min(available, wantedSize); request > 0; request /= 2) {
        try {
            CreateBuffer(index, request);
            return request;
        } catch (const cl::Error&) {
            if (request < MinPartialRequest) Fail("Cannot allocate OpenCL device buffer");
        }
    }
    return 0;
}

std::uint64_t OpenCLKernel::GetAvailableBufferMemory() const {
    const std::uint64_t used = GetTotalBufferSize() + Headroom;
    // The comparison keeps the unsigned difference from wrapping. A buffer that sits in two slots
    // of this kernel counts twice.
    return adapter_.globalMemSize > used ? std::min(adapter_.globalMemSize - used, adapter_.maxMemAllocSize) : 0;
}

void OpenCLKernel::RetrieveBuffer(unsigned index, std::size_t size, void* data) const {
    // Returns without a word and leaves `data` unchanged, so callers must not take the call as
    // proof that something was read.
    if (GetBufferSize(index) < size || size == 0) return;
    adapter_.GetQueue().enqueueReadBuffer(*GetBuffer(index), CL_TRUE, 0, size, data);
}

void OpenCLKernel::SetBuffer(unsigned index, Buffer buffer) {
    CheckArgIndex(index);
    Argument& argument = arguments_[index];
    // An OpenCL kernel does not keep its memory objects alive, so the old handle may be freed
    // while still bound. Putting the same buffer back, or filling an empty slot, raises no flag.
    if (argument.buffer && argument.buffer != buffer) argument.isDangling = true;
    argument.buffer = std::move(buffer);
}

void OpenCLKernel::ReleaseBuffers() {
    for (unsigned index = 0; index < GetArgCount(); ++index) ReleaseBuffer(index);
}

std::uint64_t OpenCLKernel::GetBufferSize(unsigned index) const {
    const Buffer buffer = GetBuffer(index);
    return buffer ? buffer->getInfo<CL_MEM_SIZE>() : 0;
}

std::vector<std::uint64_t> OpenCLKernel::GetBufferSize() const {
    std::vector<std::uint64_t> sizes;
    for (unsigned index = 0; index < GetArgCount(); ++index) sizes.push_back(GetBufferSize(index));
    return sizes;
}

std::uint64_t OpenCLKernel::GetTotalBufferSize() const {
    const std::vector<std::uint64_t> sizes = GetBufferSize();
    return std::reduce(sizes.begin(), sizes.end());
}

std::size_t OpenCLKernel::FitLocalSize(std::size_t globalSize, std::size_t localSize) const {
    const std::size_t maximum = GetMaxWorkGroupSize(), multiple = GetPreferredWorkGroupSizeMultiple();
    if (multiple == 0) return 0;
    // Rounds down to a multiple: a limit of 100 with a multiple of 32 turns 128 into 96. A limit
    // below the multiple gives 0, which leaves the choice to the runtime.
    if (localSize > maximum) localSize = maximum - maximum % multiple;
    if (localSize == 0) return 0;
    if (globalSize % localSize != 0) {
        QV_LOG_WARNING("OpenCL: Global size is not multiple of local size; this will not work in OpenCL < 2.0");
    }
    if (localSize % multiple != 0)
        QV_LOG_WARNING("OpenCL: Local size {} is not optimal; use a multiple of {}", localSize, multiple);
    return localSize;
}

void OpenCLKernel::Execute(std::size_t globalSize, std::size_t localSize, std::size_t globalOffset) {
    if (localSize != 0) localSize = FitLocalSize(globalSize, localSize);
    // Tested again because FitLocalSize may itself have returned 0.
    ExecuteNDRange(globalOffset, globalSize, localSize != 0 ? cl::NDRange(localSize) : cl::NullRange);
}

void OpenCLKernel::ExecuteNDRange(const cl::NDRange& offset, const cl::NDRange& global, const cl::NDRange& local) {
    // The runtime would not notice, and run on freed memory.
    if (std::ranges::any_of(arguments_, &Argument::isDangling))
        throw cl::Error(CL_INVALID_KERNEL_ARGS, "clEnqueueNDRangeKernel");
    adapter_.GetQueue().enqueueNDRangeKernel(kernel_, offset, global, local);
    // Waits for all work in the queue, so buffers may be read, swapped or released straight after.
    adapter_.GetQueue().finish();
}

std::size_t OpenCLKernel::GetMaxWorkGroupSize() const {
    // The limit for this kernel on this device, which can be lower than the device's general one.
    return kernel_.getWorkGroupInfo<CL_KERNEL_WORK_GROUP_SIZE>(adapter_.GetDevice());
}

std::size_t OpenCLKernel::GetPreferredWorkGroupSizeMultiple() const {
    return kernel_.getWorkGroupInfo<CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE>(adapter_.GetDevice());
}

void OpenCLKernel::CheckCLError(cl_int code) {
    if (code == CL_SUCCESS) return;
    const std::string name = OpenCLAdapter::GetOpenCLErrorCodeString(code);
    QV_LOG_ERROR("OpenCL: Error code {}: {}", code, name);
    throw std::runtime_error("OpenCL error " + name);
}

}  // namespace Quorvel::Ruvo
