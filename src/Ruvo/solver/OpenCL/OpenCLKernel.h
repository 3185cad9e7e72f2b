#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NativeTools/Noncopyable.h"
#include "Ruvo/solver/OpenCL/Bindings.h"

namespace Quorvel::Ruvo {

class OpenCLAdapter;

/// The text that declares the records of the solver's interface to kernels.
extern const char* const RuvoHSource;

/// A compiled kernel with one buffer slot for each argument; `OpenCLAdapter` makes it. Every operation waits until it
/// is complete. Sizes are in bytes. An index that names no argument logs and throws `std::runtime_error`.
class OpenCLKernel : Noncopyable {
public:
    using Buffer = std::shared_ptr<cl::Buffer>;

    const std::string& GetName() const { return kernelName_; }
    const std::string& GetBuildLog() const { return buildLog_; }
    unsigned GetArgCount() const { return static_cast<unsigned>(arguments_.size()); }

    /// Before OpenCL 1.2, devices do not tell the names and types of arguments.
    bool HasArgInfo() const;
    const std::string& GetArgName(unsigned index) const { return GetArgument(index).name; }
    const std::string& GetArgTypeName(unsigned index) const { return GetArgument(index).typeName; }

    /// Sets an argument by value.
    void SetArg(unsigned index, std::size_t size, const void* value);

    /// Binds the buffer in an argument's slot, or null.
    void SetArg(unsigned index);

    void SetLocalArg(unsigned index, std::size_t size);

    /// Copies data to the slot's buffer, or to a new one if that is too small.
    void CreateBuffer(unsigned index, std::size_t size, const void* data, bool readOnly);

    /// Puts a new, uninitialised buffer into the slot.
    void CreateBuffer(unsigned index, std::uint64_t size);

    /// Likewise, with as much of the wanted size as the device will give. Gives that size.
    std::uint64_t CreatePartialBufferRequest(unsigned index, std::uint64_t wantedSize);

    /// The most that one more buffer may take, beside those of this kernel.
    std::uint64_t GetAvailableBufferMemory() const;

    /// Reads the start of a buffer; nothing when it is missing or shorter.
    void RetrieveBuffer(unsigned index, std::size_t size, void* data) const;

    /// A buffer may sit in the slots of several kernels. Once its slot has changed, an argument must be set again.
    Buffer GetBuffer(unsigned index) const { return GetArgument(index).buffer; }
    void SetBuffer(unsigned index, Buffer buffer);
    void ReleaseBuffer(unsigned index) { SetBuffer(index, nullptr); }
    void ReleaseBuffers();

    std::uint64_t GetBufferSize(unsigned index) const;
    std::vector<std::uint64_t> GetBufferSize() const;
    std::uint64_t GetTotalBufferSize() const;

    // The above for typed values. Each also binds its argument.

    template <class T>
    void SetValue(unsigned index, const T& value) {
        SetArg(index, sizeof value, &value);
    }

    template <class T>
    void SetArray(unsigned index, const std::vector<T>& values, bool readOnly) {
        CreateBuffer(index, values.size() * sizeof(T), values.data(), readOnly);
        SetArg(index);
    }

    template <class T>
    void AllocateArray(unsigned index, std::uint64_t count) {
        CreateBuffer(index, count * sizeof(T));
        SetArg(index);
    }

    void ShareBuffer(unsigned index, const OpenCLKernel& owner, unsigned ownerIndex) {
        SetBuffer(index, owner.GetBuffer(ownerIndex));
        SetArg(index);
    }

    /// Reads as many values as `values` holds.
    template <class T>
    void RetrieveArray(unsigned index, std::vector<T>& values) const {
        RetrieveBuffer(index, values.size() * sizeof(T), values.data());
    }

    /// Runs over one dimension. With a local size of 0, the runtime chooses one.
    void Execute(std::size_t globalSize, std::size_t localSize, std::size_t globalOffset);
    void ExecuteNDRange(const cl::NDRange& offset, const cl::NDRange& global, const cl::NDRange& local);

    std::size_t GetMaxWorkGroupSize() const;
    std::size_t GetPreferredWorkGroupSizeMultiple() const;

    /// Logs and throws `std::runtime_error` for any code but success.
    static void CheckCLError(cl_int code);

private:
    friend class OpenCLAdapter;

    struct Argument {
        std::string name;
        std::string typeName;
        cl_kernel_arg_address_qualifier addressQualifier = 0;
        Buffer buffer;
        bool isDangling = false;  ///< The runtime may still point at a buffer that has left the slot.
    };

    OpenCLKernel(const OpenCLAdapter& adapter, const std::string& source, const std::string& kernelName,
                 bool useBuiltInHeaders);
    OpenCLKernel(const OpenCLKernel& sibling, const std::string& kernelName);

    void Build();
    void InitKernel(const std::string& kernelName);
    void CheckArgIndex(unsigned index) const;
    const Argument& GetArgument(unsigned index) const;
    std::size_t FitLocalSize(std::size_t globalSize, std::size_t localSize) const;

    const OpenCLAdapter& adapter_;
    cl::Program program_;
    cl::Kernel kernel_;
    std::vector<Argument> arguments_;
    std::string kernelName_;
    std::string buildLog_;
};

}  // namespace Quorvel::Ruvo
