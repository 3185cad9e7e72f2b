/*
 * Lets scripts run the solver's data generator: a list of points becomes a vector, goes through
 * Evaluate with the chosen method, and the result comes back as a new list.
 */
#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"

namespace Quorvel::Plugins::Plumara {

void BindDataGenerator(py::module_& module) {
    using Generator = RuvoDataGenerator;
    py::enum_<Generator::GenerationMethod>(module, "DataGenerationMethod", py::arithmetic())
        .value("IsInsideAny", Generator::GenerationMethod::IsInsideAny)
        .value("IsInsideEach", Generator::GenerationMethod::IsInsideEach)
        .value("IsInsideDistanceAndNormal", Generator::GenerationMethod::IsInsideDistanceAndNormal);
    // Lets a script pass a plain number for the method. pybind11 needs the enumeration registered
    // before this line.
    py::implicitly_convertible<py::int_, Generator::GenerationMethod>();
    py::class_<Generator>(module, "RuvoDataGenerator")
        .def("GetObjectCount", &Generator::GetObjectCount)
        .def("Evaluate", [](Generator& generator, const py::list& points, Generator::GenerationMethod method) {
            return VectorToPythonList(generator.Evaluate(GetVectorFromList(points), method));
        });
}

}  // namespace Quorvel::Plugins::Plumara
