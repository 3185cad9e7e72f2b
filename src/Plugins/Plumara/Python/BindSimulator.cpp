/*
 * Opens the hair simulator to Python scripts. Lists from the script are turned into vectors, the
 * simulator is called, and vectors of results go back as new lists, so changing such a list has no
 * effect on the simulator until a setter is called with it. Mesh wrappers work differently: they
 * are references into the simulator and keep it alive. The small types that go with the simulator
 * are registered before its class.
 */
#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using Simulator = RuvoHairSimulator;

// An item that is not a whole number raises a cast error, and something without a length fails at
// py::len before an item is read.
std::vector<int> GetIntsFromList(const py::handle& list) {
    std::vector<int> values;
    values.reserve(py::len(list));
    for (const py::handle item : list) values.push_back(item.cast<int>());
    return values;
}

std::vector<float> GetFloatsFromList(const py::handle& list) {
    std::vector<float> values;
    values.reserve(py::len(list));
    // Integers are taken too, since this cast allows conversion.
    for (const py::handle item : list) values.push_back(item.cast<float>());
    return values;
}

py::list RuvoHairSimulator_GetStrandPointsInWorldCoordinates(Simulator& simulator, unsigned strand) {
    return VectorToPythonList(simulator.GetStrandPointsInWorldCoordinates(strand));
}

py::list RuvoHairSimulator_GetStrandsPointsInWorldCoordinates(Simulator& simulator, const py::list& strands, int first,
                                                              int end) {
    return VectorToPythonList(simulator.GetStrandsPointsInWorldCoordinates(GetIntsFromList(strands), first, end));
}

void RuvoHairSimulator_SetStrandPointsInWorldCoordinates(Simulator& simulator, unsigned strand, int first, int end,
                                                         const py::object& points) {
    // Probes for a length first, so that a generator, for example, gets a clear TypeError. Tuples
    // and other sized sequences go on to the conversion as lists do.
    if (PyObject_Length(points.ptr()) < 0) {
        // The failed probe leaves a Python error pending, which must be cleared before another is
        // thrown.
        PyErr_Clear();
        throw py::type_error("Unable to compute length of object");
    }
    simulator.SetStrandPointsInWorldCoordinates(strand, first, end, GetVectorFromList(points));
}

// Takes the Python object rather than the simulator, because reference_internal needs a parent to
// tie each wrapper to.
py::list RuvoHairSimulator_GetPolygonMeshes(py::object self) {
    std::vector<PolygonMeshWrapper>& wrappers = self.cast<Simulator&>().GetMeshWrappers();
    py::list meshes;
    // References that keep the simulator's Python object alive, not copies.
    for (PolygonMeshWrapper& wrapper : wrappers) {
        // The address is passed, so Python sees the element in the simulator's own vector; it
        // stays valid only while that vector is not reallocated.
        meshes.append(py::cast(&wrapper, py::return_value_policy::reference_internal, self));
    }
    return meshes;
}

py::list RuvoHairSimulator_GetStrandOrientationQuaternion(const Simulator& simulator, int strand) {
    const Vector4f q = simulator.GetStrandOrientationQuaternion(strand);
    py::list result;
    // Moves the last component to the front: a stored (0.1, 0.2, 0.3, 0.9) becomes [0.9, 0.1, 0.2,
    // 0.3].
    for (const float value : {q[3], q[0], q[1], q[2]}) result.append(value);
    return result;
}

py::list RuvoHairSimulator_GetExternalForces(const Simulator& simulator, const py::list& positions,
                                             const py::list& velocities, double step, double time) {
    return VectorToPythonList(
        simulator.GetExternalForces(GetVectorFromList(positions), GetVectorFromList(velocities), step, time));
}

// The form with masses. It is registered after the one without, and pybind11 tries overloads in
// that order: (positions, velocities, 0.1, 2.0) matches the first, while a list in third place
// cannot become a number, so the call falls through to this one.
py::list RuvoHairSimulator_GetExternalForces__deprecated(const Simulator& simulator, const py::list& positions,
                                                         const py::list& velocities, const py::list& masses,
                                                         double step, double time) {
    return VectorToPythonList(simulator.GetExternalForces(GetVectorFromList(positions), GetVectorFromList(velocities),
                                                          GetFloatsFromList(masses), step, time));
}

const IHair* RuvoHairSimulator_GetHair(const Simulator& simulator) {
    return simulator.GetHair();
}

void BindMeshWrapper(py::module_& module) {
    // These properties hand out the wrapper's own members, and each result keeps the wrapper
    // alive. Read-only means that a script cannot put another object in their place. rotationQReal
    // is returned by value instead.
    const auto internal = py::return_value_policy::reference_internal;
    py::class_<PolygonMeshWrapper>(module, "PolygonMeshWrapper")
        .def_property_readonly(
            "handle", [](PolygonMeshWrapper& wrapper) -> Ruvo::PolygonMeshHandle& { return wrapper.handle; }, internal)
        .def_property_readonly(
            "position", [](PolygonMeshWrapper& wrapper) -> Ruvo_Vector3& { return wrapper.position; }, internal)
        .def_property_readonly(
            "rotationQImag", [](PolygonMeshWrapper& wrapper) -> Ruvo_Vector3& { return wrapper.rotationQImag; },
            internal)
        .def_property_readonly("rotationQReal", [](const PolygonMeshWrapper& wrapper) { return wrapper.rotationQReal; })
        .def("SetSubstepCount", &PolygonMeshWrapper::SetSubstepCount)
        .def("SelectSubstep", &PolygonMeshWrapper::SelectSubstep);
}

void BindSimulatorClass(py::module_& module) {
    // For GetHair: Python gets the hair without owning it or keeping the simulator alive, so a
    // script must not use it once its owner has gone.
    const auto reference = py::return_value_policy::reference;
    py::class_<Simulator>(module, "RuvoHairSimulator")
        .def("GetStrandCount", &Simulator::GetStrandCount)
        .def("GetStrandPointCount", &Simulator::GetStrandPointCount)
        .def("GetStrandPoint", &Simulator::GetStrandPoint)
        .def("SetStrandPoint", &Simulator::SetStrandPoint)
        .def("GetStrandPointsInWorldCoordinates", RuvoHairSimulator_GetStrandPointsInWorldCoordinates)
        .def("GetStrandsPointsInWorldCoordinates", RuvoHairSimulator_GetStrandsPointsInWorldCoordinates)
        .def("SetStrandPointsInWorldCoordinates", RuvoHairSimulator_SetStrandPointsInWorldCoordinates)
        .def("GetFirstVertexIndex", &Simulator::GetFirstVertexIndex)
        .def("GetVertexCount", &Simulator::GetVertexCount)
        .def("GetPolygonMeshes", RuvoHairSimulator_GetPolygonMeshes)
        .def("IsUsingPerStrandRotationAngles", &Simulator::IsUsingPerStrandRotationAngles)
        .def("GetPerStrandRotationAngle", &Simulator::GetPerStrandRotationAngle)
        .def("GetStrandLatticeOffset", &Simulator::GetStrandLatticeOffset)
        .def("GetStrandOrientationQuaternion", RuvoHairSimulator_GetStrandOrientationQuaternion)
        .def("HasStrandGroups", &Simulator::HasStrandGroups)
        .def("GetStrandGroup", &Simulator::GetStrandGroup)
        .def("HasExternalForces", &Simulator::HasExternalForces)
        .def("GetExternalForces", RuvoHairSimulator_GetExternalForces, py::arg("positions"), py::arg("velocities"),
             py::arg("step"), py::arg("time") = 0)
        .def("GetExternalForces", RuvoHairSimulator_GetExternalForces__deprecated, py::arg("positions"),
             py::arg("velocities"), py::arg("masses"), py::arg("step"), py::arg("time") = 0)
        .def("GetHair", RuvoHairSimulator_GetHair, reference)
        .def("KeepsSurfaceDependency", &Simulator::KeepsSurfaceDependency)
        .def("GetSurfaceDependency", &Simulator::GetSurfaceDependency)
        .def("SetSubstepCount", &Simulator::SetSubstepCount)
        .def("SelectSubstep", &Simulator::SelectSubstep);
}

}  // namespace

void BindSimulator(py::module_& module) {
    BindMeshWrapper(module);
    py::class_<MeshSurfacePosition>(module, "MeshSurfacePosition")
        .def_property_readonly("faceIndex", [](const MeshSurfacePosition& position) { return position.faceIndex; })
        .def_property_readonly("barycentricCoordinate",
                               [](const MeshSurfacePosition& position) { return position.barycentricCoordinate; });
    // The point functions of BindHair take this enumeration too, so it has to be registered before
    // the hair's class.
    py::enum_<Simulator::CoordinateSpace>(module, "CoordinateSpace", py::arithmetic())
        .value("Strand", Simulator::Strand)
        .value("Object", Simulator::Object)
        .value("World", Simulator::World);
    // Scripts may give the numbers instead.
    py::implicitly_convertible<py::int_, Simulator::CoordinateSpace>();
    // pybind11 writes a method's signature when it is registered, and a type it does not know yet
    // appears there under its C++ name; hence this class comes last.
    BindSimulatorClass(module);
}

}  // namespace Quorvel::Plugins::Plumara
