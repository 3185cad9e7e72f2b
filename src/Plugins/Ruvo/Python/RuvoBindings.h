#pragma once

// What the parts of the module `quorvel_ruvo` share. Brings in pybind11: include it from the module's sources only.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "Ruvo/RuvoWrapper.h"

// An id array is a class of the module, not the list that pybind11 would make of a `std::array`.
PYBIND11_MAKE_OPAQUE(Ruvo_IdArray)

namespace Quorvel::Plugins::Ruvo {

namespace py = pybind11;
using Quorvel::Ruvo::ConstraintDescription;
using Quorvel::Ruvo::ParticleDescription;
using Quorvel::Ruvo::PolygonMeshHandle;
using Quorvel::Ruvo::Solver;

// The registration, part by part, in the order in which default values need the classes.

void BindValueTypes(py::module_& module);
py::class_<Solver, std::shared_ptr<Solver>> BindSolver(py::module_& module);
void BindSets(py::module_& module);
void BindKernelsAndCaptures(py::module_& module, py::class_<Solver, std::shared_ptr<Solver>>& solver);
void BindProfiler(py::module_& module);
void BindRodFrames(py::module_& module);

// Texts of values, as their `__str__` gives them.

std::string ToString(const Ruvo_Quaternion& quaternion);
std::string ToString(const Ruvo_IdArray& ids);
std::string ToString(const PolygonMeshHandle& mesh);
std::string ToString(const ParticleDescription& particle);
std::string ToString(const ConstraintDescription& constraint);
std::string ToString(const Ruvo_SolverParams& params);

}  // namespace Quorvel::Plugins::Ruvo
