#pragma once

/// Creates the module `quorvel_ruvo`, through which scripts drive the solver library, in `sys.modules`. The caller
/// holds the interpreter lock. Failure leaves an ImportError set; later calls do nothing.
extern "C" [[gnu::visibility("default")]] void initquorvel_ruvo();
