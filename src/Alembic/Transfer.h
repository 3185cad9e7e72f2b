#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Alembic {

/// Longer transfers are shared among threads: one thread alone fills fresh pages far slower than memory allows.
inline constexpr size_t TransferPieceSize = 2 << 20;

/// Calls `function(offset, piece)` in parallel for the pieces of bytes that belong at an offset of a file.
template <class Byte, class Function>
void ForEachPiece(uint64_t offset, std::span<Byte> bytes, Function function) {
    ParallelForEach(0, static_cast<int>((bytes.size() + TransferPieceSize - 1) / TransferPieceSize), [&](int piece) {
        const size_t start = piece * TransferPieceSize;
        function(offset + start, bytes.subspan(start, std::min(TransferPieceSize, bytes.size() - start)));
    });
}

/// Repeats `pread` or `pwrite` until all bytes have passed; false when they cannot.
template <class SystemCall, class Byte>
bool TransferAll(SystemCall call, int descriptor, uint64_t offset, std::span<Byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = call(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        offset += count;
        bytes = bytes.subspan(count);
    }
    return true;
}

}  // namespace Quorvel::Alembic
