#include "Platform/Host/Application/BaseThread.h"

#include <thread>

namespace {
// The library is loaded with the program, so this runs on its first thread.
const std::thread::id mainThread = std::this_thread::get_id();
}  // namespace

bool GeIsMainThread() {
    return std::this_thread::get_id() == mainThread;
}
