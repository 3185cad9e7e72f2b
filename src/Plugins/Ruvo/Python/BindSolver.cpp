/*
 * Builds the Python class of the solver and the two set classes that its calls take. Scripts can
 * change particles in two ways: with a callable of their own, which is run on a copy of every
 * record that the solver passes to it, or with one of the named updates, whose arithmetic runs
 * natively. Each update hands the solver a lambda and a mask of the fields concerned. BindSolver
 * returns the class object so that further methods can be added to the same class.
 */
#include "Plugins/Ruvo/Python/RuvoBindings.h"

namespace Quorvel::Plugins::Ruvo {

using namespace Quorvel::Ruvo;
namespace {

// Scripts' callables receive a copy of the library's record that Python owns, since a script may keep the object
// past the call, in which the record is gone; what an update changes in the copy is taken back.

template <class Description>
void CallUpdate(const py::object& function, Description& record) {
    const py::object copy = py::cast(record, py::return_value_policy::copy);
    function(copy);
    // Only attributes changed on the copy count; the callable's return value is ignored. If the
    // callable raises, the exception leaves before this assignment and the record stays as it was.
    record = copy.cast<const Description&>();
}

template <class Description>
bool CallPredicate(const py::object& predicate, const Description& record) {
    // Changes to this copy are dropped. The result goes through pybind11's bool conversion, so a
    // predicate that returns None counts as false, and one that returns a list raises an error.
    return predicate(py::cast(record, py::return_value_policy::copy)).template cast<bool>();
}

/// Creates particles or constraints, and appends their new ids to a list of the script's.
template <class Description, class Mask, class Create>
auto CreateAndList(const std::vector<Description>& descriptions, Mask mask, py::list& ids, Create create) {
    std::vector<GlobalId> newIds(descriptions.size());
    // The script's list is touched only after the creation has succeeded, and it is extended, not
    // replaced: a list [7] and two new particles give 7 followed by the two new ids.
    auto set = create(descriptions, mask, newIds.empty() ? nullptr : newIds.data());
    for (const GlobalId id : newIds) ids.append(id);
    return set;
}

using SolverClass = py::class_<Solver, std::shared_ptr<Solver>>;

void BindCreation(SolverClass& solver) {
    solver
        .def("CreateParticles",
             [](Solver& solver, const std::vector<ParticleDescription>& descriptions, ParticleInformation mask,
                py::list& ids) {
                 return CreateAndList(descriptions, mask, ids,
                                      [&](auto&&... arguments) { return solver.CreateParticles(arguments...); });
             })
        .def("CreateParticles", [](Solver& solver, const std::vector<ParticleDescription>& descriptions,
                                   ParticleInformation mask) { return solver.CreateParticles(descriptions, mask); })
        .def("CreateConstraints",
             [](Solver& solver, const std::vector<ConstraintDescription>& descriptions, ConstraintInformation mask,
                py::list& ids) {
                 return CreateAndList(descriptions, mask, ids,
                                      [&](auto&&... arguments) { return solver.CreateConstraints(arguments...); });
             })
        .def("CreateConstraints",
             [](Solver& solver, const std::vector<ConstraintDescription>& descriptions, ConstraintInformation mask) {
                 return solver.CreateConstraints(descriptions, mask);
             })
        .def("RemoveParticles", &Solver::RemoveParticles)
        .def("RemoveConstraints", &Solver::RemoveConstraints);
}

// These bindings do not release the interpreter lock, and the lambdas call straight into Python,
// so they depend on the lock being held while the solver runs them. They also capture the callable
// by reference, so the solver must be done with them when its call returns.
void BindCallbacks(SolverClass& solver) {
    // The sets are taken by value: a callable that drops the script's last reference cannot discard them meanwhile.
    solver
        .def("UpdateParticles",
             [](Solver& solver, ParticleSetHandle set, const py::object& function, ParticleInformation mask) {
                 solver.UpdateParticles(
                     set, [&](ParticleDescription& record) { CallUpdate(function, record); }, mask);
             })
        .def("UpdateConstraints",
             [](Solver& solver, ConstraintSetHandle set, const py::object& function, ConstraintInformation mask) {
                 solver.UpdateConstraints(
                     set, [&](ConstraintDescription& record) { CallUpdate(function, record); }, mask);
             })
        .def("SelectParticles",
             [](Solver& solver, ParticleSetHandle set, const py::object& predicate, ParticleInformation mask) {
                 return solver.SelectParticles(
                     set, [&](const ParticleDescription& record) { return CallPredicate(predicate, record); }, mask);
             })
        .def("SelectConstraints",
             [](Solver& solver, ConstraintSetHandle set, const py::object& predicate, ConstraintInformation mask) {
                 return solver.SelectConstraints(
                     set, [&](const ConstraintDescription& record) { return CallPredicate(predicate, record); }, mask);
             })
        .def("JoinParticleSets", &Solver::JoinParticleSets)
        .def("JoinConstraintSets", &Solver::JoinConstraintSets);
}

// Bound as plain member pointers, which carry no C++ default arguments, so scripts pass every
// argument by position.
void BindQueries(SolverClass& solver) {
    solver.def("GetParticleInformation", &Solver::GetParticleInformation)
        .def("GetConstraintInformation", &Solver::GetConstraintInformation)
        .def("GetAllParticles", &Solver::GetAllParticles)
        .def("GetAllConstraints", &Solver::GetAllConstraints)
        .def("Step", &Solver::Step)
        .def("Clear", &Solver::Clear)
        .def("AddCollidingGroupPair", &Solver::AddCollidingGroupPair)
        .def("RemoveCollidingGroupPair", &Solver::RemoveCollidingGroupPair);
}

// The updates that run natively, with no call into Python for a particle but the dictionary's lookup.

void Displace(Solver& solver, const ParticleSetHandle& set, const Ruvo_Vector3& displacement) {
    // The mask of a native update names each field that its lambda reads or writes, so a lambda
    // that starts to use another field needs a wider mask.
    solver.UpdateParticles(
        set, [&](ParticleDescription& particle) { particle.x = particle.x + displacement; },
        ParticleInformation_Position);
}

// Adds acceleration * dt whatever the mass: (0, -10, 0) over 0.1 lowers v by 1 in its second
// component, also for a particle of mass zero.
void Accelerate(Solver& solver, const ParticleSetHandle& set, const Ruvo_Vector3& acceleration, float dt) {
    solver.UpdateParticles(
        set, [&](ParticleDescription& particle) { particle.v = particle.v + acceleration * dt; },
        ParticleInformation_Velocity);
}

void Push(Solver& solver, const ParticleSetHandle& set, const Ruvo_Vector3& force, float dt) {
    solver.UpdateParticles(
        set,
        [&](ParticleDescription& particle) {
            // A force of 10 over 0.1 on a mass of 2 adds 10 * (0.1 / 2) = 0.5. Mass zero is left
            // out, as it would divide by zero.
            if (particle.mass != 0) particle.v = particle.v + force * (dt / particle.mass);
        },
        ParticleInformation_Velocity | ParticleInformation_Mass);
}

/// A vector that a script gave as a list or tuple of three numbers, read without making a `Vector3` of it, or as
/// anything else that converts to one.
Ruvo_Vector3 ToVector(const py::handle& value) {
    // The type test has to come first, because the size and item macros are valid only for lists
    // and tuples. Numbers are tested exactly too, so a bool, or a subclass of float, takes the
    // general conversion at the end.
    if ((PyList_CheckExact(value.ptr()) || PyTuple_CheckExact(value.ptr())) &&
        PySequence_Fast_GET_SIZE(value.ptr()) == 3) {
        PyObject** items = PySequence_Fast_ITEMS(value.ptr());
        const auto isNumber = [](PyObject* item) { return PyFloat_CheckExact(item) || PyLong_CheckExact(item); };
        if (isNumber(items[0]) && isNumber(items[1]) && isNumber(items[2])) {
            const double x = PyFloat_AsDouble(items[0]), y = PyFloat_AsDouble(items[1]), z = PyFloat_AsDouble(items[2]);
            // An int too large for a double, such as 10**400, sets a Python error. It must be
            // cleared before the general conversion runs, which then reports the failure in its
            // own way.
            if (!PyErr_Occurred()) return Ruvo_Vector3(float(x), float(y), float(z));
            PyErr_Clear();
        }
    }
    return value.cast<Ruvo_Vector3>();
}

/// The dictionary's value for a particle's id.
Ruvo_Vector3 Look(const py::dict& values, GlobalId id) {
    // An id without an entry raises KeyError and is not taken as a zero vector.
    return ToVector(values[py::int_(id)]);
}

// Particles of mass zero are skipped before the lookup, so the dictionary needs no entry for them.
void PushByField(Solver& solver, const ParticleSetHandle& set, const py::dict& forces, float dt) {
    solver.UpdateParticles(
        set,
        [&](ParticleDescription& particle) {
            if (particle.mass != 0) particle.v = particle.v + Look(forces, particle.id) * (dt / particle.mass);
        },
        ParticleInformation_Id | ParticleInformation_Velocity | ParticleInformation_Mass);
}

// Only the product of k1 and k2 counts. With 50 and 0.1 and a mass of 2, a particle 0.4 short of
// its target gains 0.4 * (5 / 2) = 1 in velocity along that component.
void PullTowards(Solver& solver, const ParticleSetHandle& set, const py::dict& targets, float k1, float k2) {
    solver.UpdateParticles(
        set,
        [&](ParticleDescription& particle) {
            if (particle.mass == 0) return;
            const Ruvo_Vector3 target = Look(targets, particle.id);
            particle.v = particle.v + (target - particle.x) * ((k1 * k2) / particle.mass);
        },
        ParticleInformation_Id | ParticleInformation_Position | ParticleInformation_Velocity |
            ParticleInformation_Mass);
}

// The addend is not scaled: v = (2, 0, 0) with factor 0.5 and addend (0, 1, 0) becomes (1, 1, 0).
void ScaleAndAddVelocity(Solver& solver, const ParticleSetHandle& set, float factor, const Ruvo_Vector3& addend) {
    solver.UpdateParticles(
        set, [&](ParticleDescription& particle) { particle.v = particle.v * factor + addend; },
        ParticleInformation_Velocity);
}

void BindNativeUpdates(SolverClass& solver) {
    solver.def("UpdateParticles_Displacement", Displace)
        .def("UpdateParticles_Acceleration", Accelerate)
        .def("UpdateParticles_Force", Push)
        .def("UpdateParticles_ForceField", PushByField)
        .def("UpdateParticles_ElasticForceField", PullTowards)
        .def("UpdateParticles_VelocityMulAdd", ScaleAndAddVelocity);
}

}  // namespace

py::class_<Solver, std::shared_ptr<Solver>> BindSolver(py::module_& module) {
    SolverClass solver(module, "Solver");
    solver.def(py::init<>()).def("SetParameters", &Solver::SetParameters).def("GetParameters", &Solver::GetParameters);
    BindCreation(solver);
    BindCallbacks(solver);
    BindQueries(solver);
    BindNativeUpdates(solver);
    return solver;
}

// Neither class has a constructor, so scripts get sets only from other calls. Python also uses
// __len__ for truth, so an empty set tests as false.
void BindSets(py::module_& module) {
    // A set whose solver is gone is empty.
    py::class_<ParticleSetHandle>(module, "ParticleSet").def("__len__", &ParticleSetHandle::GetCount);
    py::class_<ConstraintSetHandle>(module, "ConstraintSet").def("__len__", &ConstraintSetHandle::GetCount);
}

}  // namespace Quorvel::Plugins::Ruvo
