// A scene file, opened by the host, with what the plug-in's data types read used.
//
// A scene file carries a checksum and the length of its contents, which refuse nearly every changed input at once. So
// the mutator seals most of what it makes afresh, as the mutation test does, and the damage reaches the nodes' readers.
// An input is replayed as it is: a file from outside keeps its own seal.

#include "Kit/FuzzSession.h"
#include "Platform/Host/Documents/NativeFormat.h"
#include "Support/Loaders/Loaders.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

/// One input in this many keeps a seal that may not fit, for the check of the seal itself.
constexpr unsigned UnsealedShare = 16;

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % UnsealedShare != 0) Host::NativeFormat::Seal({data, size});
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "scene.c4d", LoadScene);
    return 0;
}
