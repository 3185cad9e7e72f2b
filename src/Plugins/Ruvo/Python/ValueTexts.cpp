/*
 * Writes solver values as bracketed text on one line. Each ToString fills a stream of its own from
 * MakeTextStream, using small writers for components, quaternions and lists. The texts of larger
 * values nest those of smaller ones: a particle contains its mesh, and a constraint its id array.
 */
#include "Plugins/Ruvo/Python/RuvoBindings.h"
#include "Plumara/Python/WrapMatrix.h"

namespace Quorvel::Plugins::Ruvo {

using namespace Quorvel::Ruvo;
namespace {

using Geometry::Python::MakeTextStream;

/// The three components without brackets.
void WriteComponents(std::ostream& stream, const Ruvo_Vector3& vector) {
    stream << vector[0] << ", " << vector[1] << ", " << vector[2];
}

// The order is real, imag[0], imag[1], imag[2], so the text cannot be read back in storage order.
void WriteQuaternion(std::ostream& stream, const Ruvo_Quaternion& quaternion) {
    // The real part comes first, although it is stored last.
    stream << '[' << quaternion.real << ", ";
    WriteComponents(stream, quaternion.imag);
    stream << ']';
}

// `Range` is deduced from `items` alone, and the type of `write` follows from it, so a writer must
// take exactly the range's value_type by const reference. An empty range gives "[]".
template <class Range>
void WriteList(std::ostream& stream, const Range& items,
               void (*write)(std::ostream&, const typename Range::value_type&)) {
    stream << '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) stream << ", ";
        write(stream, items[i]);
    }
    stream << ']';
}

// Takes the same path as the x and v of a particle, so that vectors look alike in all these texts;
// WriteComponents would leave out what that ToString puts around them.
void WriteVertex(std::ostream& stream, const Ruvo_Vector3& vertex) {
    stream << Geometry::Python::ToString(vertex);
}

// Serves as a function pointer for WriteList, which is why callers name the type, as in
// WriteNumber<int>.
template <class T>
void WriteNumber(std::ostream& stream, const T& number) {
    stream << number;
}

}  // namespace

std::string ToString(const Ruvo_Quaternion& quaternion) {
    std::ostringstream stream = MakeTextStream();
    WriteQuaternion(stream, quaternion);
    return stream.str();
}

// Every slot of the array is written, whatever it holds.
std::string ToString(const Ruvo_IdArray& ids) {
    std::ostringstream stream = MakeTextStream();
    WriteList(stream, ids, WriteNumber<GlobalId>);
    return stream.str();
}

std::string ToString(const PolygonMeshHandle& mesh) {
    std::ostringstream stream = MakeTextStream();
    stream << "[vertices: ";
    WriteList(stream, mesh.GetVertices(), WriteVertex);
    stream << ", faces: ";
    // The indices come out as one flat list, not grouped by triangle.
    WriteList(stream, mesh.GetTriangles(), WriteNumber<int>);
    stream << ']';
    return stream.str();
}

// The id comes first without a label. The radius has three numbers without brackets, parted by the
// same ", " as the fields, so a reader of the text must go by the labels and not by counting
// commas. The braces around the type make it a number and reject a narrowing conversion.
std::string ToString(const ParticleDescription& particle) {
    std::ostringstream stream = MakeTextStream();
    stream << '[' << particle.id << ", x:" << Geometry::Python::ToString(particle.x)
           << ", v:" << Geometry::Python::ToString(particle.v) << ", mass:" << particle.mass
           << ", type:" << std::uint32_t{particle.type} << ", radius:";
    WriteComponents(stream, particle.radius);
    stream << ", collisionGroup:" << particle.collisionGroup << ", frictionCoefficient:" << particle.frictionCoefficient
           << ", restitutionCoefficient:" << particle.restitutionCoefficient << ", polygonMesh:";
    // The handle is built only for a set mesh, since its ToString goes through the vertices and
    // faces; otherwise the text has Python's word for no value.
    if (particle.polygonMesh) {
        stream << ToString(PolygonMeshHandle(particle.polygonMesh));
    } else {
        stream << "None";
    }
    stream << ", rotation:";
    WriteQuaternion(stream, particle.rotation);
    stream << ", angularVelocity:" << Geometry::Python::ToString(particle.angularVelocity) << ']';
    return stream.str();
}

std::string ToString(const ConstraintDescription& constraint) {
    std::ostringstream stream = MakeTextStream();
    // Stiffness, like a particle's radius, is three bare numbers, while the ids keep the brackets
    // of their own ToString.
    stream << '[' << constraint.id << ", type:" << std::uint32_t{constraint.type}
           << ", particleIds:" << ToString(constraint.particleIds) << ", stiffness:";
    WriteComponents(stream, constraint.stiffness);
    stream << ", radius:" << constraint.radius << ", collisionGroup:" << constraint.collisionGroup
           << ", frictionCoefficient:" << constraint.frictionCoefficient
           << ", restitutionCoefficient:" << constraint.restitutionCoefficient << ']';
    return stream.str();
}

// Unlike the other texts, this one has a space inside each outer bracket. hasOpenCL passes through
// int so that it is written as a number.
std::string ToString(const Ruvo_SolverParams& params) {
    std::ostringstream stream = MakeTextStream();
    stream << "[ positionIterCount:" << params.positionIterCount << ", velocityIterCount:" << params.velocityIterCount
           << ", contactIterCount:" << params.contactIterCount << ", maxSpeed:" << params.maxSpeed
           << ", minSpeed:" << params.minSpeed << ", collisionTolerance:" << params.collisionTolerance
           << ", contactStiffnessParticleRigidBody:" << params.contactStiffnessParticleRigidBody
           << ", contactStiffnessRigidBody:" << params.contactStiffnessRigidBody
           << ", hasOpenCL:" << int{params.hasOpenCL}
           << ", pbdParticleFrictionCoefficient:" << params.pbdParticleFrictionCoefficient
           << ", pbdParticleRestitutionCoefficient:" << params.pbdParticleRestitutionCoefficient << " ]";
    return stream.str();
}

}  // namespace Quorvel::Plugins::Ruvo
