#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/Profile/Profiler.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Library.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::AnimatedPolygonMesh;
using Quorvel::Plumara::RuvoHairSimulator;
using Quorvel::Plumara::RuvoPythonContext;

namespace {

constexpr int DiskLevel = 1;
constexpr double RestMovement = 0.1;
/// The time before any that a scene has, so that the first evaluation never counts as going back.
const BaseTime NeverEvaluated(-9999999.0, 1.0);

Ruvo_VisualizerSettings MakeDefaultVisualizerSettings() {
    Ruvo_VisualizerSettings settings;
    settings.particleColor = {0, 1, 1};
    settings.particleColorVelocity = {1, 0, 0};
    settings.particleColorMesh = {0, 0, 1};
    settings.constraintColor = {1, 1, 0};
    settings.constraintColorStrained = {1, 0.5f, 0.5f};
    settings.constraintColorCollider = {0, 0.5f, 0};
    settings.contactColor = {0.5f, 0, 0};
    settings.particleSize = 1.0f;
    settings.velocityScale = 0.1f;
    settings.constraintMaxForce = 1.0f;
    settings.contactScale = 0.5f;
    settings.mode = static_cast<Ruvo_VisualizerMode>(0x1FFFF);
    return settings;
}

void WriteToConsole(const std::string& text) {
    // Scripts print a line and its end in two pieces; the console takes lines.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) GePrint(line);
}

/// The library's log entries of the levels that the plug-in's logger knows, at the same level.
void ForwardLibraryLog(Ruvo_LogLevel level, const char* text) {
    if (level < 2 || level > 6 || !text) return;
    QV_LOG(static_cast<Log::Level>(level), "{}", text);
}

/// A name that no other node is given, for the node's capture file.
std::string MakeUniqueStateName() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    const std::scoped_lock lock(mutex);
    std::ostringstream name;
    name << std::hex << generator();
    return name.str();
}

/// A text of the scene that becomes part of a file name, with nothing left that could lead into another folder.
std::string ToFileNamePart(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; }, '_');
    if (text == "." || text == "..") text = "_";
    return text;
}

/// Whether `a` lies before `b`, counted in whole units of the products of their fractions.
bool IsBefore(const BaseTime& a, const BaseTime& b) {
    return a != b &&
           std::floor(b.GetNumerator() * a.GetDenominator()) > std::floor(a.GetNumerator() * b.GetDenominator());
}

bool IsSameTime(const BaseTime& a, const BaseTime& b) {
    if (a.GetNumerator() == b.GetNumerator() && a.GetDenominator() == b.GetDenominator()) return true;
    return std::floor(a.GetNumerator() * b.GetDenominator()) == std::floor(a.GetDenominator() * b.GetNumerator());
}

double ToSeconds(const BaseTime& time) {
    return time.GetDenominator() == 0 ? 0.0 : time.GetNumerator() / time.GetDenominator();
}

/// A core mesh of a host mesh, with what the solver needs of it.
void Convert(HostTriangleMeshAccessHandle mesh, AnimatedPolygonMesh& target) {
    static_cast<Geometry::PolygonMesh&>(target) = Geometry::PolygonMesh();
    GetCommonValue(mesh, target, true, true, false, false, true);
}

std::shared_ptr<AnimatedPolygonMesh> MakeAnimatedMesh(HostTriangleMeshAccessHandle mesh,
                                                      const Geometry::Xform3f& transform) {
    auto result = std::make_shared<AnimatedPolygonMesh>();
    result->transform = transform;
    result->animation = AnimatedPolygonMesh::GeometryAnimated;
    if (mesh) Convert(mesh, *result);
    return result;
}

}  // namespace

const Ruvo_VisualizerSettings RuvoPhysicsModifier::DefaultVisualizerSettings = MakeDefaultVisualizerSettings();

const ModifierTable& RuvoPhysicsModifier::Table() {
    static const ModifierTable table({
        .name = "RuvoPhysicsModifier",
        .parameters =
            {
                // What the script, the meshes and the drawing need is looked at by the class itself.
                Row::Value(ScriptText, String()).Invalidates(Row::Nothing),
                Row::ObjectList(CollisionObjects, Row::Objects::DistributionMeshes).Watched(),
                Row::Value(ParameterFile, Filename()),
                Row::Value(DrawSolver, 0).Invalidates(Row::Nothing),
                Row::Value(ParticleSize, double(DefaultVisualizerSettings.particleSize)).Invalidates(Row::Nothing),
                Row::Value(VelocityScale, double(DefaultVisualizerSettings.velocityScale)).Invalidates(Row::Nothing),
                Row::Value(ConstraintMaximumForce, double(DefaultVisualizerSettings.constraintMaxForce))
                    .Invalidates(Row::Nothing),
                Row::Value(ContactScale, double(DefaultVisualizerSettings.contactScale)).Invalidates(Row::Nothing),
                Row::Value(ShowParticles, 1).Invalidates(Row::Nothing),
                Row::Value(ShowConstraints, 1).Invalidates(Row::Nothing),
                Row::Value(ShowColliderMeshes, 1).Invalidates(Row::Nothing),
                Row::Value(ShowVelocities, 1).Invalidates(Row::Nothing),
                Row::Value(ShowContacts, 1).Invalidates(Row::Nothing),
            },
    });
    return table;
}

RuvoPhysicsModifier::RuvoPhysicsModifier() : ShapingModifier(Table()) {}

RuvoPhysicsModifier::~RuvoPhysicsModifier() = default;

bool RuvoPhysicsModifier::WrappersOk(std::string* failure) {
    static std::string whyNot;
    static const bool isUsable = [] {
        using Ruvo::RuvoLibrary;
        std::string folder;
        if (!RuvoLibrary.IsLoaded()) {
            folder = (GeGetPluginPath() + "res" + "libs" + "linux").Utf8() + "/";
            auto [library, error] = Ruvo::Library::CreateExplicit(folder.c_str());
            RuvoLibrary = std::move(library);
            if (!RuvoLibrary.IsLoaded()) {
                QV_LOG_ERROR("Could not load Ruvo library from {}, error: {}", folder, error);
                whyNot = "the dynamics solver library cannot be loaded from " + folder + ": " + error;
                return false;
            }
        }
        RuvoLibrary.SetLogCallback(ForwardLibraryLog);
        RuvoLibrary.SetProfilerInstance(&Profile::GetProfilerInstance());
        return true;
    }();
    if (!isUsable && failure) *failure = whyNot;
    return isUsable;
}

// Set-up

bool RuvoPhysicsModifier::Init(GeListNode* node) {
    if (!ShapingModifier::Init(node)) return false;
    BaseContainer& values = *node->GetDataInstance();

    const std::wstring scripts = RuvoPythonContext::GetDefaultScriptPath(L"PlumaraC4D", L"Ruvo", "PLUMARA_SCRIPTS_DIR");
    Filename folder = Filename(ToUtf8(scripts));
    // The plug-in ships its scripts among its resources.
    if (!GeFExist(folder, true)) folder = GeGetPluginResourcePath() + "scripts" + "Ruvo";
    values.SetData(ScriptFile, folder + "HairSimulator.py");
    values.SetData(StateName, String(MakeUniqueStateName()));
    lastEvaluatedTime_ = NeverEvaluated;
    return true;
}

bool RuvoPhysicsModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                 COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // Two modifiers of one name would write their states to one file.
    constexpr COPYFLAGS sameNode = COPYFLAGS::DOCUMENT | COPYFLAGS::PRIVATE_UNDO | COPYFLAGS::CACHE_BUILD;
    if (destinationNode && !HasAny(flags, sameNode))
        destinationNode->GetDataInstance()->SetData(StateName, String(MakeUniqueStateName()));
    // What undo brings back, and the scene that a render computes, is this node: the captured state and the file that
    // holds it stay with it, though its script starts afresh.
    if (HasAny(flags, sameNode)) {
        auto& copy = static_cast<RuvoPhysicsModifier&>(*destination);
        copy.captureFileName_ = captureFileName_;
        copy.captureSaved_ = captureSaved_;
        copy.carriedState_ = context_ ? context_->GetInitialState() : carriedState_;
        if (HasAny(flags, COPYFLAGS::DOCUMENT)) copy.viewportCounts_ = simulatedCounts_;
    }
    return true;
}

bool RuvoPhysicsModifier::Read(GeListNode* node, HyperFile* file, int level) {
    if (!ShapingModifier::Read(node, file, level)) return false;
    if (level >= 1 && !file->ReadFilename(captureFileName_)) return false;
    return true;
}

bool RuvoPhysicsModifier::Write(GeListNode* node, HyperFile* file) {
    if (!ShapingModifier::Write(node, file)) return false;
    SaveInitialState();
    return file->WriteFilename(captureFileName_);
}

// Scripts

bool RuvoPhysicsModifier::EvalPythonFile(const char* path, std::string* failure) {
    if (!path || !*path) return false;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
        if (failure) {
            *failure = std::string(path) + ": the script file cannot be read";
        } else {
            QV_LOG_ERROR("python file {0} read error", path);
        }
        return false;
    }
    const std::string name = ToUtf8(GetFullPath(ToWideChar(path)));
    if (text.str().empty()) {
        if (failure) *failure = name + ": the script file is empty";
        return false;
    }
    return EvalPythonScript(text.str().c_str(), name.c_str(), failure);
}

bool RuvoPhysicsModifier::EvalPythonScript(const char* text, const char* name, std::string* failure) {
    auto context = std::make_unique<RuvoPythonContext>();
    context->SetPythonOutputRedirectors(WriteToConsole, WriteToConsole);
    if (!context->InitFromPythonScript(text, name, {}, failure)) return false;
    // A copy of the node holds the node's state, which its file holds too when it is saved: it is not read again.
    const bool isCarried = !context_ && !carriedState_.IsEmpty();
    Ruvo::CaptureHandle state = std::move(carriedState_);
    if (context_) {
        state = context_->GetInitialState();
        context_->Invalidate();
    }
    context_ = std::move(context);

    BaseContainer& values = *Get()->GetDataInstance();
    values.SetData(ScriptFile, Filename(name ? name : ""));
    values.SetData(ScriptText, String(text ? text : ""));

    context_->CreateParametersFromPythonTuple(nullptr);
    // The state is set before the attributes are read, which fails where an object that they list cannot be: the
    // script keeps its state through that failure.
    if (isCarried)
        context_->SetInitialState(std::move(state));
    else
        LoadAndSetInitialState(std::move(state));
    UpdateInputParamList(true);
    return true;
}

bool RuvoPhysicsModifier::SelectScript(std::string& failure) {
    const BaseContainer& values = *Get()->GetDataInstance();
    const std::string text = values.GetString(ScriptText).Utf8();
    const std::string path = values.GetFilename(ScriptFile).Utf8();

    // The text kept in the scene is the script, and runs without the file, until a reload is asked for.
    if (!text.empty() && !reloadScript_) {
        if (context_ && context_->IsValid()) return true;
        if (!EvalPythonScript(text.c_str(), path.c_str(), &failure)) return false;
    } else {
        if (path.empty()) return false;
        // A script that fails says why in `failure`, which the caller reports.
        if (EvalPythonFile(path.c_str(), &failure)) evaluatedSinceLoad_ = false;
    }
    if (!context_ || !context_->IsValid()) {
        reloadScript_ = false;
        if (failure.empty())
            failure = (path.empty() ? std::string("the script") : path) + ": the script has no function Evaluate";
        return false;
    }
    // A script that runs before keeps running when its new version cannot.
    if (!failure.empty()) QV_LOG_WARNING("{}; the script loaded before it runs on", failure);
    failure.clear();
    return true;
}

// Messages and the interface

bool RuvoPhysicsModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND && data) OnButton(static_cast<const DescriptionCommand*>(data)->id[0].id);
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
        const auto* change = static_cast<const DescriptionPostSetValue*>(data);
        if (change->descid) {
            const int id = GetDescriptionId(*change->descid);
            if (id == ScriptFile) reloadScript_ = true;
            if (id == CollisionObjects) collisionMeshesChanged_ = true;
            if (id == ScriptFile || id == ParameterFile ||
                std::ranges::find(dynamicAttributeIds_, *change->descid) != dynamicAttributeIds_.end())
                InvalidateOutput();
        }
    }
    return ShapingModifier::Message(node, type, data);
}

void RuvoPhysicsModifier::OnButton(int id) {
    switch (id) {
        case ReloadScript:
            reloadScript_ = true;
            InvalidateOutput();
            return;
        case CaptureState: return CaptureInitialState();
        case RemoveState: return RemoveInitialState();
        case SimulateRestState: return StartSimulateRestState();
        default: break;
    }
    if (!context_) return;
    switch (id) {
        case SaveParameters: return SaveParameterFile();
        case LoadParameters: return LoadParameterFile();
        case ResetParameters:
            context_->CreateParametersFromPythonTuple(nullptr);
            UpdateInputParamList(false);
            InvalidateOutput();
            return;
        default: return;
    }
}

void RuvoPhysicsModifier::SaveParameterFile() {
    Filename file = Get()->GetDataInstance()->GetFilename(ParameterFile);
    if (!FileSelect(file, FILESELECT::SAVE, "Save Parameters")) return;
    if (context_->SaveParameterValues(file.Utf8().c_str())) {
        Get()->GetDataInstance()->SetData(ParameterFile, file);
    } else {
        QV_LOG_ERROR("Error saving parameters file {}", file.Utf8());
    }
}

void RuvoPhysicsModifier::LoadParameterFile() {
    Filename file = Get()->GetDataInstance()->GetFilename(ParameterFile);
    if (!FileSelect(file, FILESELECT::LOAD, "Load Parameters")) return;
    if (!context_->LoadParameterValues(file.Utf8().c_str())) {
        QV_LOG_ERROR("Error loading parameters file {}", file.Utf8());
        return;
    }
    UpdateInputParamList(false);
    needsReset_ = true;
    Get()->GetDataInstance()->SetData(ParameterFile, file);
    InvalidateOutput();
}

bool RuvoPhysicsModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    if (BaseContainer* settings = description->GetParameterI(DescID(ParameterFile))) settings->SetBool(10004, true);
    UpdateStrandChannelData(node);
    return true;
}

bool RuvoPhysicsModifier::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                                       const BaseContainer* settings) {
    if (!ShapingModifier::GetDEnabling(node, id, value, flags, settings)) return false;
    if (id[0].id == RemoveState) return HasInitialState();
    return true;
}

bool RuvoPhysicsModifier::IsVisualizing() const {
    return context_ && context_->HasSolver() && Get()->GetDataInstance()->GetInt32(DrawSolver) != 0;
}

RuvoHairSimulator* RuvoPhysicsModifier::GetSimulator() {
    return context_ ? &context_->GetSimulator() : nullptr;
}

// Evaluation

void RuvoPhysicsModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // The simulation stands in the world. Until it has stepped from the frame where it starts, it holds nothing but
    // the strands it started from, so a hair that moves alone starts it again where the hair stands, as a render of
    // the frame does; once it has stepped, it goes on from its state.
    if (IsHairObjectMoved() && !hasStepped_) InvalidateOutput();
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    if (!IsSameTime(time, lastCheckedTime_) || simulatingRestState_) {
        InvalidateOutput();
        lastCheckedTime_ = time;
    }
}

bool RuvoPhysicsModifier::IsRestart(const BaseTime& time, const BaseTime& lastTime) const {
    // A simulation that has not stepped from the frame it started or was reset at holds nothing but the strands it
    // started from: computed again there, it starts from the strands as they are now, as a render of the frame does,
    // so that an edit above it shows at once. Once it has stepped, the same frame again goes on from its state.
    return !evaluatedSinceLoad_ || IsBefore(time, lastTime) || (!hasStepped_ && IsSameTime(time, lastTime));
}

bool RuvoPhysicsModifier::Apply(const Evaluation& evaluation) {
    // Strands that no solver moved are no simulation: the modifier fails.
    if (std::string failure; !WrappersOk(&failure)) {
        QV_LOG_WARNING("Ruvo Physics engine not found; python script will not be executed");
        throw std::runtime_error(failure);
    }
    doc_ = evaluation.doc;
    const HostTriangleMeshAccessHandle mesh = evaluation.hair.GetDistributionMesh();
    if (mesh)
        wrapper_ = mesh->GetMesh();
    else
        wrapper_.Reset();
    meshAccess_ = mesh;
    // The simulator takes the strands for standing in their mesh's space, which it places in the world: they are
    // carried there for it, as they stand while the hair object follows the mesh, and back.
    const CarriedToMesh onMesh(evaluation.hair, GetMeshToHairSpace(GetObject(), mesh));

    const BaseTime documentTime = doc_ ? doc_->GetTime() : BaseTime();
    if (std::string failure; !SelectScript(failure)) {
        meshAccess_ = nullptr;
        // Without a script that runs, the strands would pass for simulated ones.
        if (!failure.empty()) throw std::runtime_error(failure);
        return false;
    }

    // A state captured of the viewport's strands behind a viewport share does not fit the strands that a render grows:
    // the render starts from its strands as they come, whether or not the script asks whether the state fits.
    const std::pair<int, std::size_t> counts{evaluation.hair.GetStrandCount(), evaluation.hair.ReadVertices().size()};
    if (viewportCounts_.first >= 0 && counts != viewportCounts_ && context_->HasInitialState()) {
        QV_LOG_WARNING(
            "The captured state does not fit the strands that the render grows ({} strands of {} points, "
            "where the viewport shows {} of {}): the render starts from its strands as they come",
            counts.first, counts.second, viewportCounts_.first, viewportCounts_.second);
        context_->SetInitialState({});
    }
    viewportCounts_ = {-1, 0};
    simulatedCounts_ = counts;

    const BaseTime time = simulatingRestState_ ? restStateTime_ : documentTime;
    const bool restart = IsRestart(time, lastEvaluatedTime_);
    RuvoHairSimulator& simulator = context_->GetSimulator();
    simulator.SetHair(&evaluation.hair);
    distributionToWorld_ = wrapper_.GetMatrix(doc_);
    objectToWorld_ = GetCommonValue(distributionToWorld_);
    simulator.SetTransform(objectToWorld_, restart);

    // The collision objects are converted once for all that this evaluation does with them.
    collisionObjects_ = {};
    GetLinkedMeshesWithTransform(Get(), CollisionObjects, collisionObjects_, Matrix(), doc_);
    const std::string failure = Evaluate(time, restart);
    collisionObjects_ = {};
    meshAccess_ = nullptr;

    lastEvaluatedTime_ = time;
    reloadScript_ = false;
    // A failed script ends a rest state simulation where it got.
    if (simulatingRestState_ && (!failure.empty() || !SimulateRestStateNextFrame(evaluation.hair)))
        FinishSimulateRestState();
    // Strands that the script did not move are no simulation: the modifier fails until something changes.
    if (!failure.empty()) throw std::runtime_error(failure);
    return true;
}

std::string RuvoPhysicsModifier::Evaluate(const BaseTime& time, bool restart) {
    collisionMeshesBuilt_ = distributionMeshBuilt_ = false;
    UpdateCollisionMeshes();
    UpdateForceFields();
    SetAllParametersFromAttributes(true);

    RuvoHairSimulator& simulator = context_->GetSimulator();
    bool reset = false;
    if (needsReset_) {
        ResetSimulatorMeshesAndFields();
        simulator.hasTopologyChanged = false;
        reset = true;
    } else {
        reset = simulator.hasTopologyChanged;
        if (reset || restart) {
            ResetSimulatorMeshesAndFields();
            simulator.hasTopologyChanged = false;
        }
    }

    UpdateTransforms();
    if (!simulator.UpdateMeshes()) ResetSimulatorMeshesAndFields();
    std::string failure;
    // A failure with a cause is reported with it by the caller; only one without goes to the log here.
    if (!context_->Evaluate(ToSeconds(time), restart, reset, &failure) && failure.empty())
        QV_LOG_ERROR("Error during script execution");
    evaluatedSinceLoad_ = true;
    // A reset starts the simulation too. Without either, the time is a later one, or the same as a step's before.
    hasStepped_ = !restart && !reset;
    needsReset_ = false;
    return failure;
}

void RuvoPhysicsModifier::UpdateCollisionMeshes() {
    RuvoHairSimulator& simulator = context_->GetSimulator();
    // An object that converts now and did not when the list was read has no mesh yet: the list is read again.
    const bool isOutOfStep = collisionObjects_.accesses.size() != simulator.collisionMeshes.size();
    if (!collisionMeshesChanged_ && !needsReset_ && !isOutOfStep) return;

    std::vector<std::shared_ptr<AnimatedPolygonMesh>> meshes;
    for (std::size_t k = 0; k < collisionObjects_.accesses.size(); ++k) {
        meshes.push_back(MakeAnimatedMesh(*collisionObjects_.accesses[k]->GetAccessHandle(),
                                          collisionObjects_.meshesWithTransform[k].transform));
    }
    if (meshes.size() != simulator.collisionMeshes.size()) needsReset_ = true;
    simulator.collisionMeshes = std::move(meshes);
    collisionMeshesChanged_ = false;
    collisionMeshesBuilt_ = true;
}

void RuvoPhysicsModifier::UpdateForceFields() {
    if (!forceFieldsChanged_ && !needsReset_) return;
    RuvoHairSimulator& simulator = context_->GetSimulator();
    if (!simulator.forceFields.empty()) needsReset_ = true;
    simulator.forceFields.clear();
    forceFieldsChanged_ = false;
}

void RuvoPhysicsModifier::UpdateTransforms() {
    RuvoHairSimulator& simulator = context_->GetSimulator();
    if (AnimatedPolygonMesh* mesh = simulator.distributionMesh.get()) {
        if (mesh->animation != AnimatedPolygonMesh::Static) mesh->transform = objectToWorld_;
        if (mesh->animation == AnimatedPolygonMesh::GeometryAnimated && meshAccess_ && !distributionMeshBuilt_)
            Convert(meshAccess_, *mesh);
    }
    // Meshes made in this evaluation are up to date already.
    if (collisionMeshesBuilt_) return;
    const std::size_t count = std::min(collisionObjects_.accesses.size(), simulator.collisionMeshes.size());
    for (std::size_t k = 0; k < count; ++k) {
        AnimatedPolygonMesh& mesh = *simulator.collisionMeshes[k];
        mesh.transform = collisionObjects_.meshesWithTransform[k].transform;
        Convert(*collisionObjects_.accesses[k]->GetAccessHandle(), mesh);
    }
}

void RuvoPhysicsModifier::ResetSimulatorMeshesAndFields() {
    RuvoHairSimulator& simulator = context_->GetSimulator();
    simulator.distributionMesh = MakeAnimatedMesh(meshAccess_, objectToWorld_);
    distributionMeshBuilt_ = true;
    if (!simulator.forceFields.empty()) needsReset_ = true;
    simulator.forceFields.clear();
    collisionMeshesChanged_ = true;
    forceFieldsChanged_ = false;
    UpdateCollisionMeshes();
    simulator.ResetMeshes();
}

// The initial state and its file

bool RuvoPhysicsModifier::HasInitialState() const {
    return context_ && context_->HasInitialState();
}

void RuvoPhysicsModifier::CaptureInitialState() {
    if (!context_ || !context_->HasSolver()) return;
    context_->CaptureInitialState();
    captureSaved_ = false;
}

Filename RuvoPhysicsModifier::GetDefaultCaptureFileName() const {
    const BaseDocument* doc = Get()->GetDocument();
    const std::string name = ToFileNamePart(Get()->GetDataInstance()->GetString(StateName).Utf8());
    if (!doc) return Filename(ToFileNamePart("_" + name) + ".h5");
    const std::string file = ToFileNamePart(doc->GetDocumentName().Utf8() + "_" + name + ".h5");
    return doc->GetDocumentPath() + Filename(file);
}

bool RuvoPhysicsModifier::SaveInitialState() {
    if (!HasInitialState()) return true;
    const Filename file = GetDefaultCaptureFileName();
    const std::wstring path = ToWideChar(file.Utf8());
    if (FileExists(path)) {
        // Only the file that this state was saved to holds it: a scene saved elsewhere may find another's there.
        if (captureSaved_ && file == captureFileName_) return true;
        if (!AskUser(L"Captured state file already exists, overwrite?\n" + path)) return true;
    }
    if (context_->GetInitialState().WriteToFile(path)) {
        QV_LOG_INFO("Saved Ruvo state: {}", file.Utf8());
        captureFileName_ = file;
        captureSaved_ = true;
        return true;
    }
    QV_LOG_ERROR("Could not save Ruvo state to file: {}", file.Utf8());
    // A failed write leaves the files as they were, so the scene goes on naming one that an earlier save wrote where a
    // reopened scene looks for it, and loses nothing that was saved.
    if (!FileExists(ToWideChar(FindCaptureFile().Utf8()))) captureFileName_ = Filename();
    captureSaved_ = false;
    return false;
}

Filename RuvoPhysicsModifier::FindCaptureFile() const {
    // The capture lies beside the scene, wherever the scene was saved from.
    return GetDefaultCaptureFileName().GetDirectory() + Filename(captureFileName_.GetFileString());
}

void RuvoPhysicsModifier::LoadAndSetInitialState(Ruvo::CaptureHandle current) {
    if (!context_) return;
    // A state that no file holds yet, or one newer than the file's, stays as it is until a save writes it.
    if (captureFileName_.IsEmpty() || (!captureSaved_ && !current.IsEmpty())) {
        context_->SetInitialState(std::move(current));
        return;
    }
    const Filename file = FindCaptureFile();
    const std::wstring path = ToWideChar(file.Utf8());
    // Either way the modifier goes on, from no state or from the one it holds: a warning, which fails no compute.
    if (!FileExists(path)) {
        QV_LOG_WARNING("Cannot find saved Ruvo state: {}", file.Utf8());
        captureFileName_ = Filename();
        context_->SetInitialState({});
        return;
    }
    // Only states that hold something are ever written, so an empty one is a file that could not be read whole.
    Ruvo::CaptureHandle loaded;
    std::string cause;
    {
        // The library says why it cannot read the file; the warning below says it with the file.
        const Log::ErrorCapture errors;
        loaded = Ruvo::CaptureHandle(path);
        cause = errors.Describe();
    }
    if (loaded.IsEmpty()) {
        // The file keeps its name, so that a repaired one is found again; it no longer holds the state kept here.
        QV_LOG_WARNING("Could not read saved Ruvo state: {}{}", file.Utf8(), cause.empty() ? "" : ": " + cause);
        context_->SetInitialState(std::move(current));
        captureSaved_ = false;
        return;
    }
    if (!cause.empty()) QV_LOG_ERROR("{}", cause);
    QV_LOG_INFO("Loaded Ruvo state: {}", file.Utf8());
    context_->SetInitialState(std::move(loaded));
    // The scene may have been moved with its file: it names the file where it holds the state now.
    captureFileName_ = file;
    captureSaved_ = true;
}

void RuvoPhysicsModifier::RemoveInitialState() {
    if (context_) context_->SetInitialState({});
    if (captureFileName_.IsEmpty()) return;
    // Only the file that the scene names, beside it under its own name, holds its state: a file of the name that the
    // scene would write now may be another scene's, which a save was not let overwrite, or not a file at all.
    const Filename file = FindCaptureFile();
    const bool isOwn = file == GetDefaultCaptureFileName();
    captureFileName_ = Filename();
    const std::wstring path = ToWideChar(file.Utf8());
    if (isOwn && FileExists(path) && AskUser(L"Delete captured state file?\n" + path)) {
        FileRemove(path);
        captureSaved_ = false;
    }
}

// The rest state

void RuvoPhysicsModifier::StartSimulateRestState() {
    simulatingRestState_ = true;
    const BaseDocument* doc = Get()->GetDocument();
    restStateTime_ = doc ? doc->GetTime() : BaseTime();
    InvalidateOutput();
    CallCommand(PluginId::AnimationProgressDialogCommand);
    if (AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance()) {
        dialog->SetTitle("Simulating Rest State...");
        dialog->SetCancelMessage("Rest state simulation aborted.");
        dialog->SetProgress(0);
    }
}

bool RuvoPhysicsModifier::SimulateRestStateNextFrame(const Hair& hair) {
    const Span<const Geometry::Vector3f> vertices = hair.ReadVertices();
    currentPositions_.assign(vertices.begin(), vertices.end());

    AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance();
    if (!dialog) {
        PlPrintfNull("RuvoPhysicsModifier:: Simulating rest state canceled!");
        return false;
    }
    // Whole frames of exact time, so that no frame is lost to rounding however long the simulation runs.
    const int fps = doc_ ? doc_->GetFps() : 30;
    restStateTime_ = restStateTime_ + BaseTime(1, fps > 0 ? fps : 30);
    EventAdd();

    // Hair without points has nothing that could move, and is at rest at once.
    bool isMoving = !currentPositions_.empty();
    if (isMoving && !previousPositions_.empty()) {
        float movement = 0;
        const std::size_t count = std::min(currentPositions_.size(), previousPositions_.size());
        for (std::size_t k = 0; k < count; ++k)
            movement = std::max(movement, Distance(currentPositions_[k], previousPositions_[k]));
        const double progress = std::clamp(1 + RestMovement - double(movement), 0.0, 1.0);
        dialog->SetProgressIfGreater(progress);
        isMoving = progress < 1;
    }
    previousPositions_ = currentPositions_;
    return isMoving;
}

void RuvoPhysicsModifier::FinishSimulateRestState() {
    CaptureInitialState();
    currentPositions_.clear();
    previousPositions_.clear();
    simulatingRestState_ = false;
    if (AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance()) dialog->SetProgress(1);
}

bool RegisterRuvoPhysicsModifier() {
    return RegisterModifier<RuvoPhysicsModifier>({PluginId::RuvoPhysicsModifier, StringId::RuvoPhysicsModifier,
                                                  "ORuvoPhysicsModifier", "PlumaraRuvoPhysics", false, DiskLevel});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
