#pragma once

// What the parts of the module `quorvel_plumara` share. Brings in pybind11: include it from the module's sources only.

#include <pybind11/pybind11.h>

#include <vector>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plugins::Plumara {

namespace py = pybind11;
using namespace Quorvel::Plumara;

/// A vector of numbers as its own Python class. The solver's module converts the same vectors to lists, so the
/// vectors themselves cannot be classes in one program.
template <class T>
struct StdVector {
    std::vector<T> values;
};

// The registration, part by part, in the module's order.

void BindSimulator(py::module_& module);
void BindHair(py::module_& module);
void BindDataGenerator(py::module_& module);
void BindFunctionsAndVectors(py::module_& module);
void BindEditing(py::module_& module);

/// Each item of a list as a vector; an item that is none fails with a cast error.
std::vector<Vector3f> GetVectorFromList(const py::handle& list);

/// A new list with a copy of every element.
template <class T>
py::list VectorToPythonList(const std::vector<T>& values) {
    py::list list(values.size());
    for (size_t i = 0; i < values.size(); ++i) list[i] = py::cast(values[i]);
    return list;
}

}  // namespace Quorvel::Plugins::Plumara
