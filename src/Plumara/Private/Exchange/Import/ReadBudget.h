#pragma once

#include <cstdint>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Plumara {

/// Keeps the memory and the time that a file costs in proportion to its size. A few bytes can claim billions of
/// samples, or use one large block as every one of them.
class ReadBudget {
public:
    /// What a sample time costs, with its entries in the maps of samples.
    static constexpr uint64_t BytesPerTime = 512;

    explicit ReadBudget(uint64_t sourceSize) : bytesLeft_(BaseAllowance + AllowedExpansion * sourceSize) {}

    /// Throws `Alembic::ArchiveError` when there is no room for so many items.
    void Spend(uint64_t count, uint64_t bytesEach) {
        Alembic::Check(count <= bytesLeft_ / bytesEach, "The file describes far more data than it holds");
        bytesLeft_ -= count * bytesEach;
    }

private:
    static constexpr uint64_t BaseAllowance = 256 << 20;
    static constexpr uint64_t AllowedExpansion = 256;

    uint64_t bytesLeft_;
};

}  // namespace Quorvel::Plumara
