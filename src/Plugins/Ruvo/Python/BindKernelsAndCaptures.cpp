/*
 * Gives Python scripts the solver's compute kernels and its state captures. One half adds kernel
 * creation and the CL updates and selections to the Solver class and registers the handle on which
 * scripts set a kernel's arguments. The other half adds the calls that make and apply captures and
 * registers the capture class. The Solver class is made elsewhere and passed in, and nothing is
 * kept here between calls.
 */
#include <cctype>

#include "Plugins/Ruvo/Python/RuvoBindings.h"

namespace Quorvel::Plugins::Ruvo {

using namespace Quorvel::Ruvo;
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a signed char holds for bytes above 127.
std::string ToLower(std::string text) {
    for (char& character : text) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

/// Sets scalar arguments from the names of their types; "", "default" and "none" leave an argument as it is. Those
/// set before an error stay set.
void SetArgs(KernelHandle& kernel, const std::vector<std::string>& types, const py::list& values) {
    if (types.size() != values.size()) {
        throw std::runtime_error("Kernel argument types and values lists must have the same length");
    }
    // The position in the lists is the kernel's argument index, and skipped entries still count:
    // types ["int", "none", "float"] with values [3, None, 0.5] set argument 0 to 3 and argument 2
    // to 0.5. The value beside a skipped type is never converted.
    for (unsigned i = 0; i < types.size(); ++i) {
        const std::string type = ToLower(types[i]);
        if (type.empty() || type == "default" || type == "none") continue;
        if (type == "int") {
            SetKernelArg(kernel, i, values[i].cast<int>());
        } else if (type == "float") {
            SetKernelArg(kernel, i, values[i].cast<float>());
        } else if (type == "bool") {
            // A bool reaches the kernel as an int, 1 or 0, so the kernel's parameter has to be an
            // int.
            SetKernelArg(kernel, i, values[i].cast<bool>() ? 1 : 0);
        } else {
            throw std::runtime_error("Unknown kernel argument type");
        }
    }
}

template <class T>
void SetBufferArg(KernelHandle& kernel, unsigned index, const std::vector<T>& elements) {
    SetKernelBufferArg(kernel, index, elements);
}

// pybind11 tries overloads in the order of their registration, so int stands before float:
// SetArg(0, 2) sets an int, while 2.0 is refused by the int overload and sets a float. The
// variants with a type in their name leave no such choice.
void BindKernel(py::module_& module) {
    constexpr const char* Deprecated = "Deprecated, will be removed";
    py::class_<KernelHandle>(module, "KernelHandle")
        .def("SetArg", SetKernelArg<int>)
        .def("SetArg", SetKernelArg<float>)
        .def("SetBufferArg", SetBufferArg<int>)
        .def("SetBufferArg", SetBufferArg<float>)
        .def("SetBufferArg", SetBufferArg<Ruvo_Vector3>)
        .def("SetBufferArg", SetBufferArg<ParticleDescription>)
        .def("SetBufferArg", SetBufferArg<ConstraintDescription>)
        .def("SetBufferArg", SetBufferArg<Ruvo_Quaternion>)
        .def("SetBufferArgFloat", SetBufferArg<float>, Deprecated)
        .def("SetBufferArgVector3", SetBufferArg<Ruvo_Vector3>, Deprecated)
        .def("SetBufferArgQuaternion", SetBufferArg<Ruvo_Quaternion>, Deprecated)
        .def("SetArgs", SetArgs)
        .def("ReleaseBuffers", &KernelHandle::ReleaseBuffers);
}

void BindCapture(py::module_& module) {
    py::class_<CaptureHandle>(module, "StateCapture")
        .def(py::init<const std::wstring&>())
        .def("CreateObjects",
             // The two new sets go at once; what they hold stays in the solver.
             [](const CaptureHandle& capture, Solver& solver) { solver.CreateObjectsFromCapture(capture); })
        .def("GetParticleCount", &CaptureHandle::GetParticleCount)
        .def("GetConstraintCount", &CaptureHandle::GetConstraintCount)
        .def("WriteToFile", &CaptureHandle::WriteToFile)
        .def("IsEmpty", &CaptureHandle::IsEmpty);
}

using SolverClass = py::class_<Solver, std::shared_ptr<Solver>>;

// The second positional argument picks the CreateKernel overload: a bool takes the first, a string
// the second. A call with the source alone takes the first, as it is registered first and the rest
// has defaults.
void BindSolverKernels(SolverClass& solver) {
    solver
        .def(
            "CreateKernel",
            [](Solver& solver, const std::string& source, bool useBuiltInHeaders) {
                return solver.CreateKernel(source, useBuiltInHeaders);
            },
            "docs", py::arg("source") = "", py::arg("useBuiltInHeaders") = true)
        .def(
            "CreateKernel",
            [](Solver& solver, const std::string& source, const std::string& kernelName, bool useBuiltInHeaders) {
                return solver.CreateKernel(source, kernelName, useBuiltInHeaders);
            },
            "docs", py::arg("source") = "", py::arg("kernelName") = "", py::arg("useBuiltInHeaders") = true)
        .def("UpdateParticlesCL", &Solver::UpdateParticlesCL)
        .def("UpdateConstraintsCL", &Solver::UpdateConstraintsCL)
        .def("SelectParticlesCL", &Solver::SelectParticlesCL)
        .def("SelectConstraintsCL", &Solver::SelectConstraintsCL);
}

// The CreateCapture overloads take four, two or one argument and have no defaults, so the number
// of arguments tells them apart.
void BindSolverCaptures(SolverClass& solver) {
    solver
        .def(
            "CreateCapture",
            [](const Solver& solver, const ParticleSetHandle& particles, const ConstraintSetHandle& constraints,
               bool filterConstraints, bool copyMeshData) {
                return solver.CreateCapture(particles, constraints, filterConstraints, copyMeshData);
            },
            py::arg("particleSet"), py::arg("constraintSet"), py::arg("filterConstraints"), py::arg("copyMeshData"))
        .def(
            "CreateCapture",
            [](Solver& solver, const ParticleSetHandle& particles, bool copyMeshData) {
                // The particles alone, beside a set without constraints that goes when the capture is made.
                const ConstraintSetHandle none = solver.CreateConstraints({}, ConstraintInformation_None);
                return solver.CreateCapture(particles, none, false, copyMeshData);
            },
            py::arg("particleSet"), py::arg("copyMeshData"))
        .def(
            "CreateCapture", [](const Solver& solver, bool copyMeshData) { return solver.CreateCapture(copyMeshData); },
            py::arg("copyMeshData"))
        .def("CreateObjectsFromCapture", &Solver::CreateObjectsFromCapture)
        .def("UpdateObjectsFromCapture", &Solver::UpdateObjectsFromCapture, py::arg("stateCapture"),
             py::arg("particleInformation") = ParticleInformation_All,
             py::arg("constraintInformation") = ConstraintInformation_All, py::arg("resetKinematicData") = true,
             py::arg("exitOnError") = true);
}

}  // namespace

// BindValueTypes has to run before this: pybind11 converts default arguments when a method is
// defined, and UpdateObjectsFromCapture has members of the two information enums as defaults.
void BindKernelsAndCaptures(py::module_& module, SolverClass& solver) {
    BindSolverKernels(solver);
    BindSolverCaptures(solver);
    BindKernel(module);
    BindCapture(module);
}

}  // namespace Quorvel::Plugins::Ruvo
