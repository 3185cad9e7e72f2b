#pragma once

#include <cstddef>
#include <span>

#include "Alembic/Digest.h"
#include "Alembic/Sample.h"
#include "Alembic/TimeSampling.h"

namespace Quorvel::Alembic {

class OutputObject;

/// A back end that writes one file: the samples as they come, then the tree that refers to them.
class IArchiveWriter {
public:
    virtual ~IArchiveWriter() = default;

    /// Stores a sample's payload and returns the back end's own reference to it.
    virtual uint64_t Store(const PropertyHeader& property, const Digest& key, std::span<const std::byte> payload) = 0;

    /// Writes everything else and closes the file.
    virtual void Finish(const OutputObject& top, std::span<const ListedSampling> samplings) = 0;
};

}  // namespace Quorvel::Alembic
