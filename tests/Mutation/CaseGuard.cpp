/*
 * Ends the process with the name of the running case when that case hangs or crashes, and turns
 * down oversized heap requests while remembering the largest. `Begin` and `End` rewrite the label
 * that the crash handlers and the watchdog print, and arm or disarm the deadline under the mutex,
 * waking the watchdog each time. Without the address sanitizer, the allocation functions below
 * take the place of the C library's, test the size and pass the request on to it; `End` collects
 * what they refused.
 */
#include "CaseGuard.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Support/Foundation/Sanitizers.h"

#if defined(PLUMARA_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

namespace Quorvel::Testing {
namespace {

/// The largest request refused since the last `CaseGuard::Begin`.
std::atomic<std::size_t> LargestRefusal{0};

/// The case under way, kept where a signal handler can read it.
char CurrentLabel[512] = "";

// Uses bare `write` instead of stdio, whose locks the crashed or hanging thread may hold.
void PrintCurrentCase(const char* what) {
    const auto write = [](const char* text) { std::ignore = ::write(STDERR_FILENO, text, std::strlen(text)); };
    write("\n*** ");
    write(what);
    write(" in case: ");
    write(CurrentLabel);
    write("\n");
}

#if defined(PLUMARA_ADDRESS_SANITIZER)
void OnSanitizerDeath() {
    PrintCurrentCase("The sanitizers stopped the process");
}
#else
void OnCrash(int signal) {
    PrintCurrentCase(strsignal(signal));
    std::raise(signal);
}
#endif

void InstallCrashReport() {
#if defined(PLUMARA_ADDRESS_SANITIZER)
    __sanitizer_set_death_callback(OnSanitizerDeath);
#else
    struct sigaction action = {};
    action.sa_handler = OnCrash;
    // SA_RESETHAND restores the default action before the handler runs, and SA_NODEFER leaves the
    // signal unblocked, so the `raise` in `OnCrash` ends the process with the same signal instead
    // of entering the handler again.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
#endif
}

}  // namespace

CaseGuard::CaseGuard(std::chrono::milliseconds timeLimit) : timeLimit_(timeLimit) {
    InstallCrashReport();
    watchdog_ = std::thread([this] { Watch(); });
}

CaseGuard::~CaseGuard() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the check in
        // `Watch` and its wait, which would leave `join` waiting.
        const std::lock_guard lock(mutex_);
        isStopping_ = true;
    }
    changed_.notify_all();
    watchdog_.join();
}

void CaseGuard::Begin(const std::string& label) {
    std::snprintf(CurrentLabel, sizeof CurrentLabel, "%s", label.c_str());
    LargestRefusal = 0;
    {
        const std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + timeLimit_;
        isRunning_ = true;
    }
    changed_.notify_all();
}

std::size_t CaseGuard::End() {
    std::snprintf(CurrentLabel, sizeof CurrentLabel, "none (between cases, or after the last)");
    {
        const std::lock_guard lock(mutex_);
        isRunning_ = false;
    }
    changed_.notify_all();
    return LargestRefusal.exchange(0);
}

void CaseGuard::Watch() {
    std::unique_lock lock(mutex_);
    while (!isStopping_) {
        if (!isRunning_) {
            // A timeout alone is not enough: before the lock is regained, `End` may have stopped
            // the case or `Begin` moved the deadline, so both are checked again.
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && isRunning_ &&
                   std::chrono::steady_clock::now() >= deadline_) {
            PrintCurrentCase("The time limit ran out");
            // Skips destructors and exit handlers, which could block on the hanging case.
            std::_Exit(EXIT_FAILURE);
        }
    }
}

}  // namespace Quorvel::Testing

#if defined(PLUMARA_ADDRESS_SANITIZER)

// The sanitizers' allocator enforces the limit itself, and stops the process at the first request beyond it.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "max_allocation_size_mb=384:allocator_may_return_null=0";
}
// Ties the 384 in the option string to the constant.
static_assert(Quorvel::Testing::AllocationLimit == std::size_t(384) << 20);

#else

// Every allocation of the process, the libraries' included, passes through these, so that a loader that believes a
// huge count is caught even when it recovers from the failed allocation.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Runs inside `malloc`, so it must not allocate. A failed exchange reloads `largest`, so refusals
// of 500 and 400 MiB on two threads leave 500 in either order.
bool IsRefused(std::size_t size) {
    if (size <= Quorvel::Testing::AllocationLimit) return false;
    std::size_t largest = Quorvel::Testing::LargestRefusal.load();
    while (size > largest && !Quorvel::Testing::LargestRefusal.compare_exchange_weak(largest, size)) {
    }
    errno = ENOMEM;
    return true;
}

// 16 & 15 is 0 and passes; 24 & 23 is 16 and does not.
bool IsValidAlignment(std::size_t alignment) {
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
    return IsRefused(size) ? nullptr : __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) {
    std::size_t total = 0;
    // 2^61 values of 16 bytes would wrap to 0 and slip under the limit.
    if (__builtin_mul_overflow(count, size, &total)) total = SIZE_MAX;
    return IsRefused(total) ? nullptr : __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* block, std::size_t size) {
    // A refused block stays allocated and unchanged, as callers of `realloc` expect on failure.
    return IsRefused(size) ? nullptr : __libc_realloc(block, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size) {
    return IsRefused(size) ? nullptr : __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return IsRefused(size) ? nullptr : __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (!IsValidAlignment(alignment)) return EINVAL;
    if (IsRefused(size)) return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}

}  // extern "C"

#endif
