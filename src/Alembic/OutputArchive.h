#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Alembic/Backend.h"
#include "Alembic/OutputObject.h"
#include "NativeTools/PendingFile.h"

namespace Quorvel::Alembic {

/// An archive being written. Nothing happens at its path until `Commit`, so a file there is complete or absent.
/// Every failure throws `ArchiveError`.
///
///     OutputArchive archive(path, Backend::Ogawa, MakeArchiveMetadata("My exporter", ""));
///     archive.GetTop().AddChild("thing").GetProperties().AddArray("ids", DataTypeOf<int>).WriteArray(ids);
///     archive.Commit();
class OutputArchive {
public:
    OutputArchive(const std::string& path, Backend backend, Metadata metadata);

    OutputObject& GetTop() { return top_; }

    /// The index by which properties name a sampling; equal samplings share one.
    uint32_t AddTimeSampling(const TimeSampling& sampling);

    /// Completes the file and moves it to its path. Nothing may be written afterwards.
    void Commit();

private:
    PendingFile file_;
    std::unique_ptr<IArchiveWriter> writer_;
    OutputObject top_;
    std::vector<ListedSampling> samplings_;
};

}  // namespace Quorvel::Alembic
