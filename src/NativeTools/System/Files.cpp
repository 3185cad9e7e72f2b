#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/System/FileDescriptor.h"
#include "NativeTools/System/SharedLibraryFile.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel {
namespace {

/// Does not block, so that asking about a named pipe cannot hang.
FileDescriptor OpenForReading(std::wstring_view path, int flags = 0) {
    return FileDescriptor(open(FileNameToMultiByteChar(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags));
}

}  // namespace

bool FileExists(std::wstring_view path) {
    return OpenForReading(path).IsOpen();
}

std::int64_t FileSize(std::wstring_view path) {
    struct stat status;
    return fstat(OpenForReading(path).Get(), &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : 0;
}

bool FileRemove(std::wstring_view path) {
    return unlink(FileNameToMultiByteChar(path).c_str()) == 0;
}

bool DirectoryExists(std::wstring_view path) {
    return OpenForReading(path, O_DIRECTORY).IsOpen();
}

bool DirectoryCreate(std::wstring_view path) {
    return mkdir(FileNameToMultiByteChar(path).c_str(), ACCESSPERMS) == 0 || DirectoryExists(path);
}

bool DirectoryRemove(std::wstring_view path) {
    return rmdir(FileNameToMultiByteChar(path).c_str()) == 0;
}

void* LoadDynamicLibrary(std::wstring_view path, std::string* error) {
    const std::string file = FileNameToMultiByteChar(path);
    std::string reason = FindSharedLibraryDamage(file);
    if (reason.empty()) {
        if (void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) return library;
        const char* cause = dlerror();
        reason = cause ? cause : "";
    }
    if (error != nullptr) {
        *error = reason;
    } else {
        QV_LOG_WARNING("Could not load {}, error: {}", path, reason);
    }
    return nullptr;
}

void* GetDynamicLibraryFunction(void* library, const char* name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

void FreeDynamicLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

}  // namespace Quorvel
