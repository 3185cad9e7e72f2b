#include "Ruvo/Library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "NativeTools/Log.h"
#include "NativeTools/System/SharedLibraryFile.h"

namespace Quorvel::Ruvo {
namespace {

constexpr int FirstSupportedVersion = 10000;
constexpr int LastSupportedVersion = 19999;

void Quorvel_FreeDynamicLibrary(void* handle) {
    if (handle) dlclose(handle);
}

}  // namespace

Library RuvoLibrary;

template <class Function>
void Library::LoadFunction(const char* name, Function*& function, std::string& error) {
    function = handle_ ? reinterpret_cast<Function*>(dlsym(handle_.get(), name)) : nullptr;
    if (function) return;
    error = std::string("Function not found: ") + name;
    QV_LOG_WARNING("{}", error);
    Version = nullptr;
}

std::pair<Library, std::string> Library::CreateExplicit(const char* directory) {
    Library library;
    std::string error;
    library.path_ = std::string(directory ? directory : "") + FileName;

    // A damaged file would be mapped as its headers say, and touching past its end would kill the process.
    if (std::string damage = FindSharedLibraryDamage(library.path_); !damage.empty()) return {library, damage};
    // The code stays mapped after the last close, because script objects call their deleters as late as at exit.
    library.handle_.reset(dlopen(library.path_.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE),
                          Quorvel_FreeDynamicLibrary);
    if (!library.handle_) {
        const char* reason = dlerror();
        return {library, reason ? reason : ""};
    }

#define RUVO_LOAD_ENTRY(name) \
    if (error.empty()) library.LoadFunction("Ruvo_" #name, library.name, error);
    RUVO_FOR_EACH_FUNCTION(RUVO_LOAD_ENTRY)
#undef RUVO_LOAD_ENTRY
    return {library, error};
}

void Library::CheckVersion() const {
    if (!IsLoaded()) throw std::runtime_error("Library not loaded");
    const int version = Version();
    if (version < FirstSupportedVersion || version > LastSupportedVersion) {
        throw std::runtime_error("Unsupported version");
    }
}

}  // namespace Quorvel::Ruvo
