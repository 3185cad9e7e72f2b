#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Host/Values/BaseTime.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/Filename.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Python/Dynamics/PythonParam.h"
#include "Ruvo/CaptureHandle.h"
#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Plumara {
class RuvoDataGeneratorContainer;
class RuvoHairSimulator;
class RuvoPythonContext;
}  // namespace Quorvel::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Hands the strands to a dynamics script, which simulates them with the solver library, and passes the moved strands
/// on. The script's parameters are user data of the node; the script's text is kept in the scene, so that a scene
/// runs the same script wherever it is opened. A captured solver state, the state that each restart begins from, is
/// kept in a file beside the scene.
class RuvoPhysicsModifier : public ShapingModifier {
public:
    enum Parameter {
        /// Text in the name of the capture file; a new node gets one that no other node has.
        StateName = 1,
        ScriptFile = 2001,
        ScriptText = 2002,
        CollisionObjects = 2003,
        ParameterFile = 2005,
        ReloadScript = 3000,
        CaptureState = 3001,
        RemoveState = 3002,
        SimulateRestState = 3003,
        SaveParameters = 3004,
        LoadParameters = 3005,
        ResetParameters = 3006,
        DrawSolver = 4001,
        ParticleSize = 4002,
        VelocityScale = 4003,
        ConstraintMaximumForce = 4004,
        ContactScale = 4005,
        ShowParticles = 4006,
        ShowConstraints = 4007,
        ShowColliderMeshes = 4008,
        ShowVelocities = 4009,
        ShowContacts = 4010,
    };

    /// Written at start-up, and the defaults of the drawing parameters.
    static const Ruvo_VisualizerSettings DefaultVisualizerSettings;

    RuvoPhysicsModifier();
    ~RuvoPhysicsModifier() override;

    /// Binds the solver library once a process, from the plug-in's folder; whether it is usable. A failure is final,
    /// and `failure`, when given, receives why.
    static bool WrappersOk(std::string* failure = nullptr);

    // The host's callbacks

    bool Init(GeListNode* node) override;
    /// The hair objects among its obstacles that end in a mesh make it of a render's strands.
    void AskForInputs() override { AskForMeshesOfDependencies(); }
    /// A duplicate gets a state name of its own; a copy for undo, a render or an evaluation keeps the node's.
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    /// Writes the captured state to its file first, when it holds something and is not there yet.
    bool Write(GeListNode* node, HyperFile* file) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    /// A new time computes again, and so does every evaluation of a rest-state simulation, and a hair object that
    /// moves while the simulation has not stepped.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override;

    // Scripts

    /// False, with the reason in the log and in `failure` when given, when the file cannot be read or the script
    /// fails; the previous script stays.
    bool EvalPythonFile(const char* path, std::string* failure = nullptr);
    bool EvalPythonScript(const char* text, const char* name, std::string* failure = nullptr);

    // The state that the simulation starts from

    void CaptureInitialState();
    /// Drops the state, and offers to delete its file.
    void RemoveInitialState();
    bool HasInitialState() const;
    /// The document's path and name, "_", the state name and ".h5". The state name cannot lead out of that folder.
    Filename GetDefaultCaptureFileName() const;
    /// Where a reopened scene looks for the file that the scene names: beside the scene.
    Filename FindCaptureFile() const;
    const Filename& GetCaptureFilePath() const { return captureFileName_; }

    // The rest state: a simulation frame after frame, apart from the document's time, until the strands stop.

    void StartSimulateRestState();
    bool IsSimulatingRestState() const { return simulatingRestState_; }

    /// The script's simulator; null without a script.
    Quorvel::Plumara::RuvoHairSimulator* GetSimulator();
    Quorvel::Plumara::RuvoPythonContext* GetContext() { return context_.get(); }
    bool IsVisualizing() const;
    /// What the solver's drawing shows, from the node's parameters.
    const Ruvo_VisualizerSettings& GetVisualizerSettings();
    /// The attributes that stand for the script's parameters, in their order.
    const std::vector<DescID>& GetDynamicAttributeIds() const { return dynamicAttributeIds_; }

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
    using PythonParam = Quorvel::Plumara::PythonParam;

    /// The script to evaluate, loaded when needed. False when there is none that can run; `failure` then receives why,
    /// unless there is no script at all.
    bool SelectScript(std::string& failure);
    /// One step of the script at a time.
    /// Empty, or why the script failed, with its file, function and line.
    std::string Evaluate(const BaseTime& time, bool restart);
    /// Whether the script starts its simulation again at `time`, which follows `lastTime`.
    bool IsRestart(const BaseTime& time, const BaseTime& lastTime) const;

    // The scene's meshes. The collision objects are converted once an evaluation, into `collisionObjects_`.
    void UpdateCollisionMeshes();
    void UpdateForceFields();
    void UpdateTransforms();
    void ResetSimulatorMeshesAndFields();

    bool SaveInitialState();
    /// Reads the scene's capture file into the context. Where the scene names no file, or one that cannot be read, or
    /// `current`, the state that the modifier had, is newer than the file's, the context takes `current`.
    void LoadAndSetInitialState(Ruvo::CaptureHandle current = {});

    /// Advances the time by a frame; false once the strands have stopped or the dialog has closed.
    bool SimulateRestStateNextFrame(const Hair& hair);
    void FinishSimulateRestState();

    void OnButton(int id);
    void SaveParameterFile();
    void LoadParameterFile();

    // The script's parameters as user data

    void UpdateInputParamList(bool keepAttributeValues);
    void RemoveUnusedDynamicAttributes();
    bool AddDynamicAttribute(PythonParam& parameter, bool& inGroup, DescID& parentGroup);
    bool FindParameterID(const PythonParam& parameter, DescID& id) const;
    void SetAttributeFromParameter(const PythonParam& parameter);
    bool SetParameterFromAttribute(PythonParam& parameter);
    void SetAllParametersFromAttributes(bool logFailures);
    void InitializeParameter(PythonParam& parameter);
    void UpdateDataGenerator(const DescID& id, Quorvel::Plumara::RuvoDataGeneratorContainer& container) const;
    void UpdateStrandChannelData(GeListNode* node);
    void UpdateVisualizerSettings();

    PolygonObjectWrapper wrapper_;
    HostTriangleMeshAccessHandle meshAccess_ = nullptr;
    /// The distribution mesh's world matrix, as the host holds it, and in floats for the solver.
    Matrix distributionToWorld_;
    Geometry::Xform3f objectToWorld_ = Geometry::Xform3f::Identity();
    std::vector<DescID> dynamicAttributeIds_;
    std::vector<DescID> channelSelectorIds_;
    std::vector<std::shared_ptr<RampAttributeFunction>> rampFunctions_;
    std::unique_ptr<Quorvel::Plumara::RuvoPythonContext> context_;
    bool reloadScript_ = false;
    bool evaluatedSinceLoad_ = false;
    /// Whether the simulation has been evaluated at a later time than the one it last started or was reset at.
    bool hasStepped_ = false;
    BaseTime lastEvaluatedTime_{-9999999.0, 1.0};
    BaseTime lastCheckedTime_;
    bool needsReset_ = true;
    bool collisionMeshesChanged_ = true;
    bool forceFieldsChanged_ = true;
    bool captureSaved_ = false;
    Filename captureFileName_;
    /// The state that a copy of the node took over, for an undo or a render, until the script that it starts from is
    /// made.
    Ruvo::CaptureHandle carriedState_;
    /// The strand and point counts of the hair that the node last simulated; in a render's copy, those of the node that
    /// it copies, until its first simulation: a render of other strands than the viewport's does not fit its state.
    std::pair<int, std::size_t> simulatedCounts_{-1, 0}, viewportCounts_{-1, 0};
    bool simulatingRestState_ = false;
    BaseTime restStateTime_;
    std::vector<Geometry::Vector3f> currentPositions_;
    std::vector<Geometry::Vector3f> previousPositions_;
    Ruvo_VisualizerSettings visualizerSettings_ = DefaultVisualizerSettings;

    /// The collision objects as of this evaluation, converted once; empty outside one.
    LinkedMeshes collisionObjects_;
    BaseDocument* doc_ = nullptr;
    /// Whether this evaluation made the meshes from the scene, which then need no second conversion.
    bool collisionMeshesBuilt_ = false;
    bool distributionMeshBuilt_ = false;
};

bool RegisterRuvoPhysicsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
