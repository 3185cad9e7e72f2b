/*
 * Finds one OpenCL device, opens its context and queue, and hands out kernels compiled for it. The
 * constructor runs the search: platforms are ranked by the wanted names, then paired with the
 * wanted device types until a pair yields devices, and the first of these is kept. When none is
 * found or OpenCL reports an error, the object stays alive but uninitialized, and both
 * CreateKernel overloads then throw. Kernels hold a reference to the adapter, so it must outlive
 * their use.
 */
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"

#include <boost/algorithm/string/predicate.hpp>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"

namespace Quorvel::Ruvo {
namespace {

using DeviceType = OpenCLAdapter::DeviceType;

constexpr int MinPlatformVersion = 110;

// The runtime may call this from a thread of its own at any time, so it touches no state of the
// adapter.
void CL_CALLBACK ContextCallback(const char* error, const void*, std::size_t, void*) {
    if (error) QV_LOG_ERROR("OpenCL error: {}", error);
}

std::vector<cl::Platform> GetPlatforms() {
    // The loader calls it an error when there are none.
    cl_uint count = 0;
    const cl_int result = clGetPlatformIDs(0, nullptr, &count);
    std::vector<cl::Platform> platforms;
    // A missing platform gives an empty list, which Init logs. After another error the query is
    // made again through the C++ wrapper, whose exception carries the failure to the constructor's
    // handler.
    if (result != CL_PLATFORM_NOT_FOUND_KHR && (result != CL_SUCCESS || count > 0)) cl::Platform::get(&platforms);
    return platforms;
}

// The order of the names decides, and the loader's order breaks ties. A platform that matches
// several names appears once for each; the repeats cost another query but change no choice, since
// the first place wins.
std::vector<cl::Platform> RankPlatforms(const std::vector<cl::Platform>& platforms,
                                        const std::vector<std::string>& names) {
    std::vector<cl::Platform> ranked;
    for (const std::string& name : names) {
        for (const cl::Platform& platform : platforms) {
            if (boost::icontains(platform.getInfo<CL_PLATFORM_NAME>(), name, std::locale::classic()))
                ranked.push_back(platform);
        }
    }
    return ranked;
}

std::vector<cl::Device> GetDevices(const cl::Platform& platform, DeviceType type) {
    // An unreadable version gives -1 and so is turned away here like one below 1.1.
    if (OpenCLAdapter::GetOpenCLVersionFromString(platform.getInfo<CL_PLATFORM_VERSION>()) < MinPlatformVersion)
        return {};
    try {
        std::vector<cl::Device> devices;
        platform.getDevices(OpenCLAdapter::CLDeviceType(type), &devices);
        return devices;
    } catch (const cl::Error&) {
        // An error on one platform counts as no devices, so the search can go on to the next pair.
        return {};
    }
}

std::vector<cl::Device> FindDevices(const std::vector<DeviceType>& types, const std::vector<cl::Platform>& platforms,
                                    bool platformFirst) {
    // One counter walks both nested loops; the flag picks which is the outer one. With 2 types and
    // 3 platforms, k = 3 means type 1 on platform 0 when types lead, and type 1 on platform 1 when
    // platforms lead. If either list is empty the loop never runs, so nothing is divided by zero.
    for (std::size_t k = 0; k < types.size() * platforms.size(); ++k) {
        const std::size_t type = platformFirst ? k % types.size() : k / platforms.size();
        const std::size_t platform = platformFirst ? k / types.size() : k % platforms.size();
        if (auto devices = GetDevices(platforms[platform], types[type]); !devices.empty()) return devices;
    }
    return {};
}

void RequireDevice(bool isAvailable) {
    if (isAvailable) return;
    QV_LOG_ERROR("OpenCL: Cannot create kernel, OpenCL not initialized");
    throw std::runtime_error("Cannot create kernel: OpenCL not initialized");
}

}  // namespace

OpenCLAdapter& OpenCLAdapter::Instance() {
    // Built by the first call, once even if several threads arrive together. Later calls get the
    // same adapter, whether or not it found a device.
    static OpenCLAdapter adapter({DeviceType::Gpu, DeviceType::Cpu}, {"nvidia", "intel", ""}, false);
    return adapter;
}

OpenCLAdapter::OpenCLAdapter(const std::vector<DeviceType>& types, const std::vector<std::string>& platformNames,
                             bool platformFirst) {
    try {
        Init(types, platformNames, platformFirst);
    } catch (const cl::Error& error) {
        // Only errors of OpenCL end here, so a machine without a working driver can still create
        // the adapter. Callers learn of it from IsInitialized.
        QV_LOG_INFO("OpenCL: Error during initialization {}", error.what());
    }
}

void OpenCLAdapter::Init(const std::vector<DeviceType>& types, const std::vector<std::string>& platformNames,
                         bool platformFirst) {
    const std::vector<cl::Platform> platforms = GetPlatforms();
    if (platforms.empty()) {
        QV_LOG_INFO("OpenCL: No platforms discovered");
        return;
    }
    const std::vector<cl::Device> devices = FindDevices(types, RankPlatforms(platforms, platformNames), platformFirst);
    if (devices.empty()) {
        QV_LOG_INFO("OpenCL: No devices discovered");
        return;
    }
    device_ = devices.front();
    const std::string version = device_.getInfo<CL_DEVICE_VERSION>();
    QV_LOG_INFO("OpenCL: {} devices discovered", devices.size());
    QV_LOG_INFO("OpenCL: using device {} version {}", device_.getInfo<CL_DEVICE_NAME>(), version);

    context_ = cl::Context(device_, nullptr, ContextCallback);
    queue_ = cl::CommandQueue(context_, device_);
    maxMemAllocSize = device_.getInfo<CL_DEVICE_MAX_MEM_ALLOC_SIZE>();
    globalMemSize = device_.getInfo<CL_DEVICE_GLOBAL_MEM_SIZE>();
    localMemSize = device_.getInfo<CL_DEVICE_LOCAL_MEM_SIZE>();
    // If the text cannot be read this is -1, and kernels then treat the device as one without
    // argument information.
    openCLVersion_ = GetOpenCLVersionFromString(version);
    // Set last, so that an exception from a step above leaves the adapter marked as unusable, even
    // if the device or context is already stored.
    initialized_ = true;
}

std::shared_ptr<OpenCLKernel> OpenCLAdapter::CreateKernel(const std::string& source, const std::string& kernelName,
                                                          bool useBuiltInHeaders) const {
    RequireDevice(initialized_);
    // The kernel's constructor is private and open to this class as a friend, which
    // std::make_shared is not.
    return std::shared_ptr<OpenCLKernel>(new OpenCLKernel(*this, source, kernelName, useBuiltInHeaders));
}

std::shared_ptr<OpenCLKernel> OpenCLAdapter::CreateKernel(const OpenCLKernel& sibling,
                                                          const std::string& kernelName) const {
    // A sibling from another adapter is refused, because its program belongs to that adapter's
    // context and the new kernel would use that adapter's queue.
    RequireDevice(initialized_ && &sibling.adapter_ == this);
    return std::shared_ptr<OpenCLKernel>(new OpenCLKernel(sibling, kernelName));
}

cl_device_type OpenCLAdapter::CLDeviceType(DeviceType type) {
    if (type == DeviceType::Cpu) return CL_DEVICE_TYPE_CPU;
    return type == DeviceType::Gpu ? CL_DEVICE_TYPE_GPU : CL_DEVICE_TYPE_DEFAULT;
}

int OpenCLAdapter::GetOpenCLVersionFromString(std::string_view text) {
    // Places of the two digits in "OpenCL 1.2 ...": '1' at 7 and '2' at 9 give 100 + 20 = 120.
    // Text that is too short, or a major version of two digits, which puts the dot at 9, gives -1.
    constexpr std::size_t Major = 7, Minor = 9;
    const auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    return isDigit(Major) && isDigit(Minor) ? (text[Major] - '0') * 100 + (text[Minor] - '0') * 10 : -1;
}

std::string OpenCLAdapter::GetOpenCLErrorCodeString(cl_int code) {
// Pairs a code with its own spelling. The # operator takes the argument before it is expanded, so
// the text is the constant's name and not its number.
#define RUVO_NAME(error) \
    { error, #error }
    static constexpr std::pair<cl_int, const char*> Names[] = {
        RUVO_NAME(CL_SUCCESS),
        RUVO_NAME(CL_DEVICE_NOT_FOUND),
        RUVO_NAME(CL_DEVICE_NOT_AVAILABLE),
        RUVO_NAME(CL_COMPILER_NOT_AVAILABLE),
        RUVO_NAME(CL_MEM_OBJECT_ALLOCATION_FAILURE),
        RUVO_NAME(CL_OUT_OF_RESOURCES),
        RUVO_NAME(CL_OUT_OF_HOST_MEMORY),
        RUVO_NAME(CL_PROFILING_INFO_NOT_AVAILABLE),
        RUVO_NAME(CL_MEM_COPY_OVERLAP),
        RUVO_NAME(CL_IMAGE_FORMAT_MISMATCH),
        RUVO_NAME(CL_IMAGE_FORMAT_NOT_SUPPORTED),
        RUVO_NAME(CL_BUILD_PROGRAM_FAILURE),
        RUVO_NAME(CL_MAP_FAILURE),
        RUVO_NAME(CL_MISALIGNED_SUB_BUFFER_OFFSET),
        RUVO_NAME(CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST),
        RUVO_NAME(CL_COMPILE_PROGRAM_FAILURE),
        RUVO_NAME(CL_LINKER_NOT_AVAILABLE),
        RUVO_NAME(CL_LINK_PROGRAM_FAILURE),
        RUVO_NAME(CL_DEVICE_PARTITION_FAILED),
        RUVO_NAME(CL_KERNEL_ARG_INFO_NOT_AVAILABLE),
        RUVO_NAME(CL_INVALID_VALUE),
        RUVO_NAME(CL_INVALID_DEVICE_TYPE),
        RUVO_NAME(CL_INVALID_PLATFORM),
        RUVO_NAME(CL_INVALID_DEVICE),
        RUVO_NAME(CL_INVALID_CONTEXT),
        RUVO_NAME(CL_INVALID_QUEUE_PROPERTIES),
        RUVO_NAME(CL_INVALID_COMMAND_QUEUE),
        RUVO_NAME(CL_INVALID_HOST_PTR),
        RUVO_NAME(CL_INVALID_MEM_OBJECT),
        RUVO_NAME(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR),
        RUVO_NAME(CL_INVALID_IMAGE_SIZE),
        RUVO_NAME(CL_INVALID_SAMPLER),
        RUVO_NAME(CL_INVALID_BINARY),
        RUVO_NAME(CL_INVALID_BUILD_OPTIONS),
        RUVO_NAME(CL_INVALID_PROGRAM),
        RUVO_NAME(CL_INVALID_PROGRAM_EXECUTABLE),
        RUVO_NAME(CL_INVALID_KERNEL_NAME),
        RUVO_NAME(CL_INVALID_KERNEL_DEFINITION),
        RUVO_NAME(CL_INVALID_KERNEL),
        RUVO_NAME(CL_INVALID_ARG_INDEX),
        RUVO_NAME(CL_INVALID_ARG_VALUE),
        RUVO_NAME(CL_INVALID_ARG_SIZE),
        RUVO_NAME(CL_INVALID_KERNEL_ARGS),
        RUVO_NAME(CL_INVALID_WORK_DIMENSION),
        RUVO_NAME(CL_INVALID_WORK_GROUP_SIZE),
        RUVO_NAME(CL_INVALID_WORK_ITEM_SIZE),
        RUVO_NAME(CL_INVALID_GLOBAL_OFFSET),
        RUVO_NAME(CL_INVALID_EVENT_WAIT_LIST),
        RUVO_NAME(CL_INVALID_EVENT),
        RUVO_NAME(CL_INVALID_OPERATION),
        RUVO_NAME(CL_INVALID_GL_OBJECT),
        RUVO_NAME(CL_INVALID_BUFFER_SIZE),
        RUVO_NAME(CL_INVALID_MIP_LEVEL),
        RUVO_NAME(CL_INVALID_GLOBAL_WORK_SIZE),
        RUVO_NAME(CL_INVALID_PROPERTY),
        RUVO_NAME(CL_INVALID_IMAGE_DESCRIPTOR),
        RUVO_NAME(CL_INVALID_COMPILER_OPTIONS),
        RUVO_NAME(CL_INVALID_LINKER_OPTIONS),
        RUVO_NAME(CL_INVALID_DEVICE_PARTITION_COUNT),
    };
#undef RUVO_NAME
    // Codes outside the table, such as the extension's CL_PLATFORM_NOT_FOUND_KHR, get the fallback
    // text.
    for (const auto& [error, name] : Names)
        if (error == code) return name;
    return "Unknown error code";
}

}  // namespace Quorvel::Ruvo
