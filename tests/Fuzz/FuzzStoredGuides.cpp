// Guides as a node stores them in a scene, read by their data type.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "guides.hyper", LoadStoredGuides);
    return 0;
}
