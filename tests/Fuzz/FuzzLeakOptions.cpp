// Every program of the fuzzing build checks for leaks at its end, and oneTBB, PoCL and Python keep their memory until
// the process ends: their suppressions are each program's own, so that it runs alone as it does from the script. The
// options in LSAN_OPTIONS go on top of these. Built into each program, where the sanitizer's runtime finds it.

extern "C" const char* __lsan_default_options() {
    return "suppressions=" PLUMARA_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
