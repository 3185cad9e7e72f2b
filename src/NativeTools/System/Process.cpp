#include "NativeTools/System/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cerrno>

#include "NativeTools/System/FileDescriptor.h"

namespace Quorvel {
namespace {

/// Collects a child's output and hands it on in pieces.
class OutputReader {
public:
    OutputReader(std::string& output, ProcessOutputCallback callback, void* userData)
        : output_(output), callback_(callback), userData_(userData) {}

    /// Reads what is waiting in a non-blocking pipe; false once nothing more can come.
    bool Drain(int pipe) {
        char buffer[4096];
        ssize_t count;
        while ((count = read(pipe, buffer, sizeof buffer)) > 0) {
            for (const char byte : std::string_view(buffer, count)) {
                output_ += byte;
                if (byte == '\n' || output_.size() - delivered_ == MaxPieceSize) DeliverPiece();
            }
        }
        return count < 0 && (errno == EAGAIN || errno == EINTR);
    }

    void DeliverPiece() {
        if (callback_ != nullptr && delivered_ < output_.size()) callback_(userData_, output_.c_str() + delivered_);
        delivered_ = output_.size();
    }

private:
    static constexpr std::size_t MaxPieceSize = 1023;

    std::string& output_;
    ProcessOutputCallback callback_;
    void* userData_;
    std::size_t delivered_ = 0;
};

std::optional<pid_t> Spawn(const std::vector<std::string>& arguments, int input, int output) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    pid_t child = 0;
    const bool started = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
                         posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
                         posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? std::optional(child) : std::nullopt;
}

/// Reads until the child ends. The end of the pipe is no sign of that: the child's own children may keep it open.
std::optional<int> ReadUntilExit(pid_t child, int pipe, OutputReader& reader) {
    constexpr int PollMilliseconds = 20;
    int status = 0;
    pid_t ended = 0;
    while (ended == 0) {
        pollfd request{pipe, POLLIN, 0};
        poll(&request, 1, PollMilliseconds);
        const bool isOpen = reader.Drain(pipe);
        ended = waitpid(child, &status, isOpen ? WNOHANG : 0);
        if (ended < 0 && errno == EINTR) ended = 0;
    }
    reader.Drain(pipe);
    reader.DeliverPiece();
    return ended == child && WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments, std::string_view input,
                         ProcessOutputCallback callback, void* userData) {
    // The input is a file in memory: a pipe could block the caller, or end it with a signal.
    const FileDescriptor inputFile(memfd_create("input", MFD_CLOEXEC));
    if (arguments.empty() || !inputFile.IsOpen()) return {};
    if (!input.empty() && pwrite(inputFile.Get(), input.data(), input.size(), 0) != std::ssize(input)) return {};

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    const FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    if (fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) return {};

    const std::optional<pid_t> child = Spawn(arguments, inputFile.Get(), writeEnd.Get());
    if (!child) return {};
    writeEnd.Close();

    ProgramResult result;
    result.started = true;
    OutputReader reader(result.output, callback, userData);
    result.exitCode = ReadUntilExit(*child, readEnd.Get(), reader);
    return result;
}

bool ExecuteProcess(std::string_view command, int* exitCode, std::string* output, ProcessOutputCallback callback,
                    void* userData) {
    ProgramResult result = RunProgram({"/bin/sh", "-c", std::string(command)}, {}, callback, userData);
    if (exitCode != nullptr && result.exitCode) *exitCode = *result.exitCode;
    if (output != nullptr) *output = std::move(result.output);
    return result.started;
}

}  // namespace Quorvel
