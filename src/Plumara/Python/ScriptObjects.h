#pragma once

// Brings in pybind11: include it from the source files of script contexts only.

#include <pybind11/pybind11.h>

namespace Quorvel::Plumara {

/// What a context holds of the interpreter once it has run a script. They are dropped with the interpreter lock held.
struct ScriptObjects {
    pybind11::module_ main;  ///< `__main__`, which all contexts share.
    /// The script's own, which share only the built-ins with others. Null until a script runs.
    pybind11::dict globals = pybind11::reinterpret_steal<pybind11::dict>(pybind11::handle());
    pybind11::object result;

    /// Whether dropping it touches no interpreter object.
    bool IsEmpty() const { return !main && !globals && !result; }
};

}  // namespace Quorvel::Plumara
