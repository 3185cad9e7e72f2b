#pragma once

#include "Alembic/InputFile.h"
#include "Alembic/Sample.h"

namespace Quorvel::Alembic {

/// Where a back end keeps the samples of one property.
class ISampleSource {
public:
    /// What the file says of a sample.
    struct Shape {
        uint64_t payloadSize = 0;  ///< Known to be backed by the file, so safe to allocate.
        Dimensions dimensions;     ///< Empty when the file declares none.
    };

    virtual ~ISampleSource() = default;

    virtual Shape GetShape(uint32_t slot) const = 0;

    /// Fills `payload`, which has the size that `GetShape` gave. `visit`, when set, sees all of it, piece by piece or
    /// whole once it is read.
    virtual void Read(uint32_t slot, std::span<std::byte> payload, const InputFile::PieceVisitor& visit = {}) const = 0;
};

}  // namespace Quorvel::Alembic
