// Has the names of the solver library's functions. Each answers the number in FAKE_SOLVER_VERSION.

#include <cstdlib>

#include "Ruvo/Library.h"

#define DEFINE_FAKE(name)                                               \
    [[gnu::visibility("default")]] int Fake##name() asm("Ruvo_" #name); \
    int Fake##name() {                                                  \
        return std::atoi(std::getenv("FAKE_SOLVER_VERSION"));           \
    }

RUVO_FOR_EACH_FUNCTION(DEFINE_FAKE)
