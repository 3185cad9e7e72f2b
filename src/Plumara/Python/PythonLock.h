#pragma once

#include "NativeTools/Noncopyable.h"

namespace Quorvel::Plumara {

/// Holds the interpreter lock for the calling thread while it lives. Takes nest on one thread.
class PythonLock : Noncopyable {
public:
    PythonLock();
    ~PythonLock();

private:
    int state_;  // A `PyGILState_STATE`, which keeps Python's headers out of this one.
};

/// Lets go of the interpreter lock while it lives, if the calling thread holds it, so that other threads can take it.
class PythonUnlock : Noncopyable {
public:
    PythonUnlock();
    ~PythonUnlock();

private:
    void* thread_ = nullptr;  // The `PyThreadState` to resume.
};

}  // namespace Quorvel::Plumara
