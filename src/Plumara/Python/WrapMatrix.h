#pragma once

// Brings in pybind11: include it from the source files of script modules only.

#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include <locale>
#include <sstream>
#include <string>

namespace Quorvel::Geometry::Python {

/// A stream that writes numbers as scripts see them in every locale: six significant digits, in the shorter of fixed
/// and scientific notation.
inline std::ostringstream MakeTextStream() {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    return stream;
}

/// "[x, y, z]".
template <class Vector>
std::string ToString(const Vector& vector) {
    std::ostringstream stream = MakeTextStream();
    stream << '[' << vector[0] << ", " << vector[1] << ", " << vector[2] << ']';
    return stream.str();
}

/// Registers a vector of three floats as a Python class of sequence access, arithmetic and a writable buffer, and
/// lets any sequence of three numbers stand in for it. A new one is all zeros.
template <class Vector>
pybind11::class_<Vector> WrapMatrix(pybind11::module_& module, const char* name) {
    namespace py = pybind11;
    static_assert(sizeof(Vector) == 3 * sizeof(float));
    const auto checked = [](int index) {
        // Negative indices count as errors, not from the end.
        if (static_cast<unsigned>(index) > 2) throw py::index_error("index out of range: " + std::to_string(index));
        return index;
    };
    py::class_<Vector> wrapped(module, name, py::buffer_protocol());
    wrapped
        .def_buffer([](Vector& vector) {
            return py::buffer_info(&vector[0], sizeof(float), py::format_descriptor<float>::format(), 1, {3},
                                   {sizeof(float)});
        })
        .def(py::init([] { return Vector(0, 0, 0); }))
        .def(py::init([](float x, float y, float z) { return Vector(x, y, z); }))
        .def(py::init([](const py::sequence& items) {
            const float x = items[0].cast<float>(), y = items[1].cast<float>(), z = items[2].cast<float>();
            return Vector(x, y, z);
        }))
        .def("__len__", [](const Vector&) { return 3; })
        .def("__getitem__", [checked](const Vector& vector, int index) { return vector[checked(index)]; })
        .def("__setitem__", [checked](Vector& vector, int index, float value) { vector[checked(index)] = value; })
        .def("__str__", &ToString<Vector>)
        .def("__repr__", &ToString<Vector>)
        .def(
            "__eq__", [](const Vector& a, const Vector& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; },
            py::is_operator())
        .def(
            "__iadd__",
            [](py::object self, float value) {
                Vector& vector = self.cast<Vector&>();
                for (int i = 0; i < 3; ++i) vector[i] += value;
                return self;
            },
            py::is_operator())
        .def(
            "__imul__",
            [](py::object self, float factor) {
                Vector& vector = self.cast<Vector&>();
                for (int i = 0; i < 3; ++i) vector[i] *= factor;
                return self;
            },
            py::is_operator())
        .def("__add__", [](const Vector& a, const Vector& b) { return Vector(a[0] + b[0], a[1] + b[1], a[2] + b[2]); })
        .def("__sub__", [](const Vector& a, const Vector& b) { return Vector(a[0] - b[0], a[1] - b[1], a[2] - b[2]); })
        .def("Dot", [](const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; })
        .def("LengthSquared", [](const Vector& a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; })
        .def("__mul__", [](const Vector& a, float f) { return Vector(a[0] * f, a[1] * f, a[2] * f); })
        .def("__rmul__", [](const Vector& a, float f) { return Vector(f * a[0], f * a[1], f * a[2]); });
    const auto divide = [](const Vector& a, float f) { return Vector(a[0] / f, a[1] / f, a[2] / f); };
    wrapped.def("__truediv__", divide).def("__div__", divide);
    py::implicitly_convertible<py::sequence, Vector>();
    return wrapped;
}

}  // namespace Quorvel::Geometry::Python
