#pragma once

#include <memory>

namespace Quorvel::Testing {

/// Limits the threads of all parallel loops for as long as it lives.
class ThreadLimit {
public:
    explicit ThreadLimit(int threadCount);
    ~ThreadLimit();

private:
    struct Control;
    std::unique_ptr<Control> control_;
};

/// The result of a function whose loops run on at most so many threads:
/// `EXPECT_EQ(WithThreads(1, compute), WithThreads(8, compute))`.
template <class Function>
auto WithThreads(int threadCount, Function&& function) {
    const ThreadLimit limit(threadCount);
    return function();
}

}  // namespace Quorvel::Testing
