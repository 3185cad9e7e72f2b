/*
 * Takes a solver's state into a StateCapture, on into an HDF5 file and back into a solver, as new
 * objects or written over existing ones by id. ForeignFile builds files with plain HDF5 calls, so
 * that the reader is held to the format and not to our writer. Other tests patch bytes or records
 * of a finished file and expect a refusal with its logged reason. Scene lends its solver to the
 * Capture fixture and to Simulation, whose strands are stepped on to compare a restored solver
 * with the captured one. A file is closed before it is patched or read again, hence the inner
 * scopes.
 */
#include <H5Cpp.h>
#include <hdf5.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

#include "Ruvo/solver/Capture/H5DataTypes.h"
#include "Ruvo/solver/Capture/StateCapture.h"
#include "Ruvo/solver/Capture/StoredRecords.h"
#include "Ruvo/solver/Scene.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hdf5/Hdf5Identifiers.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using namespace testing;

/// Writes a capture file of one particle, one constraint and one triangle, from the format's numbers alone. Every byte
/// that no member covers is junk.
class ForeignFile {
public:
    // Versions 3 and 4 share the group RuvoCaptureV3 and differ in the particle's radius alone:
    // one float up to version 3, a vector in version 4.
    int version = 4;
    // The number of records that the particle dataset declares. At any value but 1 the dataset is
    // declared and no record is written to it.
    hsize_t claimedParticles = 1;
    // With 1 the CopyMeshData attribute is a scalar; any other number makes it an array of that
    // length.
    hsize_t attributeValues = 1;
    // Indices into the mesh's three vertices, so 0 to 2 are the ones that exist.
    std::vector<unsigned> corners = {0, 1, 2};
    // A collider with a mesh by default, which makes the particle refer to the mesh record. A test
    // that is only about positions sets a plain particle instead.
    ParticleType type = ParticleType_CollisionMesh;
    /// Written when there are any, as the position's remainder of so many particles; in floats when not `wide`.
    std::vector<Geometry::Vector3d> remainders;
    // Chooses between doubles and floats for the remainder's position. The record stays 40 bytes
    // long either way.
    bool wide = true;

    // The file and its group have to exist before Store can place a dataset, and the vector type
    // before the records that have it as a member. On return the file is closed, so a test can
    // read or patch it at once.
    void Write(const std::string& path) {
        file_ = Own(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
        // Gives /RuvoCaptureV1, V2 or V3; version 4 is capped to 3, because it lives in version
        // 3's group.
        group_ = "/RuvoCaptureV" + std::to_string(std::min(version, 3));
        Own(H5Gcreate2(file_, group_.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
        // Three packed floats at bytes 0, 4 and 8. Positions, velocities, radii and the mesh's
        // sequences are all built from this one type.
        vector_ = Compound(12, "Vector3", {{"x", 0, Float}, {"y", 4, Float}, {"z", 8, Float}});
        WriteParticle();
        WriteConstraint();
        WriteMesh();
        if (!remainders.empty()) WriteRemainders();
        // Gives the identifiers back in reverse, so that the file, opened first, goes last.
        // H5Idec_ref takes an identifier of any kind, which lets files, types, spaces and datasets
        // share one list. One left open would keep the file open in HDF5 while the reader tries
        // it.
        for (; !ids_.empty(); ids_.pop_back()) H5Idec_ref(ids_.back());
    }

private:
    using Members = std::vector<std::tuple<std::string, std::size_t, hid_t>>;

    // Puts an identifier on the list that Write closes at its end and hands it back, so that calls
    // can be nested. HDF5's predefined types must not come through here, as they are not ours to
    // close.
    hid_t Own(hid_t id) { return ids_.emplace_back(id); }

    // Builds a record type whose member names carry a prefix: member x of record Vector3 is stored
    // as Ruvo.Vector3.x. The members need not fill the size, and the bytes between them belong to
    // none.
    hid_t Compound(std::size_t size, const std::string& record, const Members& members) {
        const hid_t type = Own(H5Tcreate(H5T_COMPOUND, size));
        for (const auto& [name, offset, member] : members)
            H5Tinsert(type, ("Ruvo." + record + "." + name).c_str(), offset, member);
        return type;
    }

    // Creates a dataset under the version's group; the name starts with a slash because it is
    // appended to the group's path. The record is written only for a count of 1, as the pointer
    // leads to one record. A larger count leaves a dataset that claims records without storing
    // them, unless the caller writes them itself.
    hid_t Store(const char* name, hid_t type, const void* record, hsize_t count = 1) {
        const hid_t space = Own(H5Screate_simple(1, &count, nullptr));
        const hid_t set =
            Own(H5Dcreate2(file_, (group_ + name).c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
        if (count == 1) H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, record);
        return set;
    }

    /// Each word is its own number, as a float.
    template <std::size_t Words>
    static std::array<float, Words> Numbered() {
        // Word k lies at byte 4k, so the value to expect of a float member is its offset divided
        // by 4: a velocity at byte 16 reads as (4, 5, 6). A member read from the wrong place shows
        // at once by its number.
        std::array<float, Words> words;
        for (std::size_t k = 0; k < Words; ++k) words[k] = float(k);
        return words;
    }

    // The record is 112 bytes, or 28 words. In the older versions the radius covers word 10 alone,
    // and words 11 and 12 stay behind as bytes of no member, which a reader must not take for the
    // rest of a vector.
    void WriteParticle() {
        Members members = {{"id", 0, H5T_NATIVE_UINT},
                           {"x", 4, vector_},
                           {"v", 16, vector_},
                           {"mass", 28, Float},
                           {"type", 32, H5T_NATIVE_INT},
                           {"collisionGroup", 36, H5T_NATIVE_UINT32},
                           {"radius", 40, version < 4 ? Float : vector_},
                           {"frictionCoefficient", 52, Float},
                           {"restitutionCoefficient", 56, Float},
                           {"rotationQReal", 72, Float},
                           {"rotationQImag", 60, vector_},
                           {"angularVelocity", 76, vector_},
                           {"polygonMesh", 104, H5T_NATIVE_INT64}};
        // Versions 1 and 2 have no moment of inertia, yet words 22 to 24 are in the record all the
        // same. A reader of those versions has to give zeros and not these numbers.
        if (version >= 3) members.emplace_back("inertiaMoment", 88, vector_);
        auto record = Numbered<28>();
        // Word 8 is byte 32, the type. The bit cast keeps the enumeration's integer bits; a
        // conversion to float would store another number there.
        record[8] = std::bit_cast<float>(type);
        // Words 26 and 27 together are the 64-bit polygonMesh at byte 104. Zero refers to the
        // first mesh record, the one that WriteMesh stores; the bits of 26.0f and 27.0f would
        // refer to no mesh of this file.
        record[26] = record[27] = 0;
        const hid_t set =
            Store("/Particles", Compound(112, "ParticleDescription", members), record.data(), claimedParticles);
        // A scalar space and an array of one value are different things in HDF5, so the ordinary
        // file gets a true scalar.
        const hid_t space =
            Own(attributeValues == 1 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &attributeValues, nullptr));
        // The value is 5 and not 1, so that a reader has to take any number but zero as yes. The
        // buffer has as many values as the space, since H5Awrite reads them all from it.
        H5Awrite(Own(H5Acreate2(set, "CopyMeshData", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT)), H5T_NATIVE_INT,
                 std::vector(attributeValues, 5).data());
    }

    // The integer members hold the bits of floats here: the four particle ids are those of 2.0f to
    // 5.0f, and none of them is the particle's id, which is 0. The constraint can therefore be
    // read back but joins nothing in the file.
    void WriteConstraint() {
        const hid_t id = H5T_NATIVE_UINT;
        const hid_t ids = Compound(16, "IdArray", {{"0", 0, id}, {"1", 4, id}, {"2", 8, id}, {"3", 12, id}});
        // The stiffness begins at byte 24, word 6. Version 1 stores one float there, and words 7
        // and 8 are then covered by no member; from version 2 on it is the vector (6, 7, 8).
        const Members members = {{"id", 0, id},
                                 {"type", 4, H5T_NATIVE_INT},
                                 {"particleIds", 8, ids},
                                 {"stiffness", 24, version < 2 ? Float : vector_},
                                 {"collisionGroup", 36, id},
                                 {"radius", 40, Float},
                                 {"frictionCoefficient", 44, Float},
                                 {"restitutionCoefficient", 48, Float}};
        Store("/Constraints", Compound(52, "ConstraintDescription", members), Numbered<13>().data());
    }

    // Stores one triangle with three vertices but a single vertex velocity, so that a reader also
    // meets a velocity list shorter than the vertex list.
    void WriteMesh() {
        auto points = Numbered<9>();
        // An hvl_t is a length and a pointer, 16 bytes in memory, so the first three entries lie
        // at the offsets 0, 16 and 32 that the type names. Eight entries make 128 bytes, enough
        // for the 120 of the record, and the rest are zero.
        hvl_t record[8] = {{3, points.data()}, {corners.size(), corners.data()}, {1, points.data()}};
        const hid_t vectors = Own(H5Tvlen_create(vector_)), indices = Own(H5Tvlen_create(H5T_NATIVE_UINT32));
        Store("/PolygonMeshes",
              Compound(120, "PolygonMesh",
                       {{"vertices", 0, vectors}, {"faces", 16, indices}, {"vertexVelocities", 32, vectors}}),
              record);
    }

    void WriteRemainders() {
        // Floats make the position 12 bytes instead of 24, while the rotation's members stay at 24
        // and 36. The file then differs from a good one in nothing but the type of the position.
        const hid_t real = wide ? H5T_NATIVE_DOUBLE : Float;
        const std::size_t size = H5Tget_size(real);
        const hid_t position =
            Compound(3 * size, "Vector3d", {{"x", 0, real}, {"y", size, real}, {"z", 2 * size, real}});
        // Each record is the position's remainder, then a zero quaternion.
        std::vector<char> records(40 * remainders.size());
        // Copies by bytes, because the component's width is known only at run time: for record k,
        // component i goes to byte 40k + 8i in doubles or 40k + 4i in floats.
        for (std::size_t k = 0; k < remainders.size(); ++k) {
            for (int i = 0; i < 3; ++i) {
                const double value = remainders[k][i];
                const float narrow = float(value);
                std::memcpy(&records[40 * k + i * size], wide ? static_cast<const void*>(&value) : &narrow, size);
            }
        }
        const hid_t type =
            Compound(40, "ParticleRemainder",
                     {{"position", 0, position}, {"rotationQImag", 24, vector_}, {"rotationQReal", 36, Float}});
        const hid_t set = Store("/ParticleRemainders", type, records.data(), remainders.size());
        // Store has written the record only if there is one. Several are written here, so that a
        // file with a wrong number of remainders does store all that it claims.
        if (remainders.size() > 1) H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, records.data());
    }

    // A predefined type of the library, which stays out of the list of identifiers to close.
    const hid_t Float = H5T_NATIVE_FLOAT;
    hid_t file_ = 0, vector_ = 0;
    // Set by Write from the version; Store puts it before each dataset's name.
    std::string group_;
    // In the order of opening. Write empties it.
    std::vector<hid_t> ids_;
};

// Scene is a base, so its solver exists before the members below and outlives them. Each test gets
// a solver, a log and a folder of its own.
class Capture : public Test, public Scene {
protected:
    /// Two rod particles, and a capsule between one of them and a collider, behind two colliders that share a mesh.
    void Populate() {
        // The same mesh under two colliders: a capture should hold it once, and a restore should
        // give both new colliders one new mesh.
        AddMesh(cube);
        AddMesh(cube, {5, 0, 0});
        // The third collider, of local id 2. Its global id is kept, because colliders are numbered
        // apart from the rod particles, which get the ids 0 and 1 below although they are added
        // later.
        sphere = Add(Body(ParticleType_CollisionSphere, {0, 9, 0}));
        Add(Body(ParticleType_PBD_ElastonEllipsoid, {0, 3, 0}, {1, 2, 3}));
        Add(Particle({0, 4, 0}));
        // Joins the two rod particles. Its stiffness has three different values, so that a swapped
        // or dropped component would show.
        Add(Constraint(ConstraintType_XPBD_DistanceX, {0, 1}, {1, 2, 3}));
        // Ties particle 1 to the sphere. A capture or a restore without the sphere cannot keep
        // this constraint, which several tests build on.
        AddCapsule(1u, sphere, 0.5f);
    }

    // Finds a collider's mesh by its local id: the id is made global, and the particle's mesh
    // handle alone is asked for. The collider has to have a mesh. The reference takes no share in
    // it, so a test that looks at a restored mesh still has to release its handle.
    static PolygonMesh& GetMesh(const SolverManager& owner, LocalId collider) {
        ParticleDescription particle;
        owner.GetDescription(LocalToGlobal(collider, ColliderSolverTypeId), particle, ParticleInformation_PolygonMesh);
        return PolygonMesh::FromHandle(particle.polygonMesh);
    }

    /// The file is refused, and every identifier of any kind that HDF5 opened for it is closed again.
    void ExpectRefused() const {
        // HDF5 counts identifiers for the whole process, so the count is compared with the one
        // just before the read and not with zero.
        const Hdf5Identifiers before = Hdf5Identifiers::Count();
        EXPECT_FALSE(StateCapture::CreateFromFile(path));
        EXPECT_EQ(Hdf5Identifiers::Count().DescribeChangeSince(before), "");
    }

    LogCapture log;
    TemporaryFolder folder;
    // The same file twice: the narrow name for HDF5, the standard library and the log's messages,
    // the wide one for StateCapture. Both are made from the folder, which therefore has to be
    // declared before them.
    const std::string name = folder.File("capture.h5");
    const std::wstring path = folder.WideFile("capture.h5");
    // Shared, so that a test can change the mesh under the colliders and compare a restored copy
    // with it.
    const std::shared_ptr<PolygonMesh> cube = MakeSolverMesh(CubeVertices, CubeIndices);
    GlobalId sphere = 0;
};

TEST_F(Capture, RestoresFromAFileIntoASolverThatIsInUse) {
    // An empty solver makes a file that can be read and restores to no sets at all, hence the two
    // null pointers.
    ASSERT_TRUE(StateCapture(solver, true).WriteToFile(path));
    EXPECT_THAT(StateCapture::CreateFromFile(path)->CreateSolverObjects(solver), Pair(nullptr, nullptr));

    Populate();
    // Sets the velocity of the first vertex to something other than zero, so that losing the
    // velocities on the way could not go unseen.
    cube->SetVertexVelocities({{1, 2, 3}});
    // Overwrites the empty capture at the same path.
    ASSERT_TRUE(StateCapture(solver, true).WriteToFile(path));
    const auto capture = StateCapture::CreateFromFile(path);
    EXPECT_THAT(log.Errors(), IsEmpty());
    // One mesh for two colliders, since both hold the same one.
    EXPECT_THAT(capture->GetMeshes(), SizeIs(1));

    // Restoring into the solver that still holds the originals makes every new id differ from its
    // captured one, so the constraints have to be led to the new ids.
    const auto [particles, constraints] = capture->CreateSolverObjects(solver);
    EXPECT_EQ(solver.GetCount(particles), 5u);
    const StateCapture copy(solver, particles, constraints, true, false);
    // Rod particles 0 and 1 are taken, so their copies are 2 and 3. Three colliders exist as well,
    // so the sphere's copy, local id 2, becomes local id 5, which is sphere + 3. The capsule's
    // ends, captured as 1 and the sphere, are now 3 and sphere + 3.
    EXPECT_THAT(copy.GetConstraints(), ElementsAre(AllOf(Field(&ConstraintDescription::particleIds, IdArray{2, 3}),
                                                         Field(&ConstraintDescription::stiffness, Vector3r(1, 2, 3))),
                                                   Field(&ConstraintDescription::particleIds, IdArray{3, sphere + 3})));
    EXPECT_EQ(solver.GetRadius(2), Vector3r(1, 2, 3));

    // The copies of the two mesh colliders have the local ids 3 and 4. They must share one mesh as
    // the originals do, and it must not be the original.
    PolygonMesh& mesh = GetMesh(solver, 3);
    EXPECT_TRUE(&mesh == &GetMesh(solver, 4) && &mesh != cube.get());
    EXPECT_EQ(mesh.GetTopology().GetIndices(), CubeIndices);
    // The mesh is read once more after its colliders are gone: the handle that the restore made
    // keeps it alive until it is released below. Nothing may use the reference after that.
    solver.Clear();
    EXPECT_EQ(mesh.GetVertexVelocities(), cube->GetVertexVelocities());
    mesh.ReleaseHandle();
}

TEST_F(Capture, LeavesOutWhatItCannotRestore) {
    Populate();
    Scene target;
    // Captured without mesh data, the two mesh colliders cannot be made again. Of five particles
    // the sphere and the two rod particles remain, and one warning tells of the loss.
    const auto [particles, constraints] = StateCapture(solver, false).CreateSolverObjects(target.solver);
    EXPECT_THAT(log.Warnings(), ElementsAre("Filtered collision mesh particles because mesh data were not captured"));
    EXPECT_EQ(target.solver.GetCount(particles), 3u);
    // With the colliders at the local ids 0 and 1 left out, the sphere moves from 2 to 0 in the
    // target, so the capsule must now name sphere - 2. The capture here is of constraints alone,
    // with no particles and no filter, just to read them.
    EXPECT_EQ(StateCapture(target.solver, nullptr, constraints, false, false).GetConstraints().at(1).particleIds[1],
              sphere - 2);

    // The rod particles without the sphere, so that the capsule reaches outside the selection
    // while the distance constraint does not.
    const ParticleSet* rod = solver.Select(
        solver.GetAll<ParticleSet>(), [](const ParticleDescription& p) { return p.id < 2; }, ParticleInformation_Id);
    // The first flag drops a constraint that names a particle outside the capture, which leaves
    // the distance constraint.
    EXPECT_THAT(StateCapture(solver, rod, solver.GetAll<ConstraintSet>(), true, true).GetConstraints(), SizeIs(1));
    // Without the filter the capsule stays in the capture with an end that is not there. Making
    // the objects then has to pass it by, and one constraint of the two is made.
    const StateCapture unfiltered(solver, rod, solver.GetAll<ConstraintSet>(), false, true);
    EXPECT_THAT(unfiltered.GetConstraints(), SizeIs(2));
    EXPECT_EQ(solver.GetCount(unfiltered.CreateSolverObjects(solver).second), 1u);
}

TEST_F(Capture, WritesBackToTheCapturedIds) {
    Populate();
    const StateCapture capture(solver, true);
    for (const bool reset : {false, true}) {
        // Moves the particle with its old position, as the last argument is true, so that
        // afterwards both read (7, 7, 7) and the effect of the update's own reset can be told
        // apart.
        solver.SetDescription(1, Particle({7, 7, 7}), ParticleInformation_Position, true);
        // Cuts the mesh down to three vertices, so the update has to bring its shape back too and
        // not only the particles.
        cube->SetVertices(CubeVertices.data(), 3);
        EXPECT_TRUE(
            capture.UpdateSolverObjects(solver, ParticleInformation_All, ConstraintInformation_All, reset, true));
        EXPECT_EQ(solver.GetPosition(1), Vector3r(0, 4, 0));
        // Without a reset the old position stays where the test put it, and the particle keeps the
        // difference as its motion; with one, it follows the position to (0, 4, 0). The cube's
        // twelve faces are two triangles on each of six sides.
        EXPECT_EQ(solver.GetOldPosition(1), reset ? Vector3r(0, 4, 0) : Vector3r(7, 7, 7));
        EXPECT_EQ(cube->GetFaceCount(), 12);
    }

    // This solver has no collider engine, and the colliders come first. What it lacks is said once, however much.
    for (const bool exitOnError : {false, true}) {
        // Holds a single particle of id 0, so of the five captured ones it lacks the other rod
        // particle and the three colliders.
        Scene other;
        other.Add(Particle({}));
        log.Clear();
        // The constraint mask is empty, and still the warning counts the constraints that the
        // solver lacks.
        EXPECT_FALSE(capture.UpdateSolverObjects(other.solver, ParticleInformation_All, {}, false, exitOnError));
        // Stopping at the first missing object means stopping at a collider, before particle 0 is
        // reached, which stays at height 0. Going on sets it to its captured height of 3. The
        // result is false either way.
        EXPECT_EQ(other.solver.GetPosition(0).y(), exitOnError ? 0 : 3);
        EXPECT_THAT(
            log.Warnings(),
            ElementsAre("The capture holds 4 of 5 particles and 2 of 2 constraints that the solver does not have"));
    }
}

TEST_F(Capture, ReadsEveryVersion) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        ForeignFile file;
        file.version = version;
        file.Write(name);
        log.Clear();
        const auto capture = StateCapture::CreateFromFile(path);
        ASSERT_TRUE(capture);
        // The reader starts at version 4 and goes down, logging an error for each version that
        // does not fit: three for a file of version 1, none for one of version 4. Every error ends
        // in the file's path.
        EXPECT_THAT(log.Errors(), AllOf(SizeIs(4 - version), Each(EndsWith("; filePath: " + name))));
        EXPECT_EQ(log.Contains("v4 capture load from file " + name + " failed, trying v3"), version < 4);

        // The expected numbers are the members' offsets divided by 4, as ForeignFile numbers its
        // words: the rotation's real part at byte 72 is 18 and its imaginary part at byte 60
        // begins with 15.
        const ParticleDescription& particle = capture->GetParticles().at(0);
        EXPECT_EQ(particle.v, Vector3r(4, 5, 6));
        EXPECT_EQ(particle.rotation, Quaternionr(18, {15, 16, 17}));
        // An older file's single radius becomes the first component and the others are zero. The
        // 11 and 12 that lie behind it in the record must not come through.
        EXPECT_EQ(particle.radius, version < 4 ? Vector3r(10, 0, 0) : Vector3r(10, 11, 12));
        EXPECT_EQ(particle.inertiaMoment, version < 3 ? Vector3r() : Vector3r(22, 23, 24));
        // Version 1's single stiffness stands for all three components, unlike the radius.
        EXPECT_EQ(capture->GetConstraints().at(0).stiffness, version < 2 ? Vector3r(6, 6, 6) : Vector3r(6, 7, 8));
        // ForeignFile writes neither remainders nor rod segments here, and a file without those
        // datasets still reads, with empty lists.
        EXPECT_THAT(capture->GetRemainders(), IsEmpty());
        EXPECT_THAT(capture->GetRodSegments(), IsEmpty());

        Scene target;
        capture->CreateSolverObjects(target.solver);
        // The file stores one velocity for three vertices; the other two come out as zero.
        EXPECT_THAT(GetMesh(target.solver, 0).GetVertexVelocities(),
                    ElementsAre(Vector3r(0, 1, 2), Vector3r(), Vector3r()));
        GetMesh(target.solver, 0).ReleaseHandle();
    }
}

// A named pipe would keep HDF5 waiting in its open for a writer that never comes, and the host with it.
TEST_F(Capture, APathThatIsNoFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    // Runs the read on another thread, so that a read that hangs shows as a timeout and does not
    // hold up the whole test program.
    std::future<bool> read = std::async(std::launch::async, [&] { return bool(StateCapture::CreateFromFile(path)); });
    // The future from std::async waits for its thread when it is destroyed, and get waits as well.
    // A read that is still stuck therefore has to be set free even though the test has already
    // failed.
    if (read.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        // A writer lets the waiting open go on, and the file ends at once.
        const int writer = open(name.c_str(), O_WRONLY);
        close(writer);
        ADD_FAILURE() << "the capture's reading waited on a named pipe";
    }
    EXPECT_FALSE(read.get());
    EXPECT_THAT(log.Errors(), Contains("Capture path does not name a file: " + name));
    std::filesystem::remove(name);
    // A directory exists at the path and can be opened, but it is no file either. The pipe has to
    // be removed first, as both use the same name.
    std::filesystem::create_directory(name);
    EXPECT_FALSE(StateCapture::CreateFromFile(path));
}

TEST_F(Capture, BadFilesAreRefused) {
    // Nothing has been written at the path yet, so this is the case of a missing file. It is
    // reported once, and no older version is tried.
    ExpectRefused();
    EXPECT_THAT(log.Errors(), ElementsAre("Capture file does not exist: " + name));
    // A capture that cannot be written says why.
    log.Clear();
    // The folder named missing was never made, so the file cannot be created in it.
    EXPECT_FALSE(StateCapture(solver, true).WriteToFile(folder.WideFile("missing/capture.h5")));
    EXPECT_THAT(log.Errors(), ElementsAre(AllOf(HasSubstr("no such folder"), EndsWith("missing/capture.h5"))));
    log.Clear();

    ForeignFile huge, wide, torn;
    // 2^33 records of 112 bytes are 896 GiB, far more than a reader may try to make room for on
    // the word of a file.
    huge.claimedParticles = 1ull << 33;
    // The reader wants one value. HDF5 writes all of an attribute's values into the buffer that it
    // is given, so 100 of them must be noticed before the read.
    wide.attributeValues = 100;
    for (ForeignFile* file : {&huge, &wide}) {
        file->Write(name);
        ExpectRefused();
    }
    // Corner 3 points past the three vertices. The file itself reads, and it is making the objects
    // that throws; the check below holds that to leaving no particle behind in the solver.
    torn.corners = {0, 1, 3};
    torn.Write(name);
    EXPECT_THROW(StateCapture::CreateFromFile(path)->CreateSolverObjects(solver), std::runtime_error);
    EXPECT_EQ(solver.GetCount(solver.GetAll<ParticleSet>()), 0u);

    // Cuts the file off after 2000 bytes, so that what its beginning points to is missing.
    WriteFile(name, ReadFile(name).substr(0, 2000));
    ExpectRefused();
}

// HDF5 is not safe on a file after a failed read, and fills in records that a file claims but does not store.
TEST_F(Capture, DamagedFilesAreReadOnceAndOnlyWhatTheyStore) {
    ForeignFile unstored, huge;
    // One record more than a sound file has, and none is written: the claim is modest, and still
    // no stored bytes stand behind it.
    unstored.claimedParticles = 2;
    huge.claimedParticles = 1ull << 33;
    for (ForeignFile* file : {&unstored, &huge}) {
        file->Write(name);
        log.Clear();
        ExpectRefused();
        // Exactly one error: damage must not be taken for an older version, or the reader would go
        // on to use HDF5 on the same file after the failure.
        EXPECT_THAT(log.Errors(),
                    ElementsAre("Capture dataset has more records than the file holds; filePath: " + name));
        EXPECT_FALSE(log.Contains("trying v3"));
    }

    // HDF5 makes room for a sequence by the length in its record, before it reads it from where it is stored.
    ForeignFile().Write(name);
    // Where the mesh record starts in the file, in bytes. The changes below are made to the file's
    // bytes at places counted from here.
    haddr_t meshes = HADDR_UNDEF;
    {
        const H5::H5File file(name, H5F_ACC_RDONLY);
        // HDF5 stores such a plain dataset as one block and tells its offset. The scope closes the
        // file before its bytes are read and changed.
        meshes = H5Dget_offset(file.openDataSet("/RuvoCaptureV3/PolygonMeshes").getId());
    }
    std::string bytes = ReadFile(name);
    // In the file a sequence takes 16 bytes: a 4-byte length, an 8-byte heap address and a 4-byte
    // index into that heap. The faces come second, after the vertices.
    constexpr std::size_t FacesLength = 16;
    // The lowest byte comes first, so these four make 0x01000000, or 16,777,216 corners of 4
    // bytes: 64 MiB for a file that stores three. The length of the string is given because of its
    // zero bytes.
    bytes.replace(meshes + FacesLength, 4, std::string("\0\0\0\1", 4));
    WriteFile(name, bytes);
    log.Clear();
    ExpectRefused();
    EXPECT_THAT(log.Errors(), ElementsAre("Capture meshes claim more than the file holds; filePath: " + name));

    // HDF5 copies a stored sequence whole into a buffer that it sizes by the length in the record, so a length made
    // shorter overruns it, and it looks the sequence up in its heap by the index there unchecked. Where the lengths
    // depend on each other, they are held against each other first; each is held against its heap too.
    constexpr std::size_t VerticesLength = 0, VerticesIndex = 12;
    const std::string disagree = "Capture mesh's arrays do not agree in length",
                      elsewhere = "Capture dataset's sequences are not those of its heap";
    // No vertices, or two corners where a triangle needs three, clash with the mesh's other
    // arrays. Two vertices agree with them but not with the three that the heap stores. The last
    // value is octal, so it is index 9, in a heap that holds three sequences.
    const struct {
        std::size_t at;
        char value;
        const std::string& error;
    } changes[] = {{VerticesLength, '\0', disagree},
                   {FacesLength, '\2', disagree},
                   {VerticesLength, '\2', elsewhere},
                   {VerticesIndex, '\11', elsewhere}};
    for (const auto& change : changes) {
        // Written anew for each change, so that only one byte is wrong at a time. The layout is
        // the same each time, which keeps the offset found above valid.
        ForeignFile().Write(name);
        bytes = ReadFile(name);
        bytes[meshes + change.at] = change.value;
        WriteFile(name, bytes);
        log.Clear();
        ExpectRefused();
        EXPECT_THAT(log.Errors(), ElementsAre(change.error + "; filePath: " + name));
    }

    // The sequences lie in a heap whose objects HDF5 steps through by their sizes: an empty one of free space would
    // hold it there for ever.
    ForeignFile().Write(name);
    bytes = ReadFile(name);
    // The four letters with which HDF5 marks the start of a heap of sequences.
    const std::size_t heap = bytes.find("GCOL");
    ASSERT_NE(heap, std::string::npos);
    constexpr std::size_t HeapHeaderSize = 16, ObjectHeaderSize = 16;
    // The first object follows the heap's own header. Each object has a header too, with its index
    // at the start and its size at byte 8.
    std::size_t object = heap + HeapHeaderSize;
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(bytes[object], '\0');  // the three sequences of the mesh, then the free space
        uint64_t size = 0;
        std::memcpy(&size, &bytes[object + 8], sizeof(size));
        // An object's data is padded to a multiple of 8. The vertices' 36 bytes take 40, the 12
        // bytes of the faces and those of the velocities take 16 each; with the headers the three
        // steps come to 56 + 32 + 32 = 120 bytes.
        object += ObjectHeaderSize + (size + 7) / 8 * 8;
    }
    // Index 0 marks the free space. The check makes sure that the walk has ended there, since the
    // next line would otherwise damage a sequence instead.
    ASSERT_EQ(bytes[object], '\0');
    // Sets the free space's size to zero, so that a walk through the heap by sizes would not get
    // any further from here.
    bytes.replace(object + 8, 8, std::string(8, '\0'));
    WriteFile(name, bytes);
    log.Clear();
    ExpectRefused();
    EXPECT_THAT(log.Errors(), ElementsAre("Capture file's heap of sequences is damaged; filePath: " + name));

    // Copied into a file of narrower addresses, a record keeps its size but its sequences lie closer together than in
    // memory, so that their lengths cannot be measured where ours lie: there the faces would claim as many words as
    // the address of their elements, which lies early in the file when the meshes come first. Here the velocities
    // claim 100 MB, which HDF5 would make room for and clear.
    const std::string wide = folder.File("wide.h5");
    ForeignFile().Write(wide);
    {
        H5::FileCreatPropList narrowAddresses;
        // Addresses of 4 bytes and lengths of 8. A sequence's place in a record shrinks with the
        // address from 16 bytes to 12.
        narrowAddresses.setSizes(4, 8);
        const H5::H5File source(wide, H5F_ACC_RDONLY), file(name, H5F_ACC_TRUNC, narrowAddresses);
        file.createGroup("/RuvoCaptureV3");
        // H5Ocopy brings the sequences along and rewrites their addresses for the new file. The
        // group has to be there first, as the copies go into it.
        for (const char* dataset :
             {"/RuvoCaptureV3/PolygonMeshes", "/RuvoCaptureV3/Particles", "/RuvoCaptureV3/Constraints"})
            ASSERT_GE(H5Ocopy(source.getId(), dataset, file.getId(), dataset, H5P_DEFAULT, H5P_DEFAULT), 0);
        // The copy has a layout of its own, so the offset is asked for again.
        meshes = H5Dget_offset(file.openDataSet("/RuvoCaptureV3/PolygonMeshes").getId());
    }
    bytes = ReadFile(name);
    // Two sequences of 12 bytes come before the velocities; in a file of 8-byte addresses they
    // would begin at 32.
    constexpr std::size_t NarrowVelocitiesLength = 24;
    // Lowest byte first this is 0x00800000, or 8,388,608 vectors of 12 bytes, which makes the 100
    // MB.
    bytes.replace(meshes + NarrowVelocitiesLength, 4, std::string("\0\0\x80\0", 4));
    WriteFile(name, bytes);
    log.Clear();
    ExpectRefused();
    EXPECT_THAT(log.Errors(),
                ElementsAre("Capture dataset's sequences are stored in an unknown way; filePath: " + name));
}

/// A remainder in a file only refines a particle's float position: one that would move it off its float is passed by,
/// and one that does not fit the particles or our record refuses the file.
TEST_F(Capture, RemaindersInAFileRefineThePositionsAndNoMore) {
    // Near 1 neighbouring floats are at least 2^-24 apart, so 2^-30, even three times over, is
    // lost in a float but held exactly by a double. Adding it to the position cannot round to
    // another float.
    const double step = std::ldexp(1.0, -30);
    // The particle stands at (1, 2, 3) because those are its words' numbers. One bad component is
    // enough to pass by the whole remainder: with 0.5 in z, the good step in x is dropped as well.
    // The two cases whose records do not fit have no restored position.
    const struct {
        const char* name;
        std::vector<Geometry::Vector3d> remainders;
        bool wide;
        Geometry::Vector3d restored;  ///< Of the particle at (1, 2, 3).
    } cases[] = {
        {"refining", {{step, -step, 3 * step}}, true, {1 + step, 2 - step, 3 + 3 * step}},
        {"moving by more than a float's step", {{step, 0, 0.5}}, true, {1, 2, 3}},
        {"not a number", {{step, std::nan(""), 0}}, true, {1, 2, 3}},
        {"for two particles", {{}, {}}, true, {}},
        {"in floats", {{}}, false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ForeignFile file;
        // A plain particle, so that no collider mesh has to be made or released on the way.
        file.type = ParticleType_PBD_Particle;
        file.remainders = test.remainders;
        file.wide = test.wide;
        file.Write(name);
        const auto capture = StateCapture::CreateFromFile(path);
        if (test.remainders.size() != 1 || !test.wide) {
            EXPECT_FALSE(capture);
            continue;
        }
        ASSERT_TRUE(capture);
        Scene target;
        const ParticleSet* particles = capture->CreateSolverObjects(target.solver).first;
        // Captured again from the target, because a capture shows the float position and its
        // remainder apart.
        const StateCapture restored(target.solver, particles, nullptr, false, false);
        const Vector3r x = restored.GetParticles().at(0).x;
        // Summed in doubles and compared exactly: the remainder either came through whole or was
        // dropped whole.
        EXPECT_EQ(Geometry::Vector3d(x) + restored.GetRemainders().at(0).position, test.restored);
        // The old position is the captured float, so the remainder does not turn up as a motion of
        // the particle.
        EXPECT_EQ(target.solver.GetOldPosition(0), x);
    }
    // Above the largest float there is none, and no remainder refines it.
    const Real largest = std::numeric_limits<Real>::max();
    const GlobalId far = Add(Particle({largest, 2, 3}));
    // A sum with 1e300 is far beyond any float, and above the largest float there is only infinity
    // to round to. The position has to stay as it was.
    solver.SetRemainder(far, {{1e300, 0, 0}, {}}, ParticleInformation_Position, true);
    EXPECT_EQ(solver.GetPosition(far), Vector3r(largest, 2, 3));

    // The log is not cleared between the cases, so the errors of the two refused files are both
    // still in it.
    EXPECT_THAT(log.Errors(), Contains("Capture has remainders for another number of particles; filePath: " + name));
    EXPECT_THAT(log.Errors(), Contains("Capture dataset /RuvoCaptureV3/ParticleRemainders does not hold particle "
                                       "remainders; filePath: " +
                                       name));
}

/// A rod segment in a file joins two of the file's particles, and no two segments join the same ones: any other would
/// set a segment that the capture does not hold, or one segment twice.
TEST_F(Capture, RodSegmentsInAFileJoinItsParticlesOnce) {
    // Four particles under one bend and twist constraint give two rod segments, the fewest with
    // which one can repeat the other.
    for (int k = 0; k < 4; ++k) Add(Particle({float(k), 0, 0}));
    Add(Constraint(ConstraintType_PBD_BendTwist, {0, 1, 2, 3}));
    const StateCapture capture(solver, false);
    ASSERT_THAT(capture.GetRodSegments(), SizeIs(2));
    const std::vector<RodSegmentState> sound = capture.GetRodSegments();
    // Copies the sound segments and gives one of them other ends. Particle 7 in the table does not
    // exist, as the ids end at 3, and ends are compared without regard to their order.
    const auto with = [&](std::size_t k, std::array<GlobalId, 2> ends) {
        std::vector<RodSegmentState> segments = sound;
        segments[k].ends = ends;
        return segments;
    };
    const struct {
        const char* name;
        std::vector<RodSegmentState> segments;
        const char* error;  ///< Or null, when the file reads.
    } cases[] = {
        {"sound", sound, nullptr},
        {"to a particle that is not there", with(1, {2, 7}), "Capture has a rod segment to a particle that it lacks"},
        {"twice", with(1, sound[0].ends), "Capture has a rod segment twice"},
        {"twice, the other way round", with(1, {sound[0].ends[1], sound[0].ends[0]}),
         "Capture has a rod segment twice"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(capture.WriteToFile(path));
        {
            const H5::H5File file(name, H5F_ACC_RDWR);
            const H5DataTypes types(H5DataTypes::Latest);
            // Written over the dataset in place, which works because the number of segments stays
            // the same. Going through HDF5 passes by any check that the capture's own writer
            // makes.
            file.openDataSet(types.RodSegmentDatasetName()).write(test.segments.data(), types.RodSegmentType());
        }
        log.Clear();
        const auto read = StateCapture::CreateFromFile(path);
        if (!test.error) {
            ASSERT_TRUE(read);
            EXPECT_EQ(read->GetRodSegments(), sound);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_THAT(log.Errors(), ElementsAre(std::string(test.error) + "; filePath: " + name));
    }
}

/// Strands over a mesh, driven as a dynamics script drives them: pulled down and slowed between steps. A third of them
/// are elastons, which turn, and a third rods, whose segments turn.
class Simulation : public Scene {
public:
    // 20 strands of 15 points and the ground make 301 particles. Two simulations are built in the
    // same order and so give the same object the same id, which restoring by id depends on.
    static constexpr int StrandCount = 20, PointCount = 15;
    static constexpr float StepTime = 1.0f / 96;

    // Without the pair of groups the strands and the ground, which is in group 1, would not
    // collide, and contacts would play no part in the comparison.
    Simulation() {
        solver.AddCollidingGroupPair(0, 1);
        ParticleDescription ground = Body(ParticleType_CollisionMesh, {0, -3.2f, 0});
        ground.polygonMesh = mesh.get();
        ground.collisionGroup = 1;
        Add(ground);
        for (int strand = 0; strand < StrandCount; ++strand) AddStrand(strand, Kind(strand % 3));
    }

    void Run(int steps) {
        for (int step = 0; step < steps; ++step) {
            solver.Update(
                solver.GetAll<ParticleSet>(),
                [](ParticleDescription& p) {
                    // A mass of 0 marks the ground and each strand's first point, which are not to
                    // be pulled. For the others the fall grows by 98 / 96, about 1.02, in each
                    // step, after one percent of the speed is taken away.
                    if (p.mass > 0) p.v = p.v * 0.99f + Vector3r(0, -98 * StepTime, 0);
                },
                ParticleInformation_Velocity);
            solver.Step(StepTime);
        }
    }

    /// How many of the particles differ from another simulation's in a bit of their motion.
    int CountDifferences(const Simulation& other) const {
        // Compares bytes, so even a difference in the last bit or in the sign of a zero counts.
        // Both simulations need the same number of particles, since one's count runs the loop over
        // both lists.
        const std::vector<ParticleDescription> mine = GetMotion(), theirs = other.GetMotion();
        int count = 0;
        for (std::size_t k = 0; k < mine.size(); ++k)
            count += std::memcmp(&mine[k], &theirs[k], sizeof(ParticleDescription)) != 0;
        return count;
    }

    // Counts the ground too, so it is the right total for the failure messages.
    int GetParticleCount() const { return int(solver.GetCount(solver.GetAll<ParticleSet>())); }

private:
    // In the order of the remainder of the strand's number by 3, from which the constructor casts
    // it.
    enum class Kind { Particles, Elastons, Rod };

    void AddStrand(int strand, Kind kind) {
        const bool turns = kind == Kind::Elastons;
        std::vector<GlobalId> ids;
        for (int k = 0; k < PointCount; ++k) {
            // The strands lie side by side, 0.1 apart in x from -0.95 to 0.95, each a little lower
            // and further along z than the last, so that they do not all move alike.
            const Vector3r at(0.1f * strand - 0.95f, 0.3f - 0.01f * strand, 0.15f * k - 1 + 0.01f * strand);
            ParticleDescription point =
                Body(turns ? ParticleType_PBD_Elaston : ParticleType_PBD_Particle, at, {0.02f, 0.02f, 0.02f});
            // Holds the first point in place, and the rest of the strand hangs from it.
            point.mass = k == 0 ? 0 : 1;
            // A different spin for each elaston, so that a rotation or angular velocity lost in a
            // capture changes the steps that follow.
            point.angularVelocity = turns ? Vector3r(0.5f, 1.5f * k, 0.1f * strand) : Vector3r();
            ids.push_back(Add(point));
        }
        for (int k = 0; k + 1 < PointCount; ++k) {
            // Every kind of strand is a chain of distances: 14 links for 15 points. Elastons get a
            // bend and twist on each link besides.
            Add(Constraint(ConstraintType_PBD_Distance, {ids[k], ids[k + 1]}));
            if (turns) Add(Constraint(ConstraintType_PBD_ElastonBendTwist, {ids[k], ids[k + 1]}, {0.5f, 0.5f, 0.5f}));
        }
        // Runs over the inner points, which have a neighbour on both sides: 13 of 15.
        for (int k = 1; k + 1 < PointCount; ++k) {
            if (kind == Kind::Rod) {
                Add(Constraint(ConstraintType_PBD_StretchShear, {ids[k - 1], ids[k], ids[k + 1]}));
                // A bend and twist takes four points in a row, so it ends one step earlier: 12 for
                // a strand.
                if (k + 2 < PointCount)
                    Add(Constraint(ConstraintType_PBD_BendTwist, {ids[k - 1], ids[k], ids[k + 1], ids[k + 2]},
                                   {0.5f, 0.5f, 0.5f}));
            } else {
                Add(Constraint(ConstraintType_PBD_Bending, {ids[k - 1], ids[k], ids[k + 1]}, {0.5f, 0.5f, 0.5f}));
            }
        }
    }

    /// Every field that moves, and nothing else.
    std::vector<ParticleDescription> GetMotion() const {
        // The descriptions begin with their default values, and only the fields asked for are
        // filled in. The others are then the same in both simulations, which the comparison by
        // bytes needs.
        std::vector<ParticleDescription> motion(GetParticleCount());
        solver.GetInformation(solver.GetAll<ParticleSet>(), motion.data(),
                              ParticleInformation_Id | ParticleInformation_Position | ParticleInformation_Velocity |
                                  ParticleInformation_Rotation | ParticleInformation_AngularVelocity);
        return motion;
    }

    const std::shared_ptr<PolygonMesh> mesh = MakeSolverMesh(CubeVertices, CubeIndices);
};

// An artist who captures a simulation and starts it from there expects it to go on as it would have.
TEST(CaptureContinuation, ASolverRestoredFromACaptureStepsOnAsTheCapturedOneDoes) {
    TemporaryFolder folder;
    const std::wstring path = folder.WideFile("state.h5");
    Simulation captured;
    // Some steps before the capture, so that it holds particles in motion and not the state in
    // which a simulation is made.
    captured.Run(5);
    const StateCapture capture(captured.solver, true);
    ASSERT_TRUE(capture.WriteToFile(path));
    const auto read = StateCapture::CreateFromFile(path);
    ASSERT_TRUE(read);
    // The reference run. The capture and the file already hold the earlier state, so stepping the
    // original on does not touch them.
    WithThreads(1, [&] { captured.Run(20); });

    // The whole state, and what the dynamics script takes of it.
    const ParticleInformation motion = ParticleInformation_Position | ParticleInformation_Velocity |
                                       ParticleInformation_Rotation | ParticleInformation_AngularVelocity;
    // The second mask sets only what moves and leaves the constraints as the constructor made
    // them, which must be enough for the same result.
    const std::pair<ParticleInformation, ConstraintInformation> masks[] = {
        {ParticleInformation_All, ConstraintInformation_All}, {motion, ConstraintInformation(0)}};
    // Two sources, two masks and two numbers of threads make eight restores, each compared with
    // the one reference run. Eight threads have to give the same bits as one.
    for (const StateCapture* source : {&capture, static_cast<const StateCapture*>(read.get())}) {
        for (const auto& [particleMask, constraintMask] : masks) {
            for (const int threads : {1, 8}) {
                SCOPED_TRACE(testing::Message() << (source == &capture ? "in memory" : "from a file") << ", mask "
                                                << particleMask << ", threads " << threads);
                Simulation restored;  // made as it was, then set to the capture
                ASSERT_TRUE(source->UpdateSolverObjects(restored.solver, particleMask, constraintMask, true, true));
                WithThreads(threads, [&] { restored.Run(20); });
                EXPECT_EQ(restored.CountDifferences(captured), 0) << "of " << captured.GetParticleCount();
            }
        }
    }
}

/// The records of a capture as its file holds them.
struct CaptureRecords {
    std::vector<ParticleDescription> particles;
    std::vector<ConstraintDescription> constraints;
    std::vector<StateCapture::PolygonMeshDescription> meshes;
    std::vector<RodSegmentState> segments;

    // Copies the lists, so that a test can damage them and leave the capture as it is for the next
    // case.
    explicit CaptureRecords(const StateCapture& capture)
        : particles(capture.GetParticles()),
          constraints(capture.GetConstraints()),
          meshes(capture.GetMeshes()),
          segments(capture.GetRodSegments()) {}

    /// The first particle of a type that the solver moves.
    ParticleDescription& First(ParticleType type) {
        // Passes over the strands' fixed first points by their mass, but takes a collider whatever
        // its mass. There has to be such a particle, as the result is not checked.
        return *std::ranges::find_if(particles, [&](const ParticleDescription& p) {
            return p.type == type && (p.mass > 0 || type == ParticleType_CollisionMesh);
        });
    }

    /// Over the datasets of a file that our writer wrote.
    void WriteOver(const std::string& name) const {
        // The number of records has to be that of the file's datasets, so a test may change values
        // but not add or remove any. HDF5 writes them directly, because the capture's own writer
        // refuses the values that these tests need.
        const H5::H5File file(name, H5F_ACC_RDWR);
        const H5DataTypes types(H5DataTypes::Latest);
        file.openDataSet(types.ParticleDatasetName()).write(particles.data(), types.ParticleDescriptionType());
        file.openDataSet(types.ConstraintDatasetName()).write(constraints.data(), types.ConstraintDescriptionType());
        file.openDataSet(types.RodSegmentDatasetName()).write(segments.data(), types.RodSegmentType());
        std::vector<MeshRecord> records;
        for (const auto& mesh : meshes) {
            // HDF5 wants a pointer that is not const for a sequence, though writing only reads
            // from it. The pointers lead into the mesh lists, which live on through the write
            // below.
            const auto sequence = [](const auto& values) {
                return hvl_t{values.size(), const_cast<void*>(static_cast<const void*>(values.data()))};
            };
            records.push_back({sequence(mesh.vertices), sequence(mesh.faces), sequence(mesh.vertexVelocities), {}});
        }
        file.openDataSet(types.PolygonMeshDatasetName()).write(records.data(), types.PolygonMeshType());
    }
};

/// How many particles of a solver, and rod segments, are in no state that a step can leave them in: a position,
/// velocity or rotation that is not finite, a frame that is no rotation, or a collider that does not turn at all. A
/// collider keeps the rotation that its owner gives it, which a sheared host object gives off unit length.
int CountUnsound(const SolverManager& solver) {
    // Measured on the squared length, so a length may be off by about 0.0005. The bound leaves
    // room for the rounding of a step.
    const auto isRotation = [](const Quaternionr& q) { return std::abs(q.SquaredNorm() - 1) < 1e-3f; };
    std::vector<ParticleDescription> particles(solver.GetCount(solver.GetAll<ParticleSet>()));
    solver.GetInformation(solver.GetAll<ParticleSet>(), particles.data(), ParticleInformation_All);
    // A particle with several faults counts once. A plain particle's rotation is not looked at, as
    // nothing turns it.
    const auto unsound = std::ranges::count_if(particles, [&](const ParticleDescription& p) {
        const bool turnsAtAll = p.rotation.SquaredNorm() > 0 && std::isfinite(p.rotation.SquaredNorm());
        return !p.x.IsFinite() || !p.v.IsFinite() || (p.type == ParticleType_PBD_Elaston && !isRotation(p.rotation)) ||
               (p.type == ParticleType_CollisionMesh && !turnsAtAll);
    });
    const auto segments = std::ranges::count_if(solver.GetRodSegments(), [&](const RodSegmentState& segment) {
        return !isRotation(segment.rotation) || !segment.angularVelocity.IsFinite();
    });
    // Zero means that the solver is sound. The number of particles and that of segments are added,
    // so the sum may exceed the particle count.
    return int(unsound + segments);
}

/// Lets the meshes that a restore made go with their particles.
void ReleaseMeshes(const SolverManager& solver) {
    // Releases once for each particle that names a mesh, so it is for solvers whose colliders do
    // not share a restored one. It has to come after the last use of the meshes.
    std::vector<ParticleDescription> particles(solver.GetCount(solver.GetAll<ParticleSet>()));
    solver.GetInformation(solver.GetAll<ParticleSet>(), particles.data(), ParticleInformation_PolygonMesh);
    for (const ParticleDescription& particle : particles)
        if (particle.polygonMesh) PolygonMesh::FromHandle(particle.polygonMesh).ReleaseHandle();
}

// A value in a capture file that no particle can hold is refused with the file: set into a solver, it spreads through
// every particle that a constraint or a contact ties to it within a few steps.
TEST(CaptureValues, AValueThatNoSolverCanHoldRefusesTheFile) {
    constexpr Real NaN = std::numeric_limits<Real>::quiet_NaN(), Infinity = std::numeric_limits<Real>::infinity();
    TemporaryFolder folder;
    LogCapture log;
    const std::string name = folder.File("state.h5");
    const std::wstring path = folder.WideFile("state.h5");
    Simulation captured;
    // A few steps, so that velocities and rotations are no longer those set at the start. The one
    // capture serves all the cases, since each damages a copy of its records.
    captured.Run(3);
    const StateCapture capture(captured.solver, true);
    using Damage = std::function<void(CaptureRecords&)>;
    // Makes a damage out of a change to one particle. Type and change are captured by value,
    // because the damage is called long after this lambda has returned.
    const auto particle = [](ParticleType type, auto change) -> Damage {
        return [=](CaptureRecords& records) { change(records.First(type)); };
    };
    /// Changes every particle that the solver moves.
    const auto every = [](void (*change)(ParticleDescription&)) -> Damage {
        // Takes a plain function pointer, so the changes given to it cannot capture anything; they
        // can still use NaN, which is a constant expression.
        return [=](CaptureRecords& records) {
            for (ParticleDescription& p : records.particles)
                if (p.mass > 0) change(p);
        };
    };
    const ParticleType Plain = ParticleType_PBD_Particle, Elaston = ParticleType_PBD_Elaston,
                       Collider = ParticleType_CollisionMesh;
    // The bounds come in pairs, one value refused and one still taken. A position of 2e19 has a
    // square of 4e38, above the largest float of about 3.4e38, while 1e18 squared is 1e36 and
    // fits. A value that its particle or constraint does not use is let through, even when it is
    // not a number.
    const struct {
        const char* name;
        Damage damage;
        const char* error;  ///< Or null, when the file reads and its solver steps soundly.
    } cases[] = {
        {"sound", [](CaptureRecords&) {}, nullptr},
        {"a position that is not a number", particle(Plain, [=](auto& p) { p.x[1] = NaN; }),
         "Capture has a particle whose position is not finite"},
        {"an infinite position", particle(Plain, [=](auto& p) { p.x[0] = -Infinity; }),
         "Capture has a particle whose position is not finite"},
        {"a collider's position that is not a number", particle(Collider, [=](auto& p) { p.x[1] = NaN; }),
         "Capture has a particle whose position is not finite"},
        {"a position beyond the solver's reach, whose distances overflow",
         particle(Plain, [=](auto& p) { p.x[1] = 2e19f; }),
         "Capture has a particle whose position is beyond the solver's reach"},
        {"a position at the edge of the solver's reach", particle(Plain, [=](auto& p) { p.x[1] = 1e18f; }), nullptr},
        {"an infinite velocity", particle(Plain, [=](auto& p) { p.v[2] = Infinity; }),
         "Capture has a particle whose velocity is not finite"},
        {"a velocity beyond the solver's reach", particle(Plain, [=](auto& p) { p.v[0] = -1e25f; }),
         "Capture has a particle whose velocity is beyond the solver's reach"},
        {"a mass that is not a number", particle(Plain, [=](auto& p) { p.mass = NaN; }),
         "Capture has a particle whose mass is not a number"},
        {"an infinite mass, which holds a particle still", particle(Plain, [=](auto& p) { p.mass = Infinity; }),
         nullptr},
        {"a negative mass", particle(Plain, [=](auto& p) { p.mass = -1; }),
         "Capture has a particle whose mass is negative"},
        {"a negative mass amid a strand", [=](CaptureRecords& r) { r.particles.at(r.particles.size() / 2).mass = -1; },
         "Capture has a particle whose mass is negative"},
        {"every mass negative", every([](ParticleDescription& p) { p.mass = -p.mass; }),
         "Capture has a particle whose mass is negative"},
        {"masses too small for the solver", every([](ParticleDescription& p) { p.mass = 1e-38f; }),
         "Capture has a particle whose mass is too small for the solver"},
        {"the least masses that the solver takes", every([](ParticleDescription& p) { p.mass = 1e-30f; }), nullptr},
        {"a radius that is not a number", particle(Plain, [=](auto& p) { p.radius[0] = NaN; }), nullptr},
        {"a negative radius", particle(Plain, [=](auto& p) { p.radius[0] = -1; }), nullptr},
        {"a radius beyond the solver's reach", particle(Plain, [=](auto& p) { p.radius[0] = 1e18f; }),
         "Capture has a particle whose radius is beyond the solver's reach"},
        {"an infinite radius", particle(Plain, [=](auto& p) { p.radius[0] = Infinity; }),
         "Capture has a particle whose radius is beyond the solver's reach"},
        {"a radius at the edge of the solver's reach", particle(Plain, [=](auto& p) { p.radius[0] = 1e15f; }), nullptr},
        {"a rotation that is not a number", particle(Elaston, [=](auto& p) { p.rotation.imag[0] = NaN; }),
         "Capture has a particle whose rotation is not a rotation"},
        {"a rotation of no length", particle(Elaston, [=](auto& p) { p.rotation = {}; }),
         "Capture has a particle whose rotation is not a rotation"},
        {"a rotation far from unit length, which the solver brings to it",
         particle(Elaston, [=](auto& p) { p.rotation = 1e20f * p.rotation; }), nullptr},
        {"a rotation typed in at three digits",
         particle(Elaston,
                  [=](auto& p) {
                      // Its squared length is 2 * 0.707 * 0.707, about 0.9997: not quite a unit
                      // rotation, but one that people write.
                      p.rotation = {0.707f, {0.707f, 0, 0}};
                  }),
         nullptr},
        {"a collider's rotation of no length", particle(Collider, [=](auto& p) { p.rotation = {}; }),
         "Capture has a particle whose rotation is not a rotation"},
        {"a collider's rotation off unit length, as a sheared host object gives it",
         particle(Collider, [=](auto& p) { p.rotation = 0.8f * p.rotation; }), nullptr},
        {"a plain particle's rotation of no length, as it is described",
         particle(Plain, [=](auto& p) { p.rotation = {}; }), nullptr},
        {"a plain particle's rotation that is not a number, which it has no use for",
         particle(Plain, [=](auto& p) { p.rotation.real = NaN; }), nullptr},
        {"an angular velocity that is not a number", particle(Elaston, [=](auto& p) { p.angularVelocity[1] = NaN; }),
         "Capture has a particle whose angular velocity is not finite"},
        {"a negative moment of inertia",
         particle(Elaston,
                  [=](auto& p) {
                      // Still a finite number, so a check for finite values alone would let it
                      // pass.
                      p.inertiaMoment = {-1, -1, -1};
                  }),
         "Capture has a particle whose moment of inertia is not one"},
        {"a moment of inertia that is not a number", particle(Elaston, [=](auto& p) { p.inertiaMoment[2] = NaN; }),
         "Capture has a particle whose moment of inertia is not one"},
        {"moments of inertia too small for the solver", every([](ParticleDescription& p) {
             // Elastons only. The inverse of 1e-40 would be 1e40, which no float can hold.
             if (p.type == ParticleType_PBD_Elaston) p.inertiaMoment = Vector3r::Filled(1e-40f);
         }),
         "Capture has a particle whose moment of inertia is too small for the solver"},
        {"the least moments of inertia that the solver takes", every([](ParticleDescription& p) {
             // The inverse is 1e30, which still fits in a float.
             if (p.type == ParticleType_PBD_Elaston) p.inertiaMoment = Vector3r::Filled(1e-30f);
         }),
         nullptr},
        {"an infinite moment of inertia, which holds a rotation still",
         particle(Elaston, [=](auto& p) { p.inertiaMoment = Vector3r::Filled(Infinity); }), nullptr},
        {"a stiffness that is not a number", [=](CaptureRecords& r) { r.constraints.at(3).stiffness[0] = NaN; },
         nullptr},
        {"a length factor that is not a number",
         [=](CaptureRecords& r) {
             // No strand has a constraint of this type, so a distance is turned into one. The
             // third component of its stiffness is the length factor, and it is refused where a
             // plain stiffness that is not a number is not.
             ConstraintDescription& distance = r.constraints.at(0);
             distance.type = ConstraintType_XPBD_DistanceX;
             distance.stiffness = {1, 1, NaN};
         },
         "Capture has a constraint whose length factor is not finite"},
        {"an infinite stiffness", [=](CaptureRecords& r) { r.constraints.at(3).stiffness[0] = Infinity; }, nullptr},
        {"a rod segment's rotation that is not a number",
         [=](CaptureRecords& r) { r.segments.at(2).rotation.real = NaN; },
         "Capture has a rod segment whose rotation is not a rotation"},
        {"a rod segment's rotation of no length", [=](CaptureRecords& r) { r.segments.at(2).rotation = {}; },
         "Capture has a rod segment whose rotation is not a rotation"},
        {"a rod segment's rotation far from unit length, which the solver brings to it",
         [=](CaptureRecords& r) { r.segments.at(2).rotation = 1e-20f * r.segments.at(2).rotation; }, nullptr},
        {"a rod segment's angular velocity that is not a number",
         [=](CaptureRecords& r) { r.segments.at(2).angularVelocity[0] = NaN; },
         "Capture has a rod segment whose angular velocity is not finite"},
        {"a rod segment's remainder that is not a number, which is passed by",
         [=](CaptureRecords& r) { r.segments.at(2).remainder.real = NaN; }, nullptr},
        {"a collider's restitution far beyond a bounce, whose bounce the solver keeps within its reach",
         particle(Collider, [=](auto& p) { p.restitutionCoefficient = 1e30f; }), nullptr},
        {"a collider's restitution at the largest float",
         particle(Collider, [=](auto& p) { p.restitutionCoefficient = 3e38f; }), nullptr},
        {"a collider's infinite restitution", particle(Collider, [=](auto& p) { p.restitutionCoefficient = Infinity; }),
         nullptr},
        {"a collider's restitution that is not a number",
         particle(Collider, [=](auto& p) { p.restitutionCoefficient = NaN; }),
         "Capture has a particle whose restitution is not a number"},
        {"a collider's negative restitution", particle(Collider, [=](auto& p) { p.restitutionCoefficient = -1e30f; }),
         nullptr},
        {"a collider's friction at the largest float",
         particle(Collider, [=](auto& p) { p.frictionCoefficient = 3e38f; }), nullptr},
        {"a collider's infinite friction", particle(Collider, [=](auto& p) { p.frictionCoefficient = Infinity; }),
         nullptr},
        {"a collider's friction that is not a number",
         particle(Collider, [=](auto& p) { p.frictionCoefficient = NaN; }),
         "Capture has a particle whose friction is not a number"},
        {"a collider's negative friction", particle(Collider, [=](auto& p) { p.frictionCoefficient = -1e30f; }),
         nullptr},
        {"a particle's restitution and friction, which the solver takes from its parameters",
         every([](ParticleDescription& p) { p.restitutionCoefficient = p.frictionCoefficient = 1e30f; }), nullptr},
        {"a particle's restitution and friction that are not a number, which the solver takes from its parameters",
         every([](ParticleDescription& p) { p.restitutionCoefficient = p.frictionCoefficient = NaN; }), nullptr},
        {"a capsule's restitution that is not a number",
         [=](CaptureRecords& r) {
             // The strands have no capsules, so a distance constraint is made into one. The type
             // decides: the same friction in a constraint that stays a distance is let through
             // further down.
             r.constraints.at(0).type = ConstraintType_ColliderCapsule;
             r.constraints.at(0).restitutionCoefficient = NaN;
         },
         "Capture has a constraint whose restitution is not a number"},
        {"a capsule's friction that is not a number",
         [=](CaptureRecords& r) {
             r.constraints.at(0).type = ConstraintType_ColliderCapsule;
             r.constraints.at(0).frictionCoefficient = NaN;
         },
         "Capture has a constraint whose friction is not a number"},
        {"a distance's friction that is not a number, which it has no use for",
         [=](CaptureRecords& r) { r.constraints.at(0).frictionCoefficient = NaN; }, nullptr},
        {"a mesh vertex that is not a number", [=](CaptureRecords& r) { r.meshes.at(0).vertices.at(4)[0] = NaN; },
         nullptr},
        {"a mesh vertex velocity that is not a number",
         [=](CaptureRecords& r) { r.meshes.at(0).vertexVelocities.at(4)[0] = NaN; }, nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Writes the sound capture anew for every case, which undoes the damage of the case before
        // and gives WriteOver datasets of the right size.
        ASSERT_TRUE(capture.WriteToFile(path));
        CaptureRecords records(capture);
        test.damage(records);
        records.WriteOver(name);
        log.Clear();
        const auto read = StateCapture::CreateFromFile(path);
        // Runs for any file that reads, even one that should have been refused, so that a failure
        // also shows what the value does to a solver.
        if (read) {
            // Into the solver that it was taken from, made again, and into one that it makes anew.
            Simulation restored;
            // The reset and the stop at a missing object are both on. The restored simulation has
            // all the captured ids, so the update must succeed.
            EXPECT_TRUE(read->UpdateSolverObjects(restored.solver, ParticleInformation_All, ConstraintInformation_All,
                                                  true, true));
            restored.Run(20);
            Scene made;
            // The same pair of groups as in Simulation, so that the strands meet the ground in
            // this scene too.
            made.solver.AddCollidingGroupPair(0, 1);
            // Making the objects throws when it finds something that it cannot use. Caught here,
            // that fails the one case and lets the others run.
            try {
                read->CreateSolverObjects(made.solver);
                for (int step = 0; step < 20; ++step) made.solver.Step(Simulation::StepTime);
            } catch (const std::runtime_error& error) {
                ADD_FAILURE() << "making its objects threw: " << error.what();
            }
            EXPECT_EQ(CountUnsound(restored.solver), 0) << "of " << restored.GetParticleCount();
            EXPECT_EQ(CountUnsound(made.solver), 0) << "of " << restored.GetParticleCount();
            // Comes after the last look at the solver, as its collider still uses the mesh until
            // then.
            ReleaseMeshes(made.solver);
        }
        if (!test.error) {
            EXPECT_TRUE(read);
            continue;
        }
        EXPECT_FALSE(read);
        // A single error, so the reader neither goes on to the next fault nor tries the file as an
        // older version.
        EXPECT_THAT(log.Errors(), ElementsAre(std::string(test.error) + "; filePath: " + name));
    }
}

// What our writer writes, our reader reads: a solver that holds such a value, from a script or a step that blew up,
// gives a capture that is not written, and a file that was at its path stays as it was.
TEST(CaptureValues, AValueThatNoSolverCanHoldIsNotWritten) {
    constexpr Real NaN = std::numeric_limits<Real>::quiet_NaN();
    TemporaryFolder folder;
    LogCapture log;
    const std::string name = folder.File("state.h5");
    const std::wstring path = folder.WideFile("state.h5");
    /// The first particle of a type that the solver moves, with every field.
    const auto first = [](const SolverManager& solver, ParticleType type) {
        std::vector<ParticleDescription> particles(solver.GetCount(solver.GetAll<ParticleSet>()));
        solver.GetInformation(solver.GetAll<ParticleSet>(), particles.data(), ParticleInformation_All);
        return *std::ranges::find_if(particles, [&](const ParticleDescription& p) {
            return p.type == type && (p.mass > 0 || type == ParticleType_CollisionMesh);
        });
    };
    using Damage = std::function<void(SolverManager&)>;
    const auto particle = [&](ParticleType type, ParticleInformation mask, auto change) -> Damage {
        // Reads the particle, changes the copy and sets back only the fields of the mask. The
        // ASSERT leaves just this lambda, which therefore has to return nothing.
        return [=](SolverManager& solver) {
            ParticleDescription p = first(solver, type);
            change(p);
            ASSERT_TRUE(solver.SetDescription(p.id, p, mask));
        };
    };
    const struct {
        const char* name;
        Damage damage;
        const char* error;
    } cases[] = {
        {"a velocity that is not a number",
         particle(ParticleType_PBD_Particle, ParticleInformation_Velocity, [=](auto& p) { p.v[1] = NaN; }),
         "Capture has a particle whose velocity is not finite"},
        {"a position beyond the solver's reach",
         particle(ParticleType_PBD_Particle, ParticleInformation_Position, [=](auto& p) { p.x[0] = 2e19f; }),
         "Capture has a particle whose position is beyond the solver's reach"},
        {"an elaston's rotation of no length",
         particle(ParticleType_PBD_Elaston, ParticleInformation_Rotation, [=](auto& p) { p.rotation = {}; }),
         "Capture has a particle whose rotation is not a rotation"},
        {"a negative moment of inertia",
         particle(ParticleType_PBD_Elaston, ParticleInformation_InertiaMoment,
                  [=](auto& p) {
                      p.inertiaMoment = {-1, -1, -1};
                  }),
         "Capture has a particle whose moment of inertia is not one"},
        {"a rod segment's angular velocity that is not a number",
         [=](SolverManager& solver) {
             // The segment is read, changed and set back by its ends. The mask limits the write to
             // the angular velocity, so its sound rotation is not the cause of the refusal.
             RodSegmentState segment = solver.GetRodSegments().at(2);
             segment.angularVelocity[0] = NaN;
             ASSERT_TRUE(solver.SetRodSegment(segment, ParticleInformation_AngularVelocity, false));
         },
         "Capture has a rod segment whose angular velocity is not finite"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Made anew for each case, since the damage goes into the solver itself and would stay
        // there.
        Simulation simulation;
        simulation.Run(3);
        // Puts a good file at the path first, so that there is something for the refused write to
        // spoil.
        ASSERT_TRUE(StateCapture(simulation.solver, true).WriteToFile(path));
        const std::string before = ReadFile(name);
        test.damage(simulation.solver);
        log.Clear();
        EXPECT_FALSE(StateCapture(simulation.solver, true).WriteToFile(path));
        EXPECT_THAT(log.Errors(), ElementsAre(std::string(test.error) + "; filePath: " + name));
        // Compares within EXPECT_TRUE, so that a failure prints the sentence and not two binary
        // files.
        EXPECT_TRUE(ReadFile(name) == before) << "the file that was at the path changed";
    }
}

// What reads no rotation may be described without one: a plain particle and a collision sphere are written and read
// with a rotation of all zeros, as the description gives them.
TEST(CaptureValues, WhatReadsNoRotationIsWrittenAndReadWithoutOne) {
    TemporaryFolder folder;
    const std::wstring path = folder.WideFile("state.h5");
    Scene scene;
    for (const ParticleType type : {ParticleType_PBD_Particle, ParticleType_CollisionSphere}) {
        // The particle is set 3 above the sphere, so the two bodies are not in one place.
        ParticleDescription body = Body(type, {0, type == ParticleType_PBD_Particle ? 3.0f : 0.0f, 0});
        body.rotation = {};
        scene.Add(body);
    }
    ASSERT_TRUE(StateCapture(scene.solver, true).WriteToFile(path));
    // Reading back matters as much as writing: the check for a rotation of no length must know on
    // both sides which types have a use for one.
    const std::unique_ptr<StateCapture> read = StateCapture::CreateFromFile(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetParticles().size(), 2u);
}

TEST(CaptureRecords, StoredTypesMustHaveTheShapeOfOurs) {
    // These two objects own their HDF5 types, and the numbers taken from them below hold as long
    // as they do. Versions 3 and 4 differ in the radius.
    const H5::CompType particle = H5DataTypes(4).ParticleDescriptionType();
    const H5::CompType olderParticle = H5DataTypes(3).ParticleDescriptionType();
    // Ties an HDF5 type to a shared pointer that closes it along with the last copy. It is for
    // types that the test made or copied; the predefined ones must not be closed.
    const auto owned = [](hid_t type) {
        return std::shared_ptr<const hid_t>(new hid_t(type), [](const hid_t* id) {
            H5Tclose(*id);
            delete id;
        });
    };
    // Like ForeignFile's records, but with bare member names, since both sides of a comparison are
    // built here.
    const auto compound = [&](std::size_t size, std::vector<std::tuple<const char*, std::size_t, hid_t>> members) {
        auto type = owned(H5Tcreate(H5T_COMPOUND, size));
        for (const auto& [memberName, offset, member] : members) H5Tinsert(*type, memberName, offset, member);
        return type;
    };
    const auto halfPrecision = owned(H5Tcopy(H5T_NATIVE_FLOAT));
    // Sign at bit 15, five exponent bits from bit 10 and ten mantissa bits from bit 0. The fields
    // have to move into the lower 16 bits before the precision is cut to 16, or they would lie
    // outside it. The type still takes 4 bytes like a float, so its size does not give it away.
    H5Tset_fields(*halfPrecision, 15, 10, 5, 0, 10);
    H5Tset_precision(*halfPrecision, 16);
    const auto bytes = owned(H5Tvlen_create(H5T_NATIVE_UINT8)), words = owned(H5Tvlen_create(H5T_NATIVE_UINT32));
    const auto text = owned(H5Tcopy(H5T_C_S1));
    // A text of variable length lies outside its record just as a sequence does, so the two are
    // easily mixed up.
    H5Tset_size(*text, H5T_VARIABLE);
    const auto vector =
        compound(12, {{"x", 0, H5T_NATIVE_FLOAT}, {"y", 4, H5T_NATIVE_FLOAT}, {"z", 8, H5T_NATIVE_FLOAT}});

    // A reader can leave the byte order and the sign of an integer to HDF5's conversion, so those
    // may differ. A type of another class, width or number of bits does not count as ours.
    const struct {
        const char* name;
        hid_t stored, expected;
        bool fits;
    } cases[] = {
        {"our particle record", particle.getId(), particle.getId(), true},
        {"a record of another version", olderParticle.getId(), particle.getId(), false},
        {"numbers in the other byte order", H5T_IEEE_F32BE, H5T_NATIVE_FLOAT, true},
        {"an unsigned for a signed number", H5T_NATIVE_UINT, H5T_NATIVE_INT, true},
        {"a double for a float", H5T_NATIVE_DOUBLE, H5T_NATIVE_FLOAT, false},
        {"an integer for a float", H5T_NATIVE_INT, H5T_NATIVE_FLOAT, false},
        {"a float of fewer bits", *halfPrecision, H5T_NATIVE_FLOAT, false},
        {"sequences of bytes for sequences of words", *bytes, *words, false},
        {"a text for a sequence", *text, *words, false},
        {"a vector of two members", *compound(12, {{"x", 0, H5T_NATIVE_FLOAT}, {"y", 4, H5T_NATIVE_FLOAT}}), *vector,
         false},
        {"a vector with its members swapped",
         *compound(12, {{"x", 4, H5T_NATIVE_FLOAT}, {"y", 0, H5T_NATIVE_FLOAT}, {"z", 8, H5T_NATIVE_FLOAT}}), *vector,
         false},
        {"a vector in a larger record",
         *compound(16, {{"x", 0, H5T_NATIVE_FLOAT}, {"y", 4, H5T_NATIVE_FLOAT}, {"z", 8, H5T_NATIVE_FLOAT}}), *vector,
         false},
    };
    for (const auto& test : cases) EXPECT_EQ(HasShapeOf(test.stored, test.expected), test.fits) << test.name;
}

}  // namespace
}  // namespace Quorvel::Ruvo
