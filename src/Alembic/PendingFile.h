#pragma once

#include <string>

namespace Quorvel::Alembic {

/// A scratch file beside a destination, which replaces the destination in one step or else disappears.
class PendingFile {
public:
    /// Throws when the destination could not be written.
    explicit PendingFile(const std::string& destination);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    /// The file to write.
    const std::string& GetPath() const { return path_; }

    /// Puts the file in the destination's place; throws when that fails.
    void Commit();

private:
    std::string destination_;
    std::string path_;  ///< Empty once committed.
};

}  // namespace Quorvel::Alembic
