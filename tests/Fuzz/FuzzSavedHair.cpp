// Saved hair, as the plug-in's hair reads it from a chunk stream.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "hair.chunks", LoadSavedHair);
    return 0;
}
