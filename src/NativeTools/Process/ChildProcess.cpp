#include "NativeTools/Process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include <fmt/format.h>

extern char** environ;

namespace Quorvel {
namespace {

/// Frees what `posix_spawn` was given, however the start went.
struct SpawnSettings {
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    /// No input, the output into `output`, no errors, and none of the parent's other descriptors; every signal at
    /// its default and none held.
    int Prepare(int output) {
        if (int failed = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) {
            return failed;
        }
        if (int failed = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO)) return failed;
        if (int failed = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0)) {
            return failed;
        }
        if (int failed = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) return failed;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

/// The resident memory of a running process; 0 when it cannot be told.
uint64_t GetResidentBytes(pid_t pid) {
    std::ifstream statm(fmt::format("/proc/{}/statm", pid));
    uint64_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

/// The reading end of a pipe for a child's output, which never blocks, and its writing end; both closed on exec.
struct OutputPipe {
    OutputPipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) {
            error = errno;
            ends[0] = ends[1] = -1;
        } else if (fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    ~OutputPipe() {
        for (const int end : ends) {
            if (end >= 0) close(end);
        }
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    /// What the child wrote since the last call, kept up to the limit; the rest is dropped, so that the child never
    /// waits on a full pipe.
    void Drain(std::string& output) const {
        char buffer[4096];
        for (;;) {
            const ssize_t count = read(ends[0], buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            output.append(buffer,
                          std::min<std::size_t>(count, ChildOutputLimit - std::min(output.size(), ChildOutputLimit)));
        }
    }

    int ends[2];
    int error = 0;  ///< Why the pipe could not be made; 0 when it was.
};

/// Kills the child by its id and collects it, so that it leaves no zombie.
void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::string ChildOutcome::Describe(const ChildLimits& limits) const {
    switch (kind) {
        case Exited: return fmt::format("exited with {}", code);
        case Signalled: return fmt::format("was ended by signal {} ({})", code, strsignal(code));
        case TimedOut: return fmt::format("ran past {} s", limits.time.count() / 1000.0);
        case TooLarge: return fmt::format("took more than {} MB", limits.memoryBytes >> 20);
        case NotStarted: break;
    }
    return "could not start: " + error;
}

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildLimits& limits) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    OutputPipe output;
    if (output.error) return {ChildOutcome::NotStarted, output.error, std::strerror(output.error), {}};
    SpawnSettings settings;
    pid_t pid = 0;
    int failed = settings.Prepare(output.ends[1]);
    if (!failed)
        failed = posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
    if (failed) return {ChildOutcome::NotStarted, failed, std::strerror(failed), {}};
    // Only the child writes into the pipe now, so that it ends when the child does.
    close(std::exchange(output.ends[1], -1));
    std::string written;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.time;
    // Short waits at first, as most children end at once; then a look at the child every 10 ms.
    std::chrono::microseconds pause(200);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended < 0 && errno != EINTR) return {ChildOutcome::NotStarted, errno, std::strerror(errno), {}};
        output.Drain(written);
        if (ended == pid) {
            if (WIFSIGNALED(status)) return {ChildOutcome::Signalled, WTERMSIG(status), {}, std::move(written)};
            return {ChildOutcome::Exited, WEXITSTATUS(status), {}, std::move(written)};
        }
        if (Clock::now() > deadline) {
            Kill(pid);
            return {ChildOutcome::TimedOut, 0, {}, std::move(written)};
        }
        if (GetResidentBytes(pid) > limits.memoryBytes) {
            Kill(pid);
            return {ChildOutcome::TooLarge, 0, {}, std::move(written)};
        }
        // sleep_for resumes by itself after a signal.
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
}

}  // namespace Quorvel
