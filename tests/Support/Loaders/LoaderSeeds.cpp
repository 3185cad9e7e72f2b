/*
 * Writes a file in each format that the loaders read, with small contents made by hand that fill
 * the optional parts. `MakeBusyStrands` and `MakeBusyDelta` feed several writers, so a change to
 * either alters the bare streams, the stored containers and the scenes alike. The stream and
 * container writers work in memory and touch the path only after the save has succeeded, while the
 * scene writers build in the active document and let the host save it. The mesh of the deltas and
 * the dynamics context are made once and shared by later calls.
 */
#include "Support/Loaders/LoaderSeeds.h"

#include <stdexcept>

#include "Core/Template.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/Export/UpDirection.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Solver.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Testing {
namespace {

using Plugin::Hair;
using Plumara::GuidesDelta;
using Plumara::IHair;
namespace Id = Plugin::PluginId;

/// Strands of every component that the hair container saves.
TestHair MakeBusyStrands() {
    // Strands of 2 and 3 points: every array below has 2 values when it is per strand and 5 when
    // it is per vertex, and must change with these points. The uneven lengths also keep a strand's
    // first vertex from being its index times a fixed count.
    TestHair strands = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 2}}});
    strands.WithIdsFrom(40).WithGroups(std::vector{3, 4}).WithWidths(std::vector<float>{1, 2, 3, 4, 5});
    // A quarter turn about Z and a shift of 5 along X, the same for both strands: (1, 0, 0) in
    // strand space lies at (5, 1, 0) in object space.
    strands.WithTransforms(
        std::vector(2, Geometry::Xform3f::FromColumns(Geometry::Vector3f(0, 1, 0), Geometry::Vector3f(-1, 0, 0),
                                                      Geometry::Vector3f(0, 0, 1), Geometry::Vector3f(5, 0, 0))));
    strands.AddChannel(IHair::PerStrand, L"root", std::vector<float>{6, 7});
    strands.AddChannel(IHair::PerVertex, L"vertex", std::vector<float>{5, 4, 3, 2, 1});
    strands.AddTextureChannel(IHair::PerStrand, std::vector<Geometry::Vector3f>{{0.25f, 0.5f, 0}, {0.75f, 0.5f, 0}});
    return strands;
}

// The strands go in first, as the id sets below refer to them.
void FillWithEverything(Hair& hair) {
    Fill(hair, MakeBusyStrands());
    hair.KeepsSurfaceDependency(true);
    hair.GenerateDirectGuideDependencies();
    // The sets name strands by id, not by index, and the ids start at 40: the second strand is
    // selected, the first hidden and both frozen, with the frozen ids given in descending order.
    hair.SetSelectedStrandIdSet(std::vector{41u});
    hair.SetHiddenStrandIdSet(std::vector{40u});
    hair.SetFrozenStrandIdSet(std::vector{41u, 40u});
    hair.SetDisplacementOffset(0.5f);
    hair.SetDisplacementTextureChannel(2);
}

/// An edit that reshapes guides, removes one, creates one and changes their channels.
GuidesDelta MakeBusyDelta() {
    // Id 104 is missing from the second list and 107 is new there, which gives the removal and the
    // creation. Both lists have six ids, so both sets of guides stand on the same six roots, in
    // order: 105 moves from the sixth place to the fifth and so stands where 104 stood.
    const std::vector<Plumara::StrandId> before = {100, 101, 102, 103, 104, 105};
    const std::vector<Plumara::StrandId> after = {100, 101, 102, 103, 105, 107};
    // The lengths 1 and 1.5 do more than reshape the guides: `MakeGuides` also takes the names and
    // values of the channels from them, so the two sets differ in their channels too.
    GuidesDelta delta(MakeGuides(1, before), MakeGuides(1.5f, after), Plumara::ChangedHairComponents::All, false,
                      &DeltaMesh());
    delta.SetChannelName(0, L"renamed", true);
    // A root edit made by hand on top of the comparison; guide 100 is in both lists.
    delta.ModifyRoot(100, 1, Geometry::Vector3f(1, 0, 0), 1);
    return delta;
}

// `polygonMesh` is not set here, so a particle that stands for a mesh must be given it afterwards,
// as in `WriteCapture`. The initialisers have to keep the order in which the struct declares its
// fields.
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
    // The simulator gets its hair before the script starts, and the parameters are made from the
    // script's tuple only once it has started. When this throws, the static in
    // `GetDynamicsParameters` stays unmade, and the next call tries again.
    DynamicsParameters() {
        LoadSolverLibrary();
        context_.GetSimulator().SetHair(&hair_);
        if (!context_.InitFromPythonScript(DynamicsScript, nullptr))
            throw std::runtime_error("The dynamics script with parameters of every type does not start");
        context_.CreateParametersFromPythonTuple();
    }

    Plumara::RuvoPythonContext& Context() { return context_; }

private:
    // Declared before the context, and so destroyed after it, because the context's simulator is
    // given its address.
    TestHair hair_ = TestHair::Uniform(2, 3);
    Plumara::RuvoPythonContext context_;
};

}  // namespace

// Made on the first call and kept until the program ends, so a delta can be given its address.
// Guides, deltas and the loaders that apply them all need this same mesh, since the roots lie on
// its triangles.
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
        // Values climb by `length` from 0: six guides of length 1.5 get 0 to 7.5 in the strand
        // channel, and 0 to 43.5 over the 30 vertices in the other.
        for (size_t k = 0; k < values.size(); ++k) values[k] = length * float(k);
        // Only a length above 1 gives the second name, so guides of length 1 and 1.5 have channels
        // of different names at the same index.
        guides.AddChannel(type, length > 1 ? L"edited" : L"painted", values);
    }
    return guides;
}

bool WriteSavedHair(const std::string& path) {
    Hair hair;
    FillWithEverything(hair);
    MemoryStream memory;
    // The hair is saved to memory, so a save that fails leaves the path as it was.
    if (!hair.Save(*memory.Writer())) return false;
    WriteFile(path, memory.bytes);
    return true;
}

bool WriteDelta(const std::string& path) {
    MemoryStream memory;
    if (!MakeBusyDelta().Save(*memory.Writer())) return false;
    WriteFile(path, memory.bytes);
    return true;
}

/// Guides and an edit of them as a node stores them in a scene.
bool WriteStoredGuides(const std::string& path) {
    Plugin::GuidesData guides;
    // Only the strands go in: the id sets, displacement and guide dependencies of
    // `FillWithEverything` are not part of this file.
    Fill(guides.GetHair(), MakeBusyStrands());
    guides.SetKeepWithScene(true);  // Otherwise only an empty container is written.
    HyperFile file;
    if (!Plugin::GuidesDataType().WriteData(&guides, &file)) return false;
    WriteFile(path, file.GetBytes());
    return true;
}

// Holds the same edit as `WriteDelta`, but goes through the data type and the host's container, so
// that `LoadStoredDelta` meets both layers.
bool WriteStoredDelta(const std::string& path) {
    Plugin::GuidesDeltaData edits;
    edits.GetDelta() = MakeBusyDelta();
    HyperFile file;
    if (!Plugin::GuidesDeltaDataType().WriteData(&edits, &file)) return false;
    WriteFile(path, file.GetBytes());
    return true;
}

bool WriteAlembic(const std::string& path, int format) {
    TestHair hair = MakeBusyStrands();
    Plumara::AlembicExporter exporter;
    exporter.filePath = ToWideChar(path);
    exporter.format = format;
    exporter.exportVelocities = exporter.exportNormals = exporter.exportGroomProperties = true;
    // Stored as the host's saver stores hair by default: mirrored in Z under a placement, and turned to Z up, so that
    // the curves say with each sample where their hair stood. The placement moves along Z and turns about X.
    exporter.mirroredInZ = true;
    exporter.upDirectionTransform = Plumara::GetUpDirectionXform(Plumara::UpDirection::Y, Plumara::UpDirection::Z);
    exporter.evaluator = [&](void*, double time, float, bool&) {
        // The strands carry a quarter turn about Z, so in strand space a shift along y would move
        // the points along the object's -x.
        hair.SetCoordinateSpace(IHair::Object);
        // The hair is changed in place, so each call adds to what earlier ones left: called once
        // for each of 0, 1/24 and 2/24 in order, it leaves the points 0, 1/24 and 3/24 above their
        // start.
        for (Geometry::Vector3f& point : hair.WriteVertices()) point.y() += float(time);
        // The turn starts at half a radian, so even the sample at time 0 has a placement that is
        // not a plain shift.
        const Geometry::Matrix3f turn =
            Geometry::GetRotationAroundAxis(Geometry::Vector3f(1, 0, 0), 0.5f + float(time));
        const Geometry::Xform3f placement = Geometry::Xform3f::FromColumns(
            turn.column(0), turn.column(1), turn.column(2), Geometry::Vector3f(0, 0, 10 + float(time)));
        const Geometry::Xform3f mirror =
            Geometry::Xform3f::FromColumns(Geometry::Vector3f(1, 0, 0), Geometry::Vector3f(0, 1, 0),
                                           Geometry::Vector3f(0, 0, -1), Geometry::Vector3f());
        // The mirror stands on the right and so acts first: a point at z = 1 goes to -1, and is
        // then turned and moved by 10 along Z. The state holds the address of `hair`, which
        // outlives the export below.
        return Plumara::AlembicExporter::AlembicNodeState{&hair, placement * mirror};
    };
    // The evaluator ignores the node it is handed, so a shared int serves as one.
    return exporter.ExportSingleFile({{std::make_shared<int>(0), L"Hair"}}, {0, 1.0 / 24, 2.0 / 24});
}

/// A chain of particles tied by constraints of several kinds, a rod along it, and a mesh to collide with.
bool WriteCapture(const std::string& path) {
    LoadSolverLibrary();
    Ruvo::Solver solver;
    std::vector<Ruvo::ParticleDescription> particles;
    for (int k = 0; k < 6; ++k) particles.push_back(MakeParticle({float(k), 1, 0}, ParticleType_PBD_Elaston));
    Ruvo::PolygonMeshHandle mesh;
    mesh.SetVertices(std::vector<Ruvo_Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    mesh.SetTriangles(std::vector{0, 1, 2, 2, 1, 3});
    // The mesh comes last, in place 6, so the chain keeps the places 0 to 5 that the constraints
    // use as particle ids. No constraint names the mesh.
    particles.push_back(MakeParticle({}, ParticleType_CollisionMesh));
    particles.back().polygonMesh = mesh.Get();
    const Ruvo::ParticleSetHandle created = solver.CreateParticles(particles, ParticleInformation_All);
    std::vector<Ruvo::ConstraintDescription> constraints;
    // k runs from 0 to 3, since the triple k, k + 1, k + 2 must end at particle 5. That makes four
    // distance ties, 0-1 to 3-4, and four triples; with the constraint over four particles below
    // there are nine.
    for (unsigned k = 0; k + 2 < 6; ++k) {
        constraints.push_back({.type = ConstraintType_PBD_Distance, .particleIds = {k, k + 1}, .stiffness = {1, 1, 1}});
        constraints.push_back(
            {.type = ConstraintType_PBD_ElastonBendTwist, .particleIds = {k, k + 1, k + 2}, .stiffness = {1, 0.5, 1}});
    }
    constraints.push_back({.type = ConstraintType_PBD_BendTwist, .particleIds = {0, 1, 2, 3}, .stiffness = {1, 1, 1}});
    solver.CreateConstraints(constraints, ConstraintInformation_All);
    return solver.CreateCapture(true).WriteToFile(ToWideChar(path));
}

// One context serves both the writer and `LoadParameters`, so values loaded into it are those that
// a later `WriteParameters` saves.
Plumara::RuvoPythonContext& GetDynamicsParameters() {
    static DynamicsParameters parameters;
    return parameters.Context();
}

bool WriteParameters(const std::string& path) {
    return GetDynamicsParameters().SaveParameterValues(path.c_str());
}

bool WriteGroom(const std::string& path) {
    Core::Template groom;
    if (!groom.Load(ToWideChar(SourcePath("res/grooms/Curly.plgroom")),
                    Plugins::Plumara::OperatorDefinitionLibraryInstance()))
        return false;
    // A groom without its thumbnail would leave `LoadThumbnail` nothing to read, so an empty icon
    // counts as a failure.
    const std::string icon = ReadFile(SourcePath("res/icons/BrushCircle.png"));
    if (icon.empty()) return false;
    groom.SetThumbnail(ToBase64(reinterpret_cast<const unsigned char*>(icon.data()), std::uint32_t(icon.size())));
    return groom.Save(ToWideChar(path), Plugins::Plumara::OperatorDefinitionLibraryInstance());
}

/// A groom on a sphere, and a null that keeps guides and an edit of them with the scene.
bool WriteScene(const std::string& path) {
    // The active document is not emptied first, so what already stands in it is saved too.
    BaseObject* sphere = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
    AddGroom(sphere, {Id::GuidesFromMeshModifier, Id::EditGuidesModifier, Id::HairFromGuidesModifier, Id::ClumpModifier,
                      Id::CurlModifier, Id::FrizzModifier, Id::LengthModifier, Id::GravityModifier, Id::NoiseModifier,
                      Id::SymmetryModifier, Id::PropagationModifier, Id::GenerateStrandDataModifier});
    Evaluate();

    // `LoadScene` looks for the kept guides and delta only on objects at the top level, under the
    // two ids used here, so the null must not become a child.
    BaseObject* holder = GetActiveDocument()->InsertObject(BaseObject::Alloc(Onull));
    Plugin::GuidesData guides;
    Fill(guides.GetHair(), MakeBusyStrands());
    guides.SetKeepWithScene(true);
    if (!Plugin::SetNodeGuidesData(holder, KeptGuidesId, &guides)) return false;
    Plugin::GuidesDeltaData edits;
    edits.GetDelta() = MakeBusyDelta();
    if (!Plugin::SetNodeGuidesDeltaData(holder, DeltaId, &edits)) return false;
    String error;
    return SaveDocument(GetActiveDocument(), Filename(path), &error);
}

/// Hair grounded on a second sphere while every strand was shown, then shown at a share of a tenth: the grounding's
/// record and its note of the strands out of sight, with the ground moved apart.
bool WriteGroundedScene(const std::string& path) {
    // The document is emptied here and again after the save, so the file holds this scene alone
    // and the next writer does not meet it. Pointers that a caller holds to objects in the
    // document do not survive the call.
    BaseDocument& doc = *GetActiveDocument();
    while (BaseObject* object = doc.GetFirstObject()) object->Delete();
    BaseObject* rest = doc.InsertObject(BaseObject::Alloc(Osphere));
    BaseObject* ground = doc.InsertObject(BaseObject::Alloc(Osphere));
    ground->SetName("Ground");
    // The modifiers are reached below by their place in this list: 0 makes the guides, 1 the hair,
    // 2 grounds it. Another order here needs other indices there.
    Groom groom = AddGroom(rest, {Id::GuidesFromMeshModifier, Id::HairFromGuidesModifier, Id::GroundStrandsModifier});
    groom[0]->SetParameter(Plugin::GuidesFromMeshModifier::Count, 12);
    groom[1]->SetParameter(Plugin::HairFromGuidesModifier::RenderCount, 40);
    groom[1]->SetParameter(Plugin::HairFromGuidesModifier::ViewportFraction, 1.0);
    Plugin::PlOperator::FromObject(groom[2])->SetInputMesh(ground);
    // The order of the steps makes the case: the hair grows at its full share, is grounded,
    // follows the moved ground, and only then is thinned out. Thinned out first, it would be
    // grounded without the strands that the note is about.
    Evaluate();
    Edit(groom[2], Plugin::GroundStrandsBase::Ungrounded, false);
    ground->SetRelPos(Vector(30, -10, 5));
    Evaluate();
    Edit(groom[1], Plugin::HairFromGuidesModifier::ViewportFraction, 0.1);
    // The note is a byte array once it has been stored. Without it the file would lack the very
    // thing it is written for, so the writer answers false and does not save.
    if (groom[2]->GetDataInstance()->GetData(Plugin::GroundStrandsBase::StoredStrandsOutOfSight).GetType() !=
        DA_BYTEARRAY)
        return false;
    String error;
    const bool isSaved = SaveDocument(&doc, Filename(path), &error);
    while (BaseObject* object = doc.GetFirstObject()) object->Delete();
    return isSaved;
}

/// A mesh as other programs write it: a box of quadrangles, a pentagon for a lid, texture coordinates and groups.
bool WriteObj(const std::string& path) {
    // Both forms of a face corner occur: the quadrangles give point and texture coordinate, the
    // lid a normal as well. Indices count from 1, so the lid's 9 is the last point, (0.5, 1.5, 1),
    // which no quadrangle uses. A `v` line added before others shifts the points that the faces
    // name.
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
    return true;
}

}  // namespace Quorvel::Testing
