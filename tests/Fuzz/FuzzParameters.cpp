// A dynamics parameter file, read into a script context with a parameter of every type.

#include "Kit/FuzzSession.h"
#include "Support/Loaders/Loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvel::Testing;
    FuzzSession::Get().Run(data, size, "parameters.py", LoadParameters);
    return 0;
}
