// A guides delta as a node stores it in a scene, read by its data type, then applied.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "delta.hyper", LoadStoredDelta);
    return 0;
}
