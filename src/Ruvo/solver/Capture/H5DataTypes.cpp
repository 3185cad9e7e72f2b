/*
 * Describes the capture records to HDF5 as compound types, so that arrays of the C++ structs can
 * be transferred without copying field by field. HDF5 pairs the members of a file's type with
 * those in memory by name, so the names are part of the file format, while the offsets follow the
 * structs. The types are built from the bottom up: vectors and id arrays first, then the records
 * that contain them. For some versions `Has` swaps a vector for a single float or leaves a member
 * out.
 */
#include "Ruvo/solver/Capture/H5DataTypes.h"

#include <algorithm>
#include <cstddef>

#include "Ruvo/RuvoTypes.h"
#include "Ruvo/solver/Engines/ISolverEngine.h"

namespace Quorvel::Ruvo {
namespace {

using H5::PredType;

// One field of a record. It refers to its type without owning it, so a `Member` must not outlive
// the expression that lists it.
struct Member {
    const char* name;
    std::size_t offset;
    const H5::DataType& type;
    // False drops the field from the type. Offsets are absolute, so the other members stay where
    // they are.
    bool isPresent = true;
};

// The prefix becomes part of each stored name: "mass" is stored as
// "Ruvo.ParticleDescription.mass". Changing a prefix therefore breaks the match with existing
// files.
template <class Record>
H5::CompType MakeCompound(const std::string& prefix, std::initializer_list<Member> members) {
    // The full size of the struct, padding and omitted members included, is the stride from one
    // array element to the next. `insertMember` throws if a member overlaps another or reaches
    // past this size.
    H5::CompType compound(sizeof(Record));
    for (const Member& member : members)
        if (member.isPresent) compound.insertMember(prefix + member.name, member.offset, member.type);
    return compound;
}

// The offsets are written out for three packed floats, which the size of 12 asserted in
// RuvoTypes.h bears out.
H5::DataType MakeVectorType() {
    const H5::DataType& real = PredType::NATIVE_FLOAT;
    return MakeCompound<Ruvo_Vector3>("Ruvo.Vector3.", {{"x", 0, real}, {"y", 4, real}, {"z", 8, real}});
}

// The double counterpart, 24 bytes in steps of 8. It has its own prefix, so its members never
// match those of the float vector.
H5::DataType MakeWideVectorType() {
    const H5::DataType& real = PredType::NATIVE_DOUBLE;
    return MakeCompound<Geometry::Vector3d>("Ruvo.Vector3d.", {{"x", 0, real}, {"y", 8, real}, {"z", 16, real}});
}

// All four ids are stored whatever the constraint's type, even though a distance constraint uses
// just "0" and "1".
H5::DataType MakeIdArrayType() {
    const H5::DataType& id = PredType::NATIVE_UINT;
    return MakeCompound<IdArray>("Ruvo.IdArray.", {{"0", 0, id}, {"1", 4, id}, {"2", 8, id}, {"3", 12, id}});
}

}  // namespace

// Versions above `InertiaMoment` are capped to it and share its path; lower ones get their own
// number.
std::string H5DataTypes::RuvoCaptureDatasetName() const {
    // Version 4 has no group of its own.
    return "/RuvoCaptureV" + std::to_string(std::min<int>(version_, InertiaMoment));
}

H5::CompType H5DataTypes::ParticleDescriptionType() const {
    using P = ParticleDescription;
    const H5::DataType vector = MakeVectorType();
    const H5::DataType& real = PredType::NATIVE_FLOAT;
    // Where the radius is a single float, it covers the first coordinate alone: `radius` starts at
    // byte 40, so bytes 44 to 51 are neither read nor written. Spheres lose nothing by that, as
    // they use the first coordinate. The mesh handle travels as a 64-bit integer, which fits
    // because pointers have 8 bytes in the asserted layout of 112.
    return MakeCompound<P>("Ruvo.ParticleDescription.",
                           {{"id", offsetof(P, id), PredType::NATIVE_UINT},
                            {"x", offsetof(P, x), vector},
                            {"v", offsetof(P, v), vector},
                            {"mass", offsetof(P, mass), real},
                            {"type", offsetof(P, type), PredType::NATIVE_INT},
                            {"collisionGroup", offsetof(P, collisionGroup), PredType::NATIVE_UINT32},
                            {"radius", offsetof(P, radius), Has(RadiusVector) ? vector : real},
                            {"frictionCoefficient", offsetof(P, frictionCoefficient), real},
                            {"restitutionCoefficient", offsetof(P, restitutionCoefficient), real},
                            {"rotationQReal", offsetof(P, rotation.real), real},
                            {"rotationQImag", offsetof(P, rotation.imag), vector},
                            {"angularVelocity", offsetof(P, angularVelocity), vector},
                            {"inertiaMoment", offsetof(P, inertiaMoment), vector, Has(InertiaMoment)},
                            {"polygonMesh", offsetof(P, polygonMesh), PredType::NATIVE_INT64}});
}

H5::CompType H5DataTypes::ConstraintDescriptionType() const {
    using C = ConstraintDescription;
    const H5::DataType vector = MakeVectorType();
    const H5::DataType& real = PredType::NATIVE_FLOAT;
    // A scalar stiffness works like a scalar radius: it fills bytes 24 to 27, and the other two
    // coordinates, up to byte 35, are left alone.
    return MakeCompound<C>("Ruvo.ConstraintDescription.",
                           {{"id", offsetof(C, id), PredType::NATIVE_UINT},
                            {"type", offsetof(C, type), PredType::NATIVE_INT},
                            {"particleIds", offsetof(C, particleIds), MakeIdArrayType()},
                            {"stiffness", offsetof(C, stiffness), Has(StiffnessVector) ? vector : real},
                            {"collisionGroup", offsetof(C, collisionGroup), PredType::NATIVE_UINT32},
                            {"radius", offsetof(C, radius), real},
                            {"frictionCoefficient", offsetof(C, frictionCoefficient), real},
                            {"restitutionCoefficient", offsetof(C, restitutionCoefficient), real}});
}

H5::CompType H5DataTypes::PolygonMeshType() const {
    // In memory a variable-length member is a length and a pointer, so the record has a fixed size
    // however large the mesh. The arrays must stay alive during a write, and memory that HDF5
    // allocates on a read has to be reclaimed.
    const H5::VarLenType vectors(MakeVectorType()), indices(PredType::NATIVE_UINT32);
    return MakeCompound<MeshRecord>("Ruvo.PolygonMesh.",
                                    {{"vertices", offsetof(MeshRecord, vertices), vectors},
                                     {"faces", offsetof(MeshRecord, faces), indices},
                                     {"vertexVelocities", offsetof(MeshRecord, vertexVelocities), vectors}});
}

H5::CompType H5DataTypes::ParticleRemainderType() const {
    using R = ParticleRemainder;
    // The 24 bytes of the wide position and 16 of the rotation make 40, so there is no padding.
    // The second check also guards the offsets written out in `MakeWideVectorType`.
    static_assert(sizeof(R) == 40 && sizeof(Geometry::Vector3d) == 24);
    return MakeCompound<R>("Ruvo.ParticleRemainder.",
                           {{"position", offsetof(R, position), MakeWideVectorType()},
                            {"rotationQReal", offsetof(R, rotation.real), PredType::NATIVE_FLOAT},
                            {"rotationQImag", offsetof(R, rotation.imag), MakeVectorType()}});
}

H5::CompType H5DataTypes::RodSegmentType() const {
    using S = RodSegmentState;
    // Two ids, two quaternions and a vector: 8 + 16 + 16 + 12 = 52, with no gap. A field added to
    // the struct fails here until it is listed below too.
    static_assert(sizeof(S) == 52);
    const H5::DataType vector = MakeVectorType();
    const H5::DataType& real = PredType::NATIVE_FLOAT;
    // The two ends are separate members, the second 4 bytes after the first, because the id array
    // type describes four ids and would run into the rotation.
    return MakeCompound<S>("Ruvo.RodSegment.", {{"end0", offsetof(S, ends), PredType::NATIVE_UINT},
                                                {"end1", offsetof(S, ends) + sizeof(GlobalId), PredType::NATIVE_UINT},
                                                {"rotationQReal", offsetof(S, rotation.real), real},
                                                {"rotationQImag", offsetof(S, rotation.imag), vector},
                                                {"remainderQReal", offsetof(S, remainder.real), real},
                                                {"remainderQImag", offsetof(S, remainder.imag), vector},
                                                {"angularVelocity", offsetof(S, angularVelocity), vector}});
}

}  // namespace Quorvel::Ruvo
