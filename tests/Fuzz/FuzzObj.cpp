// A mesh in the OBJ format, opened by the host.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "mesh.obj", LoadObj);
    return 0;
}
