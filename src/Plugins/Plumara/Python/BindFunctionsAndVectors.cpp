/*
 * Registers a float function that scripts can evaluate, and two number vectors, float and int,
 * that they can read like Python sequences.
 */
#include <sstream>

#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Python/WrapMatrix.h"

namespace Quorvel::Plugins::Plumara {
namespace {

template <class T>
T StdVector_GetItem(const StdVector<T>& vector, int index) {
    // Python's fallback iteration asks for 0, 1, 2 and so on until an IndexError, so this check
    // also ends a for loop over the vector. With 3 values, index 3 stops it; -1 is refused too and
    // does not count from the end.
    if (index < 0 || index >= static_cast<int>(vector.values.size())) {
        throw py::index_error("index out of range: " + std::to_string(index));
    }
    return vector.values[index];
}

template <class T>
int StdVector_GetLength(const StdVector<T>& vector) {
    return static_cast<int>(vector.values.size());
}

template <class T>
std::string StdVector_ToString(const StdVector<T>& vector) {
    std::ostringstream stream = Geometry::Python::MakeTextStream();
    stream << '[';
    // The separator goes before each value but the first: 1, 2, 3 prints as [1, 2, 3], and an
    // empty vector as [].
    for (size_t i = 0; i < vector.values.size(); ++i) stream << (i ? ", " : "") << vector.values[i];
    stream << ']';
    return stream.str();
}

template <class T>
void BindStdVector(py::module_& module, const char* name) {
    py::class_<StdVector<T>>(module, name)
        .def(py::init<>())
        .def("__getitem__", StdVector_GetItem<T>)
        .def("__len__", StdVector_GetLength<T>)
        .def("__str__", StdVector_ToString<T>)
        .def("__repr__", StdVector_ToString<T>);
}

}  // namespace

void BindFunctionsAndVectors(py::module_& module) {
    // The holder only points: ramps belong to the parameters that hand them out.
    using Function = IFunction<float, float>;
    py::class_<Function, std::unique_ptr<Function, py::nodelete>>(module, "IFunction1")
        .def("Evaluate", &Function::Evaluate);
    BindStdVector<float>(module, "FloatVector");
    BindStdVector<int>(module, "IntVector");
}

}  // namespace Quorvel::Plugins::Plumara
