#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "NativeTools/System/SharedLibraryFile.h"

namespace Quorvel {
namespace {

using testing::HasSubstr;

std::string ReadBytes(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A library cut short anywhere is refused in words before the loader maps it; a sound one and a missing one are the
// loader's to take or to report.
TEST(SharedLibraryFile, ACutOrForeignFileIsRefusedWithTheReason) {
    std::string folder = (std::filesystem::temp_directory_path() / "library-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string sound = ReadBytes(self);
    ASSERT_GT(sound.size(), 4096u);
    const std::string path = folder + "/lib.so";

    WriteBytes(path, sound);
    EXPECT_EQ(FindSharedLibraryDamage(path), "");
    EXPECT_EQ(FindSharedLibraryDamage(folder + "/missing.so"), "");

    const std::pair<std::string, const char*> cases[] = {
        {"", "it is too short"},
        {"#!/bin/sh\n" + std::string(100, ' '), "it is not a shared library"},
        {sound.substr(0, 40), "it is too short"},
        {sound.substr(0, 100), "it is cut short"},
        {sound.substr(0, sound.size() / 2), "it is cut short"},
        {sound.substr(0, sound.size() - 1), "it is cut short"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(bytes.size());
        WriteBytes(path, bytes);
        EXPECT_THAT(FindSharedLibraryDamage(path), HasSubstr(reason));
        EXPECT_THAT(FindSharedLibraryDamage(path), HasSubstr(path));
    }

    // Nor does a pipe in its place hang the check.
    const std::string pipe = folder + "/pipe.so";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THAT(FindSharedLibraryDamage(pipe), HasSubstr("not a regular file"));
    EXPECT_THAT(FindSharedLibraryDamage(folder), HasSubstr("not a regular file"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Quorvel
