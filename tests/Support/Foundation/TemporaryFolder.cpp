/*
 * Makes a uniquely named folder under the system's temporary directory and removes it with the
 * object, beside helpers that read and write whole files as raw bytes.
 */
#include "Support/Foundation/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvel::Testing {

TemporaryFolder::TemporaryFolder() : path_(std::filesystem::temp_directory_path() / "plumara-test-XXXXXX") {
    // mkdtemp overwrites the six X characters of path_ in place, so path_ then names the real
    // folder.
    if (!mkdtemp(path_.data())) throw std::runtime_error("Cannot create " + path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TemporaryFolder::WideFile(const std::string& name) const {
    const std::u32string text = std::filesystem::path(File(name)).u32string();
    return {text.begin(), text.end()};
}

std::string ReadFile(const std::string& path) {
    std::ostringstream bytes;
    // A file that did not open yields no characters, so the result is empty.
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace Quorvel::Testing
