#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "NativeTools/PendingFile.h"

namespace Quorvel {
namespace {

// A destination that cannot be a file says why in words, and nothing is left in the folder.
TEST(PendingFile, ADestinationThatCannotBeAFileSaysWhy) {
    std::string folder = (std::filesystem::temp_directory_path() / "pending-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::pair<std::string, const char*> cases[] = {
        {folder + "/" + std::string(256, 'a'), "The name of the file is too long"},
        {folder, "The file cannot be replaced"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(reason);
        try {
            PendingFile file(path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), reason);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Quorvel
