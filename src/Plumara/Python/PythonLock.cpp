/*
 * Takes and returns the interpreter lock in constructor and destructor pairs.
 */
#include <Python.h>

#include "Plumara/Python/PythonLock.h"

namespace Quorvel::Plumara {

PythonLock::PythonLock() : state_(PyGILState_Ensure()) {}

PythonLock::~PythonLock() {
    PyGILState_Release(static_cast<PyGILState_STATE>(state_));
}

PythonUnlock::PythonUnlock() {
    // `thread_` stays null when nothing was let go, and the destructor then takes nothing back.
    if (Py_IsInitialized() && PyGILState_Check()) thread_ = PyEval_SaveThread();
}

PythonUnlock::~PythonUnlock() {
    if (thread_) PyEval_RestoreThread(static_cast<PyThreadState*>(thread_));
}

}  // namespace Quorvel::Plumara
