#pragma once

#include <unistd.h>

#include "NativeTools/Noncopyable.h"

namespace Quorvel {

/// Owns an open file of the operating system, or a negative number where opening failed.
class FileDescriptor : Noncopyable {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { Close(); }

    bool IsOpen() const { return descriptor_ >= 0; }
    int Get() const { return descriptor_; }

    void Close() {
        if (IsOpen()) close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

}  // namespace Quorvel
