#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>

#include "NativeTools/Log.h"
#include "NativeTools/PendingFile.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Ruvo/solver/Capture/H5DataTypes.h"
#include "Ruvo/solver/Capture/StateCapture.h"
#include "Ruvo/solver/Capture/StoredRecords.h"
#include "Ruvo/solver/Contacts/Coefficients.h"
#include "Ruvo/solver/Reach.h"

namespace Quorvel::Ruvo {
namespace {

using MeshDescription = StateCapture::PolygonMeshDescription;

void LogFailure(const char* message, const std::string& fileName) {
    QV_LOG_ERROR("{}; filePath: {}", message, fileName);
}

template <class T>
hvl_t ToSequence(const std::vector<T>& values) {
    return {values.size(), const_cast<T*>(values.data())};
}

template <class T>
std::vector<T> FromSequence(const hvl_t& sequence) {
    const T* values = static_cast<const T*>(sequence.p);
    return {values, values + sequence.len};
}

/// HDF5 writes the bytes between the members too, which would otherwise be whatever was in memory.
std::vector<ParticleDescription> ClearPadding(std::vector<ParticleDescription> particles) {
    constexpr std::size_t First = offsetof(ParticleDescription, inertiaMoment) + sizeof(Ruvo_Vector3);
    for (ParticleDescription& particle : particles) {
        std::memset(reinterpret_cast<char*>(&particle) + First, 0, offsetof(ParticleDescription, polygonMesh) - First);
    }
    return particles;
}

template <class Record>
H5::DataSet WriteRecords(H5::H5File& file, const std::string& name, const H5::DataType& type,
                         const std::vector<Record>& records) {
    const hsize_t count = records.size();
    H5::DataSet dataSet = file.createDataSet(name, type, H5::DataSpace(1, &count));
    if (count > 0) dataSet.write(records.data(), type);
    return dataSet;
}

/// The bytes of a capture's file. It is put together in memory, because HDF5 does not survive a write that fails while
/// it closes a file: the process then crashes when it ends.
std::string MakeFileImage(const StateCapture& capture) {
    constexpr std::size_t GrowthIncrement = 1 << 20;
    static std::atomic<unsigned> imageCount;

    // HDF5 wants a name that no other open file has, and reads the file of that name if there can be one.
    H5::FileAccPropList inMemory;
    inMemory.setCore(GrowthIncrement, false);
    H5::H5File file("/dev/null/" + std::to_string(imageCount++), H5F_ACC_TRUNC, H5::FileCreatPropList::DEFAULT,
                    inMemory);

    const H5DataTypes types(H5DataTypes::Latest);
    file.createGroup(types.RuvoCaptureDatasetName());
    const int copyMeshData = capture.HasMeshData();
    WriteRecords(file, types.ParticleDatasetName(), types.ParticleDescriptionType(),
                 ClearPadding(capture.GetParticles()))
        .createAttribute(H5DataTypes::CopyMeshDataName, H5::PredType::NATIVE_INT, H5::DataSpace(H5S_SCALAR))
        .write(H5::PredType::NATIVE_INT, &copyMeshData);
    WriteRecords(file, types.ConstraintDatasetName(), types.ConstraintDescriptionType(), capture.GetConstraints());
    std::vector<MeshRecord> meshes;
    for (const MeshDescription& mesh : capture.GetMeshes()) {
        meshes.push_back({ToSequence(mesh.vertices), ToSequence(mesh.faces), ToSequence(mesh.vertexVelocities), {}});
    }
    WriteRecords(file, types.PolygonMeshDatasetName(), types.PolygonMeshType(), meshes);
    WriteRecords(file, types.ParticleRemainderDatasetName(), types.ParticleRemainderType(), capture.GetRemainders());
    WriteRecords(file, types.RodSegmentDatasetName(), types.RodSegmentType(), capture.GetRodSegments());

    file.flush(H5F_SCOPE_GLOBAL);
    std::string image(std::max<ssize_t>(H5Fget_file_image(file.getId(), nullptr, 0), 0), '\0');
    if (H5Fget_file_image(file.getId(), image.data(), image.size()) <= 0) {
        throw H5::FileIException("MakeFileImage", "H5Fget_file_image failed");
    }
    return image;
}

/// A mesh is stored as triangles, with a velocity for each vertex or fewer (the missing ones are at rest). Lengths that
/// disagree are damaged, and one of them may be shorter than what HDF5 is about to copy.
void CheckMeshSequences(const StoredSequences& sequences) {
    for (std::size_t mesh = 0; mesh + 3 <= sequences.lengths.size(); mesh += 3) {
        const hsize_t vertexCount = sequences.lengths[mesh], indexCount = sequences.lengths[mesh + 1];
        const hsize_t velocityCount = sequences.lengths[mesh + 2];
        if (indexCount % 3 != 0 || velocityCount > vertexCount)
            throw std::runtime_error("Capture mesh's arrays do not agree in length");
    }
}

/// Reads records over copies of `blank`, which supplies the members that the file lacks. The dataset's type must have
/// the shape of `type`.
template <class Record>
std::vector<Record> ReadRecords(const H5::H5File& file, const std::string& name, const H5::DataType& type,
                                const Record& blank,
                                const H5::DSetMemXferPropList& transfer = H5::DSetMemXferPropList::DEFAULT) {
    const H5::DataSet dataSet = file.openDataSet(name);
    const hsize_t count = CountStoredRecords(dataSet, file.getFileSize());
    if (type.detectClass(H5T_VLEN)) {
        const StoredSequences sequences = MeasureStoredSequences(dataSet, file.getFileName(), count);
        // The sequences lie in the file whole, with our elements.
        if (sequences.bytes > file.getFileSize())
            throw std::runtime_error("Capture meshes claim more than the file holds");
        if constexpr (std::is_same_v<Record, MeshRecord>) CheckMeshSequences(sequences);
        if (!sequences.inHeaps) throw std::runtime_error("Capture dataset's sequences are not those of its heap");
    }

    // HDF5 wants a buffer even for no records.
    std::vector<Record> records(std::max<hsize_t>(count, 1), blank);
    dataSet.read(records.data(), type, H5::DataSpace::ALL, H5::DataSpace::ALL, transfer);
    records.resize(count);
    return records;
}

/// Owns the arrays that HDF5 allocates while it reads, and refuses more than a budget.
class SequenceArena {
public:
    explicit SequenceArena(std::size_t budget) : budget_(budget) {
        transfer.setVlenMemManager(
            Allocate, this, [](void*, void*) {}, nullptr);
    }

    H5::DSetMemXferPropList transfer;

private:
    static void* Allocate(std::size_t size, void* self) noexcept {
        auto& arena = *static_cast<SequenceArena*>(self);
        if (size > arena.budget_) return nullptr;
        arena.budget_ -= size;
        try {
            return arena.blocks_.emplace_back(size).data();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    std::size_t budget_;
    std::vector<std::vector<char>> blocks_;
};

std::vector<ParticleDescription> ReadParticles(const H5::H5File& file, const H5DataTypes& types) {
    ParticleDescription blank;
    blank.rotation = Quaternionr::Identity();
    auto particles = ReadRecords(file, types.ParticleDatasetName(), types.ParticleDescriptionType(), blank);

    // When the types are equal, HDF5 copies whole records, with whatever lay between their members.
    for (ParticleDescription& particle : particles) {
        if (!types.Has(H5DataTypes::RadiusVector)) particle.radius = {particle.radius.x(), 0, 0};
        if (!types.Has(H5DataTypes::InertiaMoment)) particle.inertiaMoment = {};
    }
    return particles;
}

bool ReadCopyMeshData(const H5::H5File& file, const H5DataTypes& types) {
    const H5::Attribute attribute =
        file.openDataSet(types.ParticleDatasetName()).openAttribute(H5DataTypes::CopyMeshDataName);
    CheckStoredInteger(attribute);
    int value = 0;
    attribute.read(H5::PredType::NATIVE_INT, &value);
    return value != 0;
}

std::vector<ConstraintDescription> ReadConstraints(const H5::H5File& file, const H5DataTypes& types) {
    auto constraints =
        ReadRecords(file, types.ConstraintDatasetName(), types.ConstraintDescriptionType(), ConstraintDescription());
    if (!types.Has(H5DataTypes::StiffnessVector)) {
        for (ConstraintDescription& constraint : constraints)
            constraint.stiffness = Vector3r::Filled(constraint.stiffness.x());
    }
    return constraints;
}

std::vector<MeshDescription> ReadMeshes(const H5::H5File& file, const H5DataTypes& types) {
    SequenceArena arena(file.getFileSize());
    std::vector<MeshDescription> meshes;
    for (const MeshRecord& mesh :
         ReadRecords(file, types.PolygonMeshDatasetName(), types.PolygonMeshType(), MeshRecord(), arena.transfer)) {
        meshes.push_back({FromSequence<Vector3r>(mesh.vertices), FromSequence<unsigned>(mesh.faces),
                          FromSequence<Vector3r>(mesh.vertexVelocities)});
    }
    return meshes;
}

bool HasLink(const H5::H5File& file, const std::string& name) {
    const htri_t exists = H5Lexists(file.getId(), name.c_str(), H5P_DEFAULT);
    if (exists < 0) throw std::runtime_error("Capture file's groups are damaged");
    return exists > 0;
}

/// The records of a dataset that files written before it was kept lack.
template <class Record>
std::optional<std::vector<Record>> ReadOptionalRecords(const H5::H5File& file, const std::string& name,
                                                       const H5::CompType& type, const char* what) {
    if (!HasLink(file, name)) return std::nullopt;
    if (!HasShapeOf(file.openDataSet(name).getDataType().getId(), type.getId()))
        throw std::runtime_error("Capture dataset " + name + " does not hold " + what);
    return ReadRecords(file, name, type, Record());
}

/// None, or one for each particle.
std::vector<ParticleRemainder> ReadRemainders(const H5::H5File& file, const H5DataTypes& types,
                                              std::size_t particleCount) {
    auto remainders = ReadOptionalRecords<ParticleRemainder>(file, types.ParticleRemainderDatasetName(),
                                                             types.ParticleRemainderType(), "particle remainders");
    if (!remainders) return {};
    if (remainders->size() != particleCount)
        throw std::runtime_error("Capture has remainders for another number of particles");
    return *std::move(remainders);
}

/// None, or segments each between two of the particles, and no two between the same ones: a write-back would set a
/// segment that the capture does not hold, or one segment twice.
std::vector<RodSegmentState> ReadRodSegments(const H5::H5File& file, const H5DataTypes& types,
                                             const std::vector<ParticleDescription>& particles) {
    auto segments = ReadOptionalRecords<RodSegmentState>(file, types.RodSegmentDatasetName(), types.RodSegmentType(),
                                                         "rod segments");
    if (!segments) return {};
    std::set<GlobalId> ids;
    for (const ParticleDescription& particle : particles) ids.insert(particle.id);
    std::set<std::pair<GlobalId, GlobalId>> joined;
    for (const RodSegmentState& segment : *segments) {
        const auto [a, b] = std::minmax(segment.ends[0], segment.ends[1]);
        if (!ids.contains(a) || !ids.contains(b))
            throw std::runtime_error("Capture has a rod segment to a particle that it lacks");
        if (!joined.emplace(a, b).second) throw std::runtime_error("Capture has a rod segment twice");
    }
    return *std::move(segments);
}

/// Whether a quaternion turns at all. The solver brings one of another length to unit length as it steps, and takes
/// that of a collider as it is, as a sheared host object gives it; one of no length it cannot.
bool TurnsAtAll(const Quaternionr& rotation) {
    return std::isfinite(rotation.real) && rotation.imag.IsFinite() && rotation.SquaredNorm() > 0;
}

/// Why a position or velocity is one that the solver cannot hold, or null.
const char* WhyNotHeld(const Vector3r& value) {
    if (!value.IsFinite()) return "is not finite";
    const auto beyond = [](Real component) { return std::abs(component) > Reach; };
    return beyond(value[0]) || beyond(value[1]) || beyond(value[2]) ? "is beyond the solver's reach" : nullptr;
}

/// A contact pushes a particle out by up to its radius within one step, and a step may be as short as a thousandth
/// of a second: the speed that this gives stays within reach.
constexpr Real LargestRadius = Reach * 1e-3f;

/// The solver keeps the inverse of a mass or of a mean moment of inertia, and adds and scales a few of them for each
/// constraint: a larger inverse than that of this leaves the float no room for it.
constexpr Real LeastMass = 1e-30f;

/// Why a mass or a mean moment of inertia is one that the solver cannot hold, or null. 0 and infinity hold a particle
/// or its rotation still.
const char* WhyNotHeld(Real mass) {
    if (std::isnan(mass)) return "is not a number";
    if (mass < 0) return "is negative";
    return mass > 0 && mass < LeastMass ? "is too small for the solver" : nullptr;
}

// The solver takes a description's values as they are. Those below spread through every particle that a constraint or
// a contact ties to theirs within a few steps, or leave a frame that never turns back into a rotation, so they refuse
// the file. What the solver holds without harm is left to it: an infinite mass or moment of inertia holds a particle
// still, a stiffness beyond its range or not a number is taken at an end of it, and a radius or a mesh's vertex that
// is not a number, or a negative radius, leaves every particle finite.

void CheckParticle(const ParticleDescription& particle) {
    const auto refuse = [](const char* what, const char* misfit = "") {
        throw std::runtime_error(std::string("Capture has a particle whose ") + what + misfit);
    };
    if (const char* misfit = WhyNotHeld(particle.x)) refuse("position ", misfit);
    if (const char* misfit = WhyNotHeld(particle.v)) refuse("velocity ", misfit);
    if (const char* misfit = WhyNotHeld(particle.mass)) refuse("mass ", misfit);
    const auto tooLarge = [](Real radius) { return std::abs(radius) > LargestRadius; };
    if (tooLarge(particle.radius[0]) || tooLarge(particle.radius[1]) || tooLarge(particle.radius[2]))
        refuse("radius is beyond the solver's reach");
    // A particle or a collision sphere is described with a rotation of all zeros, which nothing reads.
    const bool hasOrientation =
        particle.type != ParticleType_PBD_Particle && particle.type != ParticleType_CollisionSphere;
    if (hasOrientation && !TurnsAtAll(particle.rotation)) refuse("rotation is not a rotation");
    // A particle's own restitution and friction are the solver's parameters, which a restore passes by.
    const bool isCollider = particle.type == ParticleType_CollisionSphere ||
                            particle.type == ParticleType_CollisionPlane || particle.type == ParticleType_CollisionMesh;
    const char* misfit = FindCoefficientNotANumber(particle.restitutionCoefficient, particle.frictionCoefficient);
    if (isCollider && misfit) refuse(misfit, " is not a number");
    if (!particle.angularVelocity.IsFinite()) refuse("angular velocity is not finite");
    const Vector3r& moments = particle.inertiaMoment;
    if (!(moments[0] >= 0 && moments[1] >= 0 && moments[2] >= 0)) refuse("moment of inertia is not one");
    if (WhyNotHeld((moments[0] + moments[1] + moments[2]) / 3)) refuse("moment of inertia is too small for the solver");
}

/// The third stiffness of an extended distance scales its rest length, as it is; only a capsule collides.
void CheckConstraint(const ConstraintDescription& constraint) {
    if (constraint.type == ConstraintType_XPBD_DistanceX && !std::isfinite(constraint.stiffness.z()))
        throw std::runtime_error("Capture has a constraint whose length factor is not finite");
    const char* misfit = FindCoefficientNotANumber(constraint.restitutionCoefficient, constraint.frictionCoefficient);
    if (constraint.type == ConstraintType_ColliderCapsule && misfit)
        throw std::runtime_error(std::string("Capture has a constraint whose ") + misfit + " is not a number");
}

void CheckRodSegment(const RodSegmentState& segment) {
    if (!TurnsAtAll(segment.rotation))
        throw std::runtime_error("Capture has a rod segment whose rotation is not a rotation");
    if (!segment.angularVelocity.IsFinite())
        throw std::runtime_error("Capture has a rod segment whose angular velocity is not finite");
}

/// Throws when the capture holds a value that no solver can hold. The reader refuses such a file, so the writer writes
/// none: what a simulation that blew up, or a script, left in the solver stays out of the file as well.
void CheckValues(const StateCapture& capture) {
    std::ranges::for_each(capture.GetParticles(), CheckParticle);
    std::ranges::for_each(capture.GetConstraints(), CheckConstraint);
    std::ranges::for_each(capture.GetRodSegments(), CheckRodSegment);
}

/// Why the file does not hold the records of a version, or nothing when it does. Throws when it is damaged.
std::string FindMisfit(const H5::H5File& file, const H5DataTypes& types) {
    if (!HasLink(file, types.RuvoCaptureDatasetName()))
        return "Capture file has no group " + types.RuvoCaptureDatasetName();
    const std::pair<std::string, H5::CompType> datasets[] = {
        {types.ParticleDatasetName(), types.ParticleDescriptionType()},
        {types.ConstraintDatasetName(), types.ConstraintDescriptionType()},
        {types.PolygonMeshDatasetName(), types.PolygonMeshType()}};
    for (const auto& [name, type] : datasets) {
        if (!HasLink(file, name)) return "Capture file has no dataset " + name;
        if (!HasShapeOf(file.openDataSet(name).getDataType().getId(), type.getId()))
            return "Capture dataset " + name + " does not hold records of version " +
                   std::to_string(types.GetVersion());
    }
    if (!file.openDataSet(types.ParticleDatasetName()).attrExists(H5DataTypes::CopyMeshDataName))
        return "Capture file has no attribute " + std::string(H5DataTypes::CopyMeshDataName);
    return {};
}

}  // namespace

bool StateCapture::WriteToFile(std::wstring_view path) const {
    const std::string name = FileNameToMultiByteChar(path);
    try {
        CheckValues(*this);
        H5::Exception::dontPrint();
        WriteFileContent(name, {MakeFileImage(*this)}, false);
        return true;
    } catch (const H5::Exception& error) {
        LogFailure(error.getCDetailMsg(), name);
    } catch (const std::runtime_error& error) {
        LogFailure(error.what(), name);
    }
    return false;
}

std::unique_ptr<StateCapture> StateCapture::CreateFromFile(std::wstring_view path) {
    struct stat status;
    if (stat(FileNameToMultiByteChar(path).c_str(), &status) != 0) {
        QV_LOG_ERROR("Capture file does not exist: {}", path);
        return nullptr;
    }
    // HDF5 would wait for a writer as it opens a named pipe; a folder or a device holds no capture.
    if (!S_ISREG(status.st_mode)) {
        QV_LOG_ERROR("Capture path does not name a file: {}", path);
        return nullptr;
    }
    return ReadFromFile(path, H5DataTypes::Latest, H5DataTypes::First);
}

std::unique_ptr<StateCapture> StateCapture::CreateFromFileVersion(std::wstring_view path, int version) {
    const int known = H5DataTypes(version).GetVersion();
    return ReadFromFile(path, known, known);
}

std::unique_ptr<StateCapture> StateCapture::ReadFromFile(std::wstring_view path, int newest, int oldest) {
    const std::string name = FileNameToMultiByteChar(path);
    try {
        H5::Exception::dontPrint();
        const H5::H5File file(name, H5F_ACC_RDONLY);
        // The version is told from the types alone, and read once: HDF5 is not safe on a file after a failed read.
        for (int version = newest; version >= oldest; --version) {
            const H5DataTypes types(version);
            if (const std::string misfit = FindMisfit(file, types); !misfit.empty()) {
                LogFailure(misfit.c_str(), name);
                if (version > oldest)
                    QV_LOG_INFO("v{} capture load from file {} failed, trying v{}", version, path, version - 1);
                continue;
            }
            std::unique_ptr<StateCapture> capture(new StateCapture);
            capture->particles_ = ReadParticles(file, types);
            capture->copyMeshData_ = ReadCopyMeshData(file, types);
            capture->constraints_ = ReadConstraints(file, types);
            capture->meshes_ = ReadMeshes(file, types);
            capture->remainders_ = ReadRemainders(file, types, capture->particles_.size());
            capture->rodSegments_ = ReadRodSegments(file, types, capture->particles_);
            CheckValues(*capture);
            return capture;
        }
    } catch (const H5::Exception& error) {
        LogFailure(error.getCDetailMsg(), name);
    } catch (const std::exception& error) {
        LogFailure(error.what(), name);
    }
    return nullptr;
}

}  // namespace Quorvel::Ruvo
