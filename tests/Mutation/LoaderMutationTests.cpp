// Every loader of the system against damaged copies of a file that the system itself wrote. One row a kind of file:
// how to make a sound one, how to load it, and how to damage it. Each case has a seed of its own, which a failure
// names; PLUMARA_MUTATION_CASE=mutator:index runs that case alone, PLUMARA_MUTATION_SCALE=N runs N times as many, and
// PLUMARA_MUTATION_EVALUATE=1 evaluates the grooms and scenes that load.

#include <gmock/gmock.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "CaseGuard.h"
#include "Core/Template.h"
#include "Mutators.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Library.h"
#include "Ruvo/Solver.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Testing {
namespace {

using Plugin::Hair;
using Plumara::GuidesDelta;
using Plumara::IHair;
namespace Id = Plugin::PluginId;

// Seeds ----------------------------------------------------------------------------------------------------------

/// Strands of every component that the hair container saves.
TestHair MakeBusyStrands() {
    TestHair strands = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 2}}});
    strands.WithIdsFrom(40).WithGroups(std::vector{3, 4}).WithWidths(std::vector<float>{1, 2, 3, 4, 5});
    strands.WithTransforms(
        std::vector(2, Geometry::Xform3f::FromColumns(Geometry::Vector3f(0, 1, 0), Geometry::Vector3f(-1, 0, 0),
                                                      Geometry::Vector3f(0, 0, 1), Geometry::Vector3f(5, 0, 0))));
    strands.AddChannel(IHair::PerStrand, L"root", std::vector<float>{6, 7});
    strands.AddChannel(IHair::PerVertex, L"vertex", std::vector<float>{5, 4, 3, 2, 1});
    strands.AddTextureChannel(IHair::PerStrand, std::vector<Geometry::Vector3f>{{0.25f, 0.5f, 0}, {0.75f, 0.5f, 0}});
    return strands;
}

void FillWithEverything(Hair& hair) {
    Fill(hair, MakeBusyStrands());
    hair.KeepsSurfaceDependency(true);
    hair.GenerateDirectGuideDependencies();
    hair.SetSelectedStrandIdSet(std::vector{41u});
    hair.SetHiddenStrandIdSet(std::vector{40u});
    hair.SetFrozenStrandIdSet(std::vector{41u, 40u});
    hair.SetDisplacementOffset(0.5f);
    hair.SetDisplacementTextureChannel(2);
}

void WriteSavedHair(const std::string& path) {
    Hair hair;
    FillWithEverything(hair);
    MemoryStream memory;
    ASSERT_TRUE(hair.Save(*memory.Writer()));
    WriteFile(path, memory.bytes);
}

const TestMesh& DeltaMesh() {
    static const TestMesh mesh = TestMesh::Sphere(5, 6, 4);
    return mesh;
}

/// Guides with channels of both kinds, bent a little, as an artist starts to edit them.
TestHair MakeGuides(float length, Span<const Plumara::StrandId> ids) {
    TestHair guides = TestHair::OnMesh(DeltaMesh(), int(ids.size()), 5, length);
    guides.WithIds(ids);
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        std::vector<float> values(guides.GetElementCount(type));
        for (size_t k = 0; k < values.size(); ++k) values[k] = length * float(k);
        guides.AddChannel(type, length > 1 ? L"edited" : L"painted", values);
    }
    return guides;
}

/// An edit that reshapes guides, removes one, creates one and changes their channels.
GuidesDelta MakeBusyDelta() {
    const std::vector<Plumara::StrandId> before = {100, 101, 102, 103, 104, 105};
    const std::vector<Plumara::StrandId> after = {100, 101, 102, 103, 105, 107};
    GuidesDelta delta(MakeGuides(1, before), MakeGuides(1.5f, after), Plumara::ChangedHairComponents::All, false,
                      &DeltaMesh());
    delta.SetChannelName(0, L"renamed", true);
    delta.ModifyRoot(100, 1, Geometry::Vector3f(1, 0, 0), 1);
    return delta;
}

void WriteDelta(const std::string& path) {
    MemoryStream memory;
    ASSERT_TRUE(MakeBusyDelta().Save(*memory.Writer()));
    WriteFile(path, memory.bytes);
}

/// Guides and an edit of them as a node stores them in a scene.
void WriteStoredGuides(const std::string& path) {
    Plugin::GuidesData guides;
    Fill(guides.GetHair(), MakeBusyStrands());
    HyperFile file;
    ASSERT_TRUE(Plugin::GuidesDataType().WriteData(&guides, &file));
    WriteFile(path, file.GetBytes());
}

void WriteStoredDelta(const std::string& path) {
    Plugin::GuidesDeltaData edits;
    edits.GetDelta() = MakeBusyDelta();
    HyperFile file;
    ASSERT_TRUE(Plugin::GuidesDeltaDataType().WriteData(&edits, &file));
    WriteFile(path, file.GetBytes());
}

void WriteAlembic(const std::string& path, int format) {
    TestHair hair = MakeBusyStrands();
    Plumara::AlembicExporter exporter;
    exporter.filePath = ToWideChar(path);
    exporter.format = format;
    exporter.exportVelocities = exporter.exportNormals = exporter.exportGroomProperties = true;
    exporter.evaluator = [&](void*, double time, float, bool&) {
        hair.SetCoordinateSpace(IHair::Object);
        for (Geometry::Vector3f& point : hair.WriteVertices()) point.y() += float(time);
        return Plumara::AlembicExporter::AlembicNodeState{&hair};
    };
    ASSERT_TRUE(exporter.ExportSingleFile({{std::make_shared<int>(0), L"Hair"}}, {0, 1.0 / 24, 2.0 / 24}));
}

Ruvo::ParticleDescription MakeParticle(const Ruvo::Vector3r& position, Ruvo_ParticleType type) {
    return {.x = position,
            .v = {},
            .mass = 1,
            .type = type,
            .radius = {},
            .rotation = Ruvo::Quaternionr::Identity(),
            .angularVelocity = {},
            .inertiaMoment = {1, 1, 1}};
}

/// A chain of particles tied by constraints of several kinds, and a mesh to collide with.
void WriteCapture(const std::string& path) {
    LoadSolverLibrary();
    Ruvo::Solver solver;
    std::vector<Ruvo::ParticleDescription> particles;
    for (int k = 0; k < 6; ++k) particles.push_back(MakeParticle({float(k), 1, 0}, ParticleType_PBD_Elaston));
    Ruvo::PolygonMeshHandle mesh;
    mesh.SetVertices(std::vector<Ruvo_Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    mesh.SetTriangles(std::vector{0, 1, 2, 2, 1, 3});
    particles.push_back(MakeParticle({}, ParticleType_CollisionMesh));
    particles.back().polygonMesh = mesh.Get();
    const Ruvo::ParticleSetHandle created = solver.CreateParticles(particles, ParticleInformation_All);
    std::vector<Ruvo::ConstraintDescription> constraints;
    for (unsigned k = 0; k + 2 < 6; ++k) {
        constraints.push_back({.type = ConstraintType_PBD_Distance, .particleIds = {k, k + 1}, .stiffness = {1, 1, 1}});
        constraints.push_back(
            {.type = ConstraintType_PBD_ElastonBendTwist, .particleIds = {k, k + 1, k + 2}, .stiffness = {1, 0.5, 1}});
    }
    solver.CreateConstraints(constraints, ConstraintInformation_All);
    ASSERT_TRUE(solver.CreateCapture(true).WriteToFile(ToWideChar(path)));
}

/// A dynamics script that declares a parameter of every type.
constexpr char DynamicsScript[] = R"(
RuvoDefaultParameters = (
    ("count", "int", 3, 0, 10),
    ("scale", "float", 0.125),
    ("on", "bool", True),
    ("label", "string", "a \"line\"\nand more"),
    ("meshes", "DataGenerator", None),
    ("mode", "enum", 1, "soft", "hard"),
    ("channel", "ChannelSelector", 7),
    ("ramp", "RampCurve", 0.0, 1.0, 1, 1.0, 0.5, 3, 9),
    ("start", "time", 2.5),
    ("group", "Group", 1),
    ("", "Separator"),
)
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return True
)";

class DynamicsParameters {
public:
    DynamicsParameters() {
        LoadSolverLibrary();
        context_.GetSimulator().SetHair(&hair_);
        EXPECT_TRUE(context_.InitFromPythonScript(DynamicsScript, nullptr));
        context_.CreateParametersFromPythonTuple();
    }

    Plumara::RuvoPythonContext& Context() { return context_; }

private:
    TestHair hair_ = TestHair::Uniform(2, 3);
    Plumara::RuvoPythonContext context_;
};

DynamicsParameters& GetDynamicsParameters() {
    static DynamicsParameters parameters;
    return parameters;
}

void WriteParameters(const std::string& path) {
    ASSERT_TRUE(GetDynamicsParameters().Context().SaveParameterValues(path.c_str()));
}

void WriteGroom(const std::string& path) {
    Core::Template groom;
    ASSERT_TRUE(groom.Load(ToWideChar(SourcePath("res/grooms/Curly.plgroom")),
                           Plugins::Plumara::OperatorDefinitionLibraryInstance()));
    const std::string icon = ReadFile(SourcePath("res/icons/BrushCircle.png"));
    ASSERT_FALSE(icon.empty());
    groom.SetThumbnail(ToBase64(reinterpret_cast<const unsigned char*>(icon.data()), std::uint32_t(icon.size())));
    ASSERT_TRUE(groom.Save(ToWideChar(path), Plugins::Plumara::OperatorDefinitionLibraryInstance()));
}

constexpr int KeptGuidesId = 1008;
constexpr int DeltaId = 2000;

/// A groom on a sphere, and a null that keeps guides and an edit of them with the scene.
void WriteScene(const std::string& path) {
    BaseObject* sphere = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
    AddGroom(sphere, {Id::GuidesFromMeshModifier, Id::EditGuidesModifier, Id::HairFromGuidesModifier, Id::ClumpModifier,
                      Id::CurlModifier, Id::FrizzModifier, Id::LengthModifier, Id::GravityModifier, Id::NoiseModifier,
                      Id::SymmetryModifier, Id::PropagationModifier, Id::GenerateStrandDataModifier});
    Evaluate();

    BaseObject* holder = GetActiveDocument()->InsertObject(BaseObject::Alloc(Onull));
    Plugin::GuidesData guides;
    Fill(guides.GetHair(), MakeBusyStrands());
    guides.SetKeepWithScene(true);
    ASSERT_TRUE(Plugin::SetNodeGuidesData(holder, KeptGuidesId, &guides));
    Plugin::GuidesDeltaData edits;
    edits.GetDelta() = MakeBusyDelta();
    ASSERT_TRUE(Plugin::SetNodeGuidesDeltaData(holder, DeltaId, &edits));
    String error;
    ASSERT_TRUE(SaveDocument(GetActiveDocument(), Filename(path), &error)) << error.Utf8();
}

/// A mesh as other programs write it: a box of quadrangles, a pentagon for a lid, texture coordinates and groups.
void WriteObj(const std::string& path) {
    WriteFile(path,
              "# box\n"
              "o box\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0.5 1.5 1\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "vn 0 0 1\n"
              "g sides\n"
              "f 1/1 2/2 3/3 4/4\nf 1/1 5/2 6/3 2/4\nf 2/1 6/2 7/3 3/4\nf 3/1 7/2 8/3 4/4\nf 4/1 8/2 5/3 1/4\n"
              "g lid\n"
              "s 1\n"
              "f 5/1/1 9/2/1 8/3/1 7/4/1 6/1/1\n");
}

// Loaders --------------------------------------------------------------------------------------------------------

/// The first array of a loaded hair that is too short for its counts, or empty: a loader that takes such a hair for
/// sound hands on a fault that its users meet later. Arrays may be longer, and vertices may lie outside all strands,
/// but not in two.
std::string FindMisfit(const IHair& hair) {
    const int strands = hair.GetStrandCount(), vertices = hair.GetVertexCount();
    if (strands < 0 || vertices < 0) return "counts";
    // How many strands each vertex belongs to: a vertex of two would be reached by a change to either.
    std::vector<int> owners(vertices);
    int points = 0;
    for (int strand = 0; strand < strands; ++strand) {
        int count = 0, first = 0;
        if (!hair.GetStrandPointCounts(strand, 1, &count) || !hair.GetStrandFirstVertexIndices(strand, 1, &first) ||
            count < 0 || first < 0 || count > vertices - first)
            return "point counts";
        for (int vertex = first; vertex < first + count; ++vertex) {
            if (++owners[vertex] > 1) return "strands that share vertices";
        }
        points += count;
    }
    const auto misfits = [](auto size, int expected, bool isPresent) { return isPresent && size < expected; };
    if (points > vertices || hair.ReadVertices().size() < vertices)
        return fmt::format("vertices ({} in strands, {} counted, {} stored)", points, vertices,
                           hair.ReadVertices().size());
    if (misfits(hair.ReadStrandIds().size(), strands, hair.HasStrandIds())) return "ids";
    if (misfits(hair.ReadStrandGroups().size(), strands, hair.HasStrandGroups())) return "groups";
    if (misfits(hair.ReadWidths().size(), vertices, hair.HasWidths())) return "widths";
    if (misfits(hair.ReadStrandRotations().size(), strands, hair.HasStrandRotations())) return "rotations";
    if (misfits(hair.ReadStrandToObjectTransforms().size(), strands, hair.HasStrandToObjectTransforms()))
        return "transforms";
    if (misfits(hair.ReadSurfaceDependencies().size(), strands, hair.HasSurfaceDependency())) return "roots";
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel) {
        const int elements = hair.GetElementCount(hair.GetTextureCoordinateDataType(channel));
        if (misfits(hair.ReadTextureCoordinates(channel).size(), elements, true)) return "texture coordinates";
    }
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        for (int channel = 0; channel < hair.GetStrandChannelCount(type); ++channel) {
            if (misfits(hair.ReadStrandChannel(type, channel).size(), hair.GetElementCount(type), true))
                return "channels";
        }
    }
    return "";
}

void ExpectSound(const IHair& hair, const char* what) {
    const std::string misfit = FindMisfit(hair);
    EXPECT_EQ(misfit, "") << what << " loaded with " << misfit << " that do not fit";
}

/// Whether PLUMARA_MUTATION_EVALUATE asks for the grooms and scenes that load to be evaluated too: a longer search,
/// for the damage that only their operators meet.
bool IsEvaluating() {
    static const bool isEvaluating = std::getenv("PLUMARA_MUTATION_EVALUATE") != nullptr;
    return isEvaluating;
}

void EvaluateOpened(std::unique_ptr<BaseDocument> doc) {
    BaseDocument* const active = GetActiveDocument();
    BaseDocument* const opened = InsertBaseDocument(std::move(doc));
    SetActiveDocument(opened);
    Evaluate();
    KillDocument(opened);
    SetActiveDocument(active);
}

/// All that the host does with a delta that it has loaded.
void Use(const GuidesDelta& delta) {
    TestHair guides = MakeGuides(1, std::vector<Plumara::StrandId>{100, 101, 102, 103, 104, 105});
    GuidesDelta total = delta;
    delta.Apply(guides, &DeltaMesh());
    total.Compose(delta, &DeltaMesh());
    total.ChangeToSingleResolution(guides, &DeltaMesh());
}

bool LoadGroom(const std::string& path) {
    BaseDocument& doc = *GetActiveDocument();
    const bool isBuilt = Plugin::CreateGroom(Filename(path), &doc, {}, 1, 1);
    std::ignore = Plugin::LoadThumbnail(Filename(path));
    if (isBuilt && IsEvaluating()) Evaluate();
    while (BaseObject* object = doc.GetFirstObject()) std::ignore = object->Remove();
    return isBuilt;
}

bool LoadScene(const std::string& path) {
    String error;
    std::unique_ptr<BaseDocument> doc = LoadDocument(Filename(path), SCENEFILTER_ALL, &error);
    if (!doc) return false;
    // What the plug-in's data types read is used as a node would use it.
    for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext()) {
        GeData holder;
        if (const Plugin::GuidesData* guides = Plugin::GetNodeGuidesData(object, KeptGuidesId, holder))
            ExpectSound(guides->GetHair(), "Guides in a scene");
        if (const Plugin::GuidesDeltaData* delta = Plugin::GetNodeGuidesDeltaData(object, DeltaId, holder))
            Use(delta->GetDelta());
    }
    if (IsEvaluating()) EvaluateOpened(std::move(doc));
    return true;
}

bool LoadObj(const std::string& path) {
    String error;
    const std::unique_ptr<BaseDocument> doc = LoadDocument(Filename(path), SCENEFILTER_ALL, &error);
    return doc && doc->GetFirstObject();
}

bool LoadSavedHair(const std::string& path) {
    MemoryStream memory(ReadFile(path));
    Hair hair;
    if (!hair.Load(*memory.Reader())) return false;
    ExpectSound(hair, "Saved hair");
    return true;
}

bool LoadDelta(const std::string& path) {
    MemoryStream memory(ReadFile(path));
    GuidesDelta delta;
    if (!delta.Load(*memory.Reader())) return false;
    Use(delta);
    return true;
}

bool LoadStoredGuides(const std::string& path) {
    HyperFile file(ReadFile(path));
    Plugin::GuidesData guides;
    if (!Plugin::GuidesDataType().ReadData(&guides, &file, 0)) return false;
    ExpectSound(guides.GetHair(), "Stored guides");
    return true;
}

bool LoadStoredDelta(const std::string& path) {
    HyperFile file(ReadFile(path));
    Plugin::GuidesDeltaData edits;
    if (!Plugin::GuidesDeltaDataType().ReadData(&edits, &file, 0)) return false;
    Use(edits.GetDelta());
    return true;
}

/// Reads every sample of the archive, then the hair in it as the engine imports it.
bool LoadAlembic(const std::string& path) {
    try {
        ListArchive(path);
    } catch (const Alembic::ArchiveError&) {
        TestHair().LoadFromFile(ToWideChar(path).c_str(), {});
        return false;
    }
    TestHair hair;
    if (!hair.LoadFromFile(ToWideChar(path).c_str(), {})) return false;
    ExpectSound(hair, "Alembic hair");
    return true;
}

bool LoadCapture(const std::string& path) {
    const Ruvo::CaptureHandle capture(ToWideChar(path));
    if (capture.IsEmpty()) return false;
    Ruvo::Solver solver;
    try {
        solver.CreateObjectsFromCapture(capture);
    } catch (const std::runtime_error&) {
        return false;  // It makes all of the objects or none.
    }
    solver.UpdateObjectsFromCapture(capture, ParticleInformation_All, ConstraintInformation_All, true, false);
    // What was restored is simulated at once.
    constexpr float FrameTime = 1.0f / 24;
    solver.Step(FrameTime);
    return true;
}

bool LoadParameters(const std::string& path) {
    return GetDynamicsParameters().Context().LoadParameterValues(path.c_str());
}

// Mutators of each format ----------------------------------------------------------------------------------------

/// The length of a text without the white space at its end, from where a cut loses nothing.
std::size_t ContentLength(const std::string& text) {
    return text.find_last_not_of(" \t\r\n") + 1;
}

template <class... Lists>
std::vector<Mutator> Join(Lists... lists) {
    std::vector<Mutator> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

std::vector<Mutator> ChunkMutators(const std::string&) {
    return Join(std::vector{ChunkTruncation(), ChunkOrder()},
                ByteMutators([](const std::string& bytes) { return FindChunkFields(bytes); }));
}

std::vector<Mutator> XmlFileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(ContentLength(seed))}, ByteMutators({}),
                XmlMutators(Core::Template::ThumbnailNodeName));
}

std::vector<Mutator> TextFileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(ContentLength(seed))}, ByteMutators({}), TextMutators());
}

/// The counts, references and lengths of an Ogawa file: from the root reference in its header, groups hold a count
/// and references to groups or, with the top bit, to data blocks, which start with their length. Each is 64 bits.
std::vector<std::size_t> FindOgawaFields(const std::string& bytes) {
    constexpr std::uint64_t DataBit = std::uint64_t(1) << 63;
    constexpr std::size_t HeaderSize = 16, RootField = 8;
    std::vector<std::size_t> fields = {RootField};
    const auto read = [&](std::size_t at) {
        std::uint64_t value = 0;
        if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    std::set<std::uint64_t> seen;
    std::vector<std::uint64_t> pending = {read(RootField)};
    while (!pending.empty() && fields.size() < 100'000) {
        const std::uint64_t reference = pending.back();
        pending.pop_back();
        const std::uint64_t offset = reference & ~DataBit;
        if (offset < HeaderSize || offset + 8 > bytes.size() || !seen.insert(reference).second) continue;
        fields.push_back(offset);
        if (reference & DataBit) continue;
        const std::uint64_t count = read(offset);
        for (std::uint64_t child = 0; child < count && offset + 8 * (child + 2) <= bytes.size(); ++child) {
            fields.push_back(offset + 8 * (child + 1));
            pending.push_back(read(offset + 8 * (child + 1)));
        }
    }
    return fields;
}

std::vector<Mutator> ObjMutators(const std::string&) {
    // A file cut at the end of a line is a smaller mesh.
    return Join(std::vector{Truncation(0)}, ByteMutators({}), TextMutators());
}

std::vector<Mutator> OgawaMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())}, ByteMutators(FindOgawaFields));
}

std::vector<Mutator> Hdf5FileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())}, Hdf5Mutators());
}

constexpr std::size_t SceneHeaderSize = 24;

/// Gives a scene file the checksum and length of its damaged contents, so that the damage reaches the nodes' readers.
std::string Reseal(std::string bytes) {
    if (bytes.size() < SceneHeaderSize) return bytes;
    const std::uint32_t checksum = std::uint32_t(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()) + SceneHeaderSize, bytes.size() - SceneHeaderSize));
    const std::uint64_t length = bytes.size() - SceneHeaderSize;
    std::memcpy(bytes.data() + 12, &checksum, sizeof checksum);
    std::memcpy(bytes.data() + 16, &length, sizeof length);
    return bytes;
}

/// The values of what nodes store: each begins with a byte that names its kind.
std::vector<std::size_t> FindStoredFields(const std::string& bytes, std::size_t start = 0) {
    std::vector<std::size_t> fields;
    for (std::size_t at = start; at + 1 < bytes.size(); ++at) {
        if (std::string_view("ilbsp{d").find(bytes[at]) != std::string_view::npos) fields.push_back(at + 1);
    }
    return fields;
}

std::vector<Mutator> SceneMutators(const std::string& seed) {
    Mutator unsealed = ByteMutators({})[0];
    unsealed.name = "flip-unsealed";
    const auto flip = unsealed.apply;
    unsealed.apply = [flip](const std::string& path, Random& random) {
        const std::string before = ReadFile(path);
        flip(path, random);
        return ReadFile(path) != before;  // The checksum must give it away.
    };
    return Join(
        std::vector{Truncation(seed.size()), unsealed},
        ByteMutators([](const std::string& bytes) { return FindStoredFields(bytes, SceneHeaderSize); }, Reseal));
}

std::vector<Mutator> StoredMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())},
                ByteMutators([](const std::string& bytes) { return FindStoredFields(bytes); }));
}

// The table --------------------------------------------------------------------------------------------------------

struct Row {
    const char* name;
    const char* fileName;
    void (*write)(const std::string& path);
    bool (*load)(const std::string& path);
    std::vector<Mutator> (*mutators)(const std::string& seed);
    int casesPerMutator;
};

const Row Rows[] = {
    {"Groom", "groom.plgroom", WriteGroom, LoadGroom, XmlFileMutators, 500},
    {"Scene", "scene.c4d", WriteScene, LoadScene, SceneMutators, 500},
    {"SavedHair", "hair.chunks", WriteSavedHair, LoadSavedHair, ChunkMutators, 1500},
    {"Delta", "delta.chunks", WriteDelta, LoadDelta, ChunkMutators, 1000},
    {"StoredGuides", "guides.hyper", WriteStoredGuides, LoadStoredGuides, StoredMutators, 600},
    {"StoredDelta", "delta.hyper", WriteStoredDelta, LoadStoredDelta, StoredMutators, 600},
    {"Obj", "mesh.obj", WriteObj, LoadObj, ObjMutators, 500},
    {"Ogawa", "hair.abc", [](const std::string& path) { WriteAlembic(path, Plumara::AlembicExporter::Ogawa); },
     LoadAlembic, OgawaMutators, 600},
    {"Hdf5", "hair.abc", [](const std::string& path) { WriteAlembic(path, Plumara::AlembicExporter::Hdf5); },
     LoadAlembic, Hdf5FileMutators, 300},
    {"Capture", "capture.h5", WriteCapture, LoadCapture, Hdf5FileMutators, 300},
    {"Parameters", "parameters.py", WriteParameters, LoadParameters, TextFileMutators, 400},
};

std::uint64_t SeedOf(const Row& row, const Mutator& mutator, int index) {
    std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a over the names, then the index
    for (const std::string_view name : {std::string_view(row.name), std::string_view(mutator.name)}) {
        for (const char c : name) hash = (hash ^ std::uint8_t(c)) * 0x100000001b3;
    }
    return hash ^ (std::uint64_t(index) * 0x9E3779B97F4A7C15);
}

/// PLUMARA_MUTATION_SCALE multiplies the number of cases, for a longer search than the test's own.
int GetCaseCount(const Row& row) {
    const char* scale = std::getenv("PLUMARA_MUTATION_SCALE");
    return row.casesPerMutator * std::max(1, scale ? std::atoi(scale) : 1);
}

/// "mutator:index" from the environment: that case alone.
std::optional<std::pair<std::string, int>> GetChosenCase() {
    const char* chosen = std::getenv("PLUMARA_MUTATION_CASE");
    const char* colon = chosen ? std::strchr(chosen, ':') : nullptr;
    if (!colon) return std::nullopt;
    return std::pair(std::string(chosen, colon), std::atoi(colon + 1));
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

/// What came of one damaged file.
struct Outcome {
    bool mustBeRefused = false;
    bool isLoaded = false;
    std::string escaped;  ///< What the loader threw.
    std::size_t refusedAllocation = 0;
    double seconds = 0;
};

/// Damages a copy of the seed at `path` and loads it, under the guard.
Outcome RunCase(const Row& row, const Mutator& mutator, const std::string& path, std::uint64_t caseSeed,
                const std::string& seed, CaseGuard& guard, const std::string& label) {
    std::filesystem::remove(path);
    WriteFile(path, seed);
    Outcome outcome;
    guard.Begin(label);
    const auto start = std::chrono::steady_clock::now();
    Random random(caseSeed);
    outcome.mustBeRefused = mutator.apply(path, random);
    try {
        outcome.isLoaded = row.load(path);
    } catch (const std::exception& error) {
        outcome.escaped = error.what();
    } catch (...) {
        outcome.escaped = "an exception of another type";
    }
    outcome.refusedAllocation = guard.End();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

class LoaderMutation : public PluginTest, public testing::WithParamInterface<Row> {};

TEST_P(LoaderMutation, DamagedFilesAreRefusedOrLoadedWithoutHarm) {
    const Row& row = GetParam();
    const std::string seedPath = folder_.File(std::string("seed.") + row.fileName);
    const std::string path = folder_.File(row.fileName);
    row.write(seedPath);
    ASSERT_TRUE(row.load(seedPath)) << "The sound file does not load";
    const std::string seed = ReadFile(seedPath);
    TakeConsole();

    const std::optional<std::pair<std::string, int>> chosen = GetChosenCase();
    const std::vector<Mutator> mutators = row.mutators(seed);
    // A replay that names no case here must not pass as though the case had.
    if (chosen && (chosen->second < 0 || std::ranges::none_of(mutators, [&](const Mutator& mutator) {
                       return mutator.name == chosen->first;
                   })))
        GTEST_SKIP() << "PLUMARA_MUTATION_CASE=" << chosen->first << ":" << chosen->second << " names no case of "
                     << row.name;
    // Checks that fail on damaged data are reports of it; they are kept out of the output.
    LogCapture log;
    const AssertionCounter assertions;
    CaseGuard guard(std::chrono::seconds(20));
    std::string summary;
    for (const Mutator& mutator : mutators) {
        int loadedCount = 0, runCount = 0;
        std::pair<double, int> slowest{0, 0};
        const int caseCount = chosen ? chosen->second + 1 : GetCaseCount(row);
        for (int index = 0; index < caseCount; ++index) {
            if (chosen && (chosen->first != mutator.name || chosen->second != index)) continue;
            const std::uint64_t caseSeed = SeedOf(row, mutator, index);
            const std::string label =
                fmt::format("{} {}:{} (seed {:#x}; replay with PLUMARA_MUTATION_CASE={}:{} --gtest_filter=*/{})",
                            row.name, mutator.name, index, caseSeed, mutator.name, index, row.name);
            SCOPED_TRACE(label);
            const Outcome outcome = RunCase(row, mutator, path, caseSeed, seed, guard, label);
            EXPECT_EQ(outcome.refusedAllocation, 0u)
                << label << ": asked for " << outcome.refusedAllocation << " bytes at once";
            EXPECT_EQ(outcome.escaped, "") << label << ": the loader let an exception through";
            if (outcome.mustBeRefused) {
                EXPECT_FALSE(outcome.isLoaded) << label << ": the damage was not seen";
            }
            loadedCount += outcome.isLoaded;
            ++runCount;
            slowest = std::max(slowest, {outcome.seconds, index});
            log.Clear();
            TakeConsole();
        }
        summary += fmt::format("\n  {} {}/{}, slowest {:.1f} ms at {}", mutator.name, loadedCount, runCount,
                               slowest.first * 1000, slowest.second);
    }
    // How many damaged files still loaded: a mutator that never gets past the first check is of little use.
    std::cout << row.name << " loaded:" << summary << '\n';
}

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderMutation, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace Quorvel::Testing
