#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>

namespace Quorvel::Testing {

/// Caps the address space of this process a little above what it uses, so that a test can make memory run out. Meant
/// for a process of its own (a death test); false when the cap cannot be set. The hard limit stays as it is: a process
/// may lower it but not raise it again, and one that runs under a limit of its own could not set the cap otherwise.
inline bool LeaveLittleMemory() {
    unsigned long pages = 0;
    FILE* status = std::fopen("/proc/self/statm", "r");
    const bool isRead = status && std::fscanf(status, "%lu", &pages) == 1;
    if (status) std::fclose(status);
    rlimit limit{};
    if (!isRead || getrlimit(RLIMIT_AS, &limit) != 0) return false;
    const rlim_t wanted = pages * sysconf(_SC_PAGESIZE) + (64 << 20);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

/// Every block of memory that is left, in a list that lives in the blocks: of each size that a small request may be
/// served from, down to the smallest. Freed as it goes.
class MemoryHoard {
public:
    MemoryHoard() = default;
    MemoryHoard(const MemoryHoard&) = delete;
    MemoryHoard& operator=(const MemoryHoard&) = delete;
    ~MemoryHoard() { Free(); }

    /// Takes what is left, without throwing.
    void Take() {
        for (std::size_t size = 1024; size >= sizeof(Block); size -= 8) {
            while (void* memory = ::operator new(size, std::nothrow)) blocks_ = new (memory) Block{blocks_};
        }
    }

    /// Takes what is left and then throws `std::bad_alloc`, as an allocation does when memory has run out.
    void Fill() {
        Take();
        for (;;) blocks_ = new Block{blocks_};
    }

    void Free() {
        while (blocks_) ::operator delete(std::exchange(blocks_, blocks_->next));
    }

private:
    struct Block {
        Block* next;
    };
    Block* blocks_ = nullptr;
};

}  // namespace Quorvel::Testing
