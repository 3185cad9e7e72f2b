// An archive of either format: every sample read, then the hair in it imported.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "hair.abc", LoadAlembic);
    return 0;
}
