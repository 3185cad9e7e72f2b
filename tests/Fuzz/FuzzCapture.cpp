// A solver capture, restored into a solver that is then stepped once.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "capture.h5", LoadCapture);
    return 0;
}
