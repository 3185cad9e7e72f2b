#pragma once

/// Creates the module `quorvel_plumara`, through which scripts see the hair engine, in `sys.modules`. The caller holds
/// the interpreter lock. Failure leaves an ImportError set.
extern "C" [[gnu::visibility("default")]] void initquorvel_plumara();
