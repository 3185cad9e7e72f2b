/*
 * Registers the value types that scripts exchange with the solver: vectors, quaternions, id
 * arrays, meshes, particle and constraint descriptions, their type and mask enums and the solver's
 * parameters, besides a few logging functions. Descriptions are plain records that scripts fill
 * through a constructor with keyword defaults or through attributes, and then pass to the solver's
 * calls. A particle description refers to its mesh by address only, so the bindings tie the
 * lifetimes of the Python objects together. The order of registration matters, because some
 * constructors have defaults of types registered earlier.
 */
#include "NativeTools/Log.h"
#include "NativeTools/Log/Writers.h"
#include "Plugins/Ruvo/Python/RuvoBindings.h"
#include "Plumara/Python/WrapMatrix.h"

namespace Quorvel::Plugins::Ruvo {

using namespace Quorvel::Ruvo;
namespace {

/// A radius or a stiffness: one number for all three components, or three.
Ruvo_Vector3 VectorFromScalarOrList(const py::object& value) {
    // Takes subclasses of float too, and repeats the number: 0.5 gives (0.5, 0.5, 0.5).
    if (PyFloat_Check(value.ptr())) return Ruvo_Vector3::Filled(static_cast<float>(PyFloat_AsDouble(value.ptr())));
    if (PyLong_Check(value.ptr())) {
        // As a 64-bit number cut to 32 bits, as the solver's integers are.
        const std::int64_t number = value.cast<std::int64_t>();
        // The cut keeps the low 32 bits, so 4294967297, which is 2^32 + 1, gives (1, 1, 1). A
        // number that does not fit 64 bits already fails in the cast above. True and False come
        // here as well, since Python's bool is an int, and give ones and zeros.
        return Ruvo_Vector3::Filled(static_cast<float>(static_cast<std::int32_t>(number)));
    }
    return value.cast<Ruvo_Vector3>();
}

// Negative indices are refused and do not count from the end as in a Python list. The IndexError
// for index 4 is also what ends a script's for loop over an IdArray, as the class has no __iter__
// and Python then calls __getitem__ with 0, 1, 2 and so on until that error.
int CheckIdIndex(int index) {
    if (index < 0 || index > 3) throw py::index_error("index out of range: " + std::to_string(index));
    return index;
}

// One instance serves as both __str__ and __repr__ of a type, so the two give the same text.
template <class Type>
py::str Text(const Type& value) {
    return ToString(value);
}

// Both reset functions return the count that they cleared, so a script can call one before and
// after some work to learn how many entries the work logged. LogWarning passes the script's text
// as an argument, not as the format, so braces in it are printed as they are.
void BindLogCounters(py::module_& module) {
    // An exchange, so that an entry counted meanwhile is not lost.
    module.def("ResetLogErrorCount", [] { return Log::ErrorCounter::GetInstance().errors.exchange(0); });
    module.def("ResetLogWarningCount", [] { return Log::ErrorCounter::GetInstance().warnings.exchange(0); });
    // A script's warning reaches the console and the log file as the plug-in's own do.
    module.def("LogWarning", [](const std::string& text) { QV_LOG_WARNING("{}", text); });
}

// The imag attribute refers to the vector inside the quaternion, whereas Imag() returns a copy, so
// changes to the latter's result do not reach the quaternion. With py::is_operator, a comparison
// with an object of another type yields False where it would otherwise raise a TypeError.
void BindQuaternion(py::module_& module) {
    py::class_<Ruvo_Quaternion>(module, "Quaternion")
        .def(py::init<>())
        .def(py::init([](float real, const Ruvo_Vector3& imag) { return Ruvo_Quaternion(real, imag); }))
        .def_readwrite("real", &Ruvo_Quaternion::real)
        .def_readwrite("imag", &Ruvo_Quaternion::imag)
        .def("Real", &Ruvo_Quaternion::GetReal)
        .def("Imag", [](const Ruvo_Quaternion& quaternion) { return quaternion.imag; })
        .def("__str__", Text<Ruvo_Quaternion>)
        .def("__repr__", Text<Ruvo_Quaternion>)
        .def(
            "__eq__", [](const Ruvo_Quaternion& a, const Ruvo_Quaternion& b) { return a == b; }, py::is_operator());
}

void BindIdArray(py::module_& module) {
    py::class_<Ruvo_IdArray>(module, "IdArray", py::buffer_protocol())
        .def_buffer([](Ruvo_IdArray& ids) {
            // The buffer describes the array's own memory as one dimension of four elements, so a
            // NumPy view made from it without a copy reads and writes the same ids. The 4 here and
            // the upper bound in CheckIdIndex have to agree with the array's size.
            return py::buffer_info(ids.data(), sizeof(GlobalId), py::format_descriptor<GlobalId>::format(), 1, {4},
                                   {sizeof(GlobalId)});
        })
        .def(py::init([] { return Ruvo_IdArray{}; }))
        .def(py::init([](const py::sequence& items) {
            Ruvo_IdArray ids{};
            // Missing ids stay zero and surplus ones are ignored: [5, 6] gives 5, 6, 0, 0, and [1,
            // 2, 3, 4, 5] gives 1, 2, 3, 4.
            const std::size_t count = std::min<std::size_t>(items.size(), ids.size());
            for (std::size_t i = 0; i < count; ++i) ids[i] = items[i].cast<GlobalId>();
            return ids;
        }))
        .def("__getitem__", [](const Ruvo_IdArray& ids, int index) { return ids[CheckIdIndex(index)]; })
        .def("__setitem__", [](Ruvo_IdArray& ids, int index, GlobalId id) { ids[CheckIdIndex(index)] = id; })
        .def("__len__", [](const Ruvo_IdArray& ids) { return ids.size(); })
        .def("__str__", Text<Ruvo_IdArray>)
        .def("__repr__", Text<Ruvo_IdArray>)
        .def(
            "__eq__", [](const Ruvo_IdArray& a, const Ruvo_IdArray& b) { return a == b; }, py::is_operator());
    // Lets scripts pass a plain list wherever an IdArray is expected, such as particleIds=[1, 2].
    // It goes through the sequence constructor above and has to follow the registration of the
    // class, without which pybind11 raises an error.
    py::implicitly_convertible<py::sequence, Ruvo_IdArray>();
}

// Scripts can only make an empty mesh and fill it. The handle's other constructor, from a mesh's
// address, is not offered to them; the polygonMesh attribute of particle descriptions uses it.
void BindPolygonMesh(py::module_& module) {
    py::class_<PolygonMeshHandle>(module, "PolygonMesh")
        .def(py::init<>())
        .def("SetVertices",
             [](PolygonMeshHandle& mesh, const std::vector<Ruvo_Vector3>& vertices) { mesh.SetVertices(vertices); })
        .def("SetTriangles",
             [](PolygonMeshHandle& mesh, const std::vector<int>& indices) { mesh.SetTriangles(indices); })
        .def("GetVertices", &PolygonMeshHandle::GetVertices)
        .def("GetTriangles", &PolygonMeshHandle::GetTriangles)
        .def("GetVertexCount", &PolygonMeshHandle::GetVertexCount)
        .def("GetFaceCount", &PolygonMeshHandle::GetFaceCount)
        .def("__str__", Text<PolygonMeshHandle>)
        .def("__repr__", Text<PolygonMeshHandle>);
}

// The values are not exported to the module, so scripts write ParticleType.PBD_Particle.
void BindParticleType(py::module_& module) {
    py::enum_<Ruvo_ParticleType>(module, "ParticleType")
        .value("PBD_Particle", ParticleType_PBD_Particle)
        .value("CollisionSphere", ParticleType_CollisionSphere)
        .value("CollisionMesh", ParticleType_CollisionMesh)
        .value("CollisionPlane", ParticleType_CollisionPlane)
        .value("PBD_Elaston", ParticleType_PBD_Elaston)
        .value("PBD_ElastonEllipsoid", ParticleType_PBD_ElastonEllipsoid);
}

/// A constructor of particle descriptions, whose rotation is given by `Rotation...`: whole, or in the parts that
/// scripts of before pass. The record holds only the mesh's address, so the Python object keeps the mesh that it was
/// given alive.
template <class... Rotation, class... RotationArguments>
void AddParticleConstructor(py::class_<ParticleDescription>& particle, const char* documentation,
                            RotationArguments... rotationArguments) {
    // keep_alive counts the object under construction as 1, so the constructor's own arguments
    // start at 2. Nine stand before the rotation and the mesh is the third after it, which makes 1
    // + 9 + 3 = 13 plus the rotation's arguments: 14 for a quaternion, 15 for its two parts. An
    // argument added before the mesh has to raise the 13.
    constexpr std::size_t MeshArgument = 13 + sizeof...(Rotation);
    const Ruvo_Vector3 zero, ones(1, 1, 1);
    particle.def(py::init([](GlobalId id, const Ruvo_Vector3& x, const Ruvo_Vector3& v, float mass, ParticleType type,
                             const py::object& radius, Ruvo_CollisionGroup collisionGroup, float friction,
                             float restitution, Rotation... rotation, const Ruvo_Vector3& angularVelocity,
                             const Ruvo_Vector3& inertia, const PolygonMeshHandle* mesh) {
                     ParticleDescription description;
                     description.id = id;
                     description.x = x;
                     description.v = v;
                     description.mass = mass;
                     description.type = type;
                     description.collisionGroup = collisionGroup;
                     // The radius arrives as an untyped object so that pybind11 lets both a number
                     // and three components through to this conversion.
                     description.radius = VectorFromScalarOrList(radius);
                     description.frictionCoefficient = friction;
                     description.restitutionCoefficient = restitution;
                     // The pack expands to a copy of the given quaternion or to its construction
                     // from a real part and a vector.
                     description.rotation = Ruvo_Quaternion(rotation...);
                     description.angularVelocity = angularVelocity;
                     description.inertiaMoment = inertia;
                     // Passing None for the mesh, which is the default, arrives as a null pointer;
                     // keep_alive then has nothing to hold.
                     description.polygonMesh = mesh ? mesh->Get() : nullptr;
                     return description;
                 }),
                 documentation, py::arg("id") = 0, py::arg("x") = zero, py::arg("v") = zero, py::arg("mass") = 1.0f,
                 py::arg("type") = ParticleType_PBD_Particle, py::arg("radius") = 0.0, py::arg("collisionGroup") = 0,
                 py::arg("frictionCoefficient") = 0.0f, py::arg("restitutionCoefficient") = 1.0f, rotationArguments...,
                 py::arg("angularVelocity") = zero, py::arg("inertia") = ones, py::arg("polygonMesh") = py::none(),
                 py::keep_alive<1, MeshArgument>());
}

void BindParticleDescription(py::module_& module) {
    py::class_<ParticleDescription> particle(module, "ParticleDescription");
    // This overload is registered first, so it takes the calls that give no rotation at all. The
    // one below is reached by its keywords, or by a number in the tenth position.
    AddParticleConstructor<const Ruvo_Quaternion&>(particle, "docs", py::arg("rotation") = Ruvo_Quaternion::Identity());
    AddParticleConstructor<float, const Ruvo_Vector3&>(particle, "Deprecated, will be removed",
                                                       py::arg("rotationQReal") = 1.0f,
                                                       py::arg("rotationQImag") = Ruvo_Vector3());
    // The radius attribute bypasses VectorFromScalarOrList, so it takes only what converts to a
    // vector. The polygonMesh setter is wrapped in a cpp_function so that keep_alive applies to
    // it: 1 is the description, 2 the mesh. A mesh that is replaced later stays alive until the
    // description goes, as keep_alive only adds references.
    particle.def_readwrite("id", &ParticleDescription::id)
        .def_readwrite("x", &ParticleDescription::x)
        .def_readwrite("v", &ParticleDescription::v)
        .def_readwrite("mass", &ParticleDescription::mass)
        .def_readwrite("type", &ParticleDescription::type)
        .def_readwrite("collisionGroup", &ParticleDescription::collisionGroup)
        .def_readwrite("radius", &ParticleDescription::radius)
        .def_readwrite("frictionCoefficient", &ParticleDescription::frictionCoefficient)
        .def_readwrite("restitutionCoefficient", &ParticleDescription::restitutionCoefficient)
        .def_readwrite("rotation", &ParticleDescription::rotation)
        .def_readwrite("angularVelocity", &ParticleDescription::angularVelocity)
        .def_readwrite("inertiaMoment", &ParticleDescription::inertiaMoment)
        .def_property(
            "polygonMesh",
            // A view, which leaves the mesh alone when it goes.
            [](const ParticleDescription& particle) -> std::optional<PolygonMeshHandle> {
                // A description without a mesh reads as None. Otherwise each read makes a new
                // Python object, so two reads are never the same object under Python's "is".
                if (!particle.polygonMesh) return std::nullopt;
                return PolygonMeshHandle(particle.polygonMesh);
            },
            py::cpp_function([](ParticleDescription& particle,
                                const PolygonMeshHandle* mesh) { particle.polygonMesh = mesh ? mesh->Get() : nullptr; },
                             py::keep_alive<1, 2>()))
        .def("__str__", Text<ParticleDescription>)
        .def("__repr__", Text<ParticleDescription>);
}

template <class Mask>
void AddUnion(py::enum_<Mask>& mask) {
    // An enum registered without py::arithmetic has no | operator in Python, so scripts could not
    // combine fields, as in Position | Velocity, without this.
    mask.def("__or__", [](Mask a, Mask b) { return a | b; });
}

void BindParticleInformation(py::module_& module) {
    // The All value is the default for particles in the solver's UpdateObjectsFromCapture, so this
    // enum has to be registered before that method.
    py::enum_<Ruvo_ParticleInformation> mask(module, "ParticleInformation");
    mask.value("None", ParticleInformation_None)
        .value("Id", ParticleInformation_Id)
        .value("Position", ParticleInformation_Position)
        .value("Velocity", ParticleInformation_Velocity)
        .value("Mass", ParticleInformation_Mass)
        .value("Type", ParticleInformation_Type)
        .value("CollisionGroup", ParticleInformation_CollisionGroup)
        .value("Radius", ParticleInformation_Radius)
        .value("FrictionCoefficient", ParticleInformation_FrictionCoefficient)
        .value("RestitutionCoefficient", ParticleInformation_RestitutionCoefficient)
        .value("PolygonMesh", ParticleInformation_PolygonMesh)
        .value("Rotation", ParticleInformation_Rotation)
        .value("AngularVelocity", ParticleInformation_AngularVelocity)
        .value("InertiaMoment", ParticleInformation_InertiaMoment)
        .value("All", ParticleInformation_All);
    AddUnion(mask);
}

// Has to precede BindConstraintDescription, whose constructor has PBD_Distance as a default.
void BindConstraintType(py::module_& module) {
    py::enum_<Ruvo_ConstraintType>(module, "ConstraintType")
        .value("PBD_Distance", ConstraintType_PBD_Distance)
        .value("PBD_Bending", ConstraintType_PBD_Bending)
        .value("PBD_StretchShear", ConstraintType_PBD_StretchShear)
        .value("PBD_BendTwist", ConstraintType_PBD_BendTwist)
        .value("XPBD_Distance", ConstraintType_XPBD_Distance)
        .value("XPBD_Bending", ConstraintType_XPBD_Bending)
        .value("XPBD_StretchShear", ConstraintType_XPBD_StretchShear)
        .value("XPBD_BendTwist", ConstraintType_XPBD_BendTwist)
        .value("XPBD_DistanceX", ConstraintType_XPBD_DistanceX)
        .value("ColliderCapsule", ConstraintType_ColliderCapsule)
        .value("PBD_ElastonStretchShear", ConstraintType_PBD_ElastonStretchShear)
        .value("PBD_ElastonBendTwist", ConstraintType_PBD_ElastonBendTwist)
        .value("XPBD_ElastonStretchShear", ConstraintType_XPBD_ElastonStretchShear)
        .value("XPBD_ElastonBendTwist", ConstraintType_XPBD_ElastonBendTwist)
        .value("PBD_ElastonCosserat", ConstraintType_PBD_ElastonCosserat)
        .value("PBD_ShapeMatching", ConstraintType_PBD_ShapeMatching)
        .value("PBD_ElastonShapeMatching", ConstraintType_PBD_ElastonShapeMatching)
        .value("PBD_ElastonStretchShear2", ConstraintType_PBD_ElastonStretchShear2);
}

void BindConstraintDescription(py::module_& module) {
    // The default id array is converted once, here, and shared by all calls, but the constructor
    // copies it into the record, so changing one description's ids does not affect the next. The
    // particleIds attribute refers into the record, so description.particleIds[0] = 5 changes the
    // description itself.
    py::class_<ConstraintDescription>(module, "ConstraintDescription")
        .def(py::init([](GlobalId id, ConstraintType type, const Ruvo_IdArray& particleIds, const py::object& stiffness,
                         Ruvo_CollisionGroup collisionGroup, float radius, float friction, float restitution) {
                 ConstraintDescription constraint;
                 constraint.id = id;
                 constraint.type = type;
                 constraint.particleIds = particleIds;
                 // The default of 1.0 becomes (1, 1, 1). The radius below is a single float,
                 // unlike that of a particle, and takes no list.
                 constraint.stiffness = VectorFromScalarOrList(stiffness);
                 constraint.collisionGroup = collisionGroup;
                 constraint.radius = radius;
                 constraint.frictionCoefficient = friction;
                 constraint.restitutionCoefficient = restitution;
                 return constraint;
             }),
             "docs", py::arg("id") = 0, py::arg("type") = ConstraintType_PBD_Distance,
             py::arg("particleIds") = Ruvo_IdArray{}, py::arg("stiffness") = 1.0, py::arg("collisionGroup") = 0,
             py::arg("radius") = 0.0f, py::arg("frictionCoefficient") = 0.0f, py::arg("restitutionCoefficient") = 1.0f)
        .def_readwrite("id", &ConstraintDescription::id)
        .def_readwrite("type", &ConstraintDescription::type)
        .def_readwrite("particleIds", &ConstraintDescription::particleIds)
        .def_readwrite("stiffness", &ConstraintDescription::stiffness)
        .def_readwrite("collisionGroup", &ConstraintDescription::collisionGroup)
        .def_readwrite("radius", &ConstraintDescription::radius)
        .def_readwrite("frictionCoefficient", &ConstraintDescription::frictionCoefficient)
        .def_readwrite("restitutionCoefficient", &ConstraintDescription::restitutionCoefficient)
        .def("__str__", Text<ConstraintDescription>)
        .def("__repr__", Text<ConstraintDescription>);
}

void BindConstraintInformation(py::module_& module) {
    py::enum_<Ruvo_ConstraintInformation> mask(module, "ConstraintInformation");
    mask.value("None", ConstraintInformation_None)
        .value("Id", ConstraintInformation_Id)
        .value("Type", ConstraintInformation_Type)
        .value("ParticleIds", ConstraintInformation_ParticleIds)
        .value("Stiffness", ConstraintInformation_Stiffness)
        .value("CollisionGroup", ConstraintInformation_CollisionGroup)
        .value("Radius", ConstraintInformation_Radius)
        .value("FrictionCoefficient", ConstraintInformation_FrictionCoefficient)
        .value("RestitutionCoefficient", ConstraintInformation_RestitutionCoefficient)
        .value("All", ConstraintInformation_All);
    AddUnion(mask);
}

// There is no constructor, so a script starts from the object that the solver's GetParameters
// returns and hands it to SetParameters. hasOpenCL can only be read.
void BindSolverParams(py::module_& module) {
    py::class_<Ruvo_SolverParams>(module, "SolverParams")
        .def_readwrite("positionIterCount", &Ruvo_SolverParams::positionIterCount)
        .def_readwrite("velocityIterCount", &Ruvo_SolverParams::velocityIterCount)
        .def_readwrite("contactIterCount", &Ruvo_SolverParams::contactIterCount)
        .def_readwrite("maxSpeed", &Ruvo_SolverParams::maxSpeed)
        .def_readwrite("minSpeed", &Ruvo_SolverParams::minSpeed)
        .def_readwrite("collisionTolerance", &Ruvo_SolverParams::collisionTolerance)
        .def_readwrite("contactStiffnessParticleRigidBody", &Ruvo_SolverParams::contactStiffnessParticleRigidBody)
        .def_readwrite("contactStiffnessRigidBody", &Ruvo_SolverParams::contactStiffnessRigidBody)
        .def_readonly("hasOpenCL", &Ruvo_SolverParams::hasOpenCL)
        .def_readwrite("pbdParticleFrictionCoefficient", &Ruvo_SolverParams::pbdParticleFrictionCoefficient)
        .def_readwrite("pbdParticleRestitutionCoefficient", &Ruvo_SolverParams::pbdParticleRestitutionCoefficient)
        .def("__str__", Text<Ruvo_SolverParams>)
        .def("__repr__", Text<Ruvo_SolverParams>);
}

}  // namespace

// pybind11 converts default arguments when a constructor is defined and raises an error if their
// type is not yet known. So Vector3, Quaternion and ParticleType have to come before
// ParticleDescription, and IdArray and ConstraintType before ConstraintDescription. A new default
// of a registered type adds to this order.
void BindValueTypes(py::module_& module) {
    BindLogCounters(module);
    Geometry::Python::WrapMatrix<Ruvo_Vector3>(module, "Vector3");
    BindQuaternion(module);
    BindIdArray(module);
    BindPolygonMesh(module);
    BindParticleType(module);
    BindParticleDescription(module);
    BindParticleInformation(module);
    BindConstraintType(module);
    BindConstraintDescription(module);
    BindConstraintInformation(module);
    BindSolverParams(module);
}

}  // namespace Quorvel::Plugins::Ruvo
