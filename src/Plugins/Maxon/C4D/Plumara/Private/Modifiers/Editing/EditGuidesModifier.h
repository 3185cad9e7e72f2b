#pragma once

#include <map>
#include <string>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayGroup.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IBrushUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"
#include "Plumara/Private/Editing/GuideControlPointsData.h"
#include "Plumara/Private/Editing/Scripts/BrushManager.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class GuidesDeltaData;
using Quorvel::Plumara::HairSelectionStatus;

/// Holds every hand edit of guides in a stack. Tools and commands change a working copy through the modifier's guides
/// editor; each finished edit arrives as a delta in `InputDelta`, which the next evaluation composes into
/// `OutputDelta` and empties. Every evaluation replays `OutputDelta` on whatever guides arrive, so the edits survive
/// changes further down the stack. While an edit is in progress, `CachedGuides` holds the edited guides, which the
/// evaluation shows as they are.
class EditGuidesModifier : public TableModifier, public IGuidesEditorOwner, public IBrushUser {
public:
    enum Parameter {
        InputDelta = 2001,
        OutputDelta = 2002,
        CachedGuides = 2003,
        EditingMode = 2100,
        ApplyAmount = 2101,
        SelectedStrandCount = 2102,
        SelectRadius = 2103,
        TransformScale = 2104,
        KeepStrandCacheWhileEditing = 2105,
        ApplyRamp = 2106,
        AmountMap = 2107,
        AmountChannel = 2108,
        ShowExtraDisplay = 2201,
        ShowGroupColors = 2202,
        HitTestOption = 2203,
        StrandDisplayWidth = 2204,
        HideOwnDisplay = 2205,
        PushAwayGroup = 2300,
        PushAwayDistance = 2301,
        AutoPushAway = 2303,
        RootsGroup = 2400,
        MoveRootsOnSurface = 2401,
        PlantUseClosestGuide = 2402,
        PlantLength = 2403,
        PlantPointCount = 2404,
        StrandsGroup = 2500,
        ControlPointPosition = 2501,
        ControlPointInfluence = 2502,
        PreserveLength = 2503,
        ControlPointSubsteps = 2504,
        BrushPreserveLength = 2505,
        FirstAlias = 2506,
        LastAlias = 2517,
        BrushGroup = 2600,
        BrushType = 2601,
        BrushShape = 2602,
        LengthUpperLimit = 2603,
        LengthLowerLimit = 2604,
        BrushSize = 2605,
        BrushStrength = 2606,
        UseTabletPressure_ = 2607,
        AffectSelectedOnly = 2608,
        AffectByRoots = 2609,
        RespectVertexWeights = 2610,
        BrushAttenuation = 2611,
        StrandAttenuation = 2612,
        InvertSurfacePlacement = 2613,
        MirrorAxis = 2614,
        MirrorPlane = 2615,
        OptimizeGeometry = 2616,
        Resample = 2617,
        Elastic = 2618,
        PoissonRatio = 2619,
        RungeKutta = 2620,
        Multiscale = 2621,
        TwoDimensionalField = 2622,
        Pinch = 2623,
        MovingCentre = 2624,
        ReverseSign = 2625,
        Depth = 2626,
        PinchTransforms = 2627,
        UserBrush = 2628,
        GroupsGroup = 2700,
        UseStrandGroups = 2701,
        CurrentGroup = 2702,
        BrushSelectsGroups = 2703,
        CurrentChannel = 2801,
        ChannelValue = 2802,
        // The per-brush-type arrays behind the brush settings.
        BrushShapes = 2900,
        BrushSizes = 2901,
        BrushStrengths = 2902,
        SelectedOnlyFlags = 2903,
        ByRootsFlags = 2904,
        VertexWeightFlags = 2905,
        SurfacePlacementFlags = 2906,
        BrushAttenuations = 2907,
        StrandAttenuations = 2908,
    };
    enum Button {
        ModeButtons = 5000,
        RootsModeButton = 5001,
        StrandsModeButton = 5002,
        BrushModeButton = 5003,
        SelectToolButton = 5004,
        RectangleSelectToolButton = 5005,
        SelectAllButton = 5006,
        SelectNoneButton = 5007,
        MoveToolButton = 5008,
        ScaleToolButton = 5009,
        RotateToolButton = 5010,
        DeleteButton = 5011,
        HideButton = 5012,
        UnhideButton = 5013,
        FreezeButton = 5014,
        UnfreezeButton = 5015,
        DeleteButton2 = 5016,
        PushAwayButton = 5017,
        AdoptButton = 5018,
        PlantToolButton = 5019,
        FirstShapeButton = 5020,
        FirstBrushButton = 5023,
        ReloadBrushesButton = 5035,
        GroupAssignButton = 5036,
        GroupAssignUniqueButton = 5037,
        GroupSelectButton = 5038,
        GroupPreviousButton = 5039,
        GroupNextButton = 5040,
        ChannelsEntry = 5041,
        AddChannelButton = 5042,
        DeleteChannelButton = 5043,
        RenameChannelButton = 5044,
        SetChannelValueButton = 5045,
        DeselectChannelButton = 5046,
        MultiResolutionButton = 5047,
    };
    enum BrushTypeValue {
        SelectBrush,
        CombBrush,
        RotateBrush,
        ScaleBrush,
        CutBrush,
        LengthBrush,
        PaintBrush,
        GrabBrush
    };
    static constexpr int BrushTypeCount = 12;

    EditGuidesModifier() : TableModifier(Table()) {}
    /// Takes back from the brush tools what they borrow of this modifier.
    ~EditGuidesModifier() override;

    /// Binds this modifier as the editor's owner, and gives the editor.
    C4DGuidesEditor& GetGuidesEditor() override;

    // The brush tools' user
    BaseList2D* GetBrushUserNode() override { return Get(); }
    void UpdateBrushParameters(Quorvel::Plumara::Brushes::Parameters& parameters) override;
    int GetBrushRadius() const override { return GetInt(SelectRadius); }
    bool IsBrushSelectByGroup() const override { return GetBool(UseStrandGroups) && GetBool(BrushSelectsGroups); }
    bool UseTabletPressure() const override { return GetBool(UseTabletPressure_); }
    /// The push-away distance truncated to a whole number; -1 while automatic push-away is off.
    int GetAutoPushAwayDistance() const override;
    void StepBrushStrengthAttribute(int steps) override;
    /// Steps the brush size in the brush mode, and the select radius in the roots and strands modes.
    void StepBrushSizeAttribute(int steps) override;
    void InvalidateBrushSelection() override { InvalidateStrandSelection(); }

    /// Loads the user's brush scripts again: from the folder that `PLUMARA_SCRIPTS_DIR` names, else from the user's
    /// brush folder, else from the plug-in's own.
    void InitializeUserBrushManager();
    /// The user brushes listed. Their folder is read when they are first asked for, not each time the host makes a
    /// node (as it does for every undo step), so that each file is read, and each one that is no brush said, once.
    const std::vector<std::wstring>& GetUserBrushNames();

    // Invalidation
    void InvalidateOperator(int flags) override;
    void InvalidateInputGuides();
    void InvalidateInputDelta();
    void InvalidateOutputDelta();
    /// With true the next evaluation shows the cached guides; with false it regenerates.
    void InvalidateCachedGuides(bool set);
    void InvalidateControlPoints();
    void InvalidateStrandSelection();

    // Commands, as the buttons run them
    bool SelectAllStrands(bool select);
    /// One flag an output strand, by index.
    bool SetStrandSelection(const std::vector<bool>& selection);
    bool DeleteSelectedStrands();
    bool PushAwayFromMesh();
    bool AdoptFromStackTop();
    bool StrandGroupAssign(bool unique);
    void StrandGroupSelect();
    void StrandGroupSelectPrevious();
    void StrandGroupSelectNext();
    void CreateChannel(const std::wstring& name);
    void DeleteCurrentChannel();
    void RenameCurrentChannel(const std::wstring& name);
    void SetChannelValue();
    bool ToggleMultiResolution();

    const HairSelectionStatus& GetSelectionStatus() const { return selectionStatus_; }
    const Quorvel::Plumara::GuideControlPointsData& GetControlPointsData() const { return controlPoints_; }
    const std::vector<std::uint32_t>& GetOutputStrandIds() const { return outputStrandIds_; }
    bool IsGuidesEditing() const { return isGuidesEditing_; }

    // The editor's owner
    Matrix GetObjectToWorldTransform() const override { return GetHairObjectMatrix(); }
    Matrix GetMeshToObjectTransform() const override;
    HairData* GetEditorInputStrandsData(GeData& holder) const override;
    HairData* GetEditorOutputStrandsData(GeData& holder) const override;
    bool SetCachedGuides(const Quorvel::Plumara::IHair* guides) override;
    void ClearCachedGuides() override { SetCachedGuides(nullptr); }
    /// Keeps an edit that no evaluation has composed yet: the new one is composed after it.
    bool SetInputGuidesDelta(const Quorvel::Plumara::GuidesDelta& delta) override;
    int GetEditorChannelId() const override;
    void SetGuidesEditing(bool editing) override { isGuidesEditing_ = editing; }
    bool IsMultiResolution() const override;

    bool UsesModelingAxis() const override { return true; }
    /// Its own values are settings of the editing tools and of the display; the edits themselves are named apart.
    bool IsShaping(int /*id*/) const override { return false; }

    // The strand display: the selection, the roots or control points by mode, group colours and the channel edited
    int GetHairDrawFlags() override;
    /// The width of the guides; that of other strands is 1.
    double GetStrandWidth() const override;
    /// The strands' groups and a colour for each group up to the highest; false without group colours.
    bool GetCustomStrandColors(std::vector<int>& groups, std::vector<Vector32>& colors) override;
    /// The values of the current channel; the first per-strand channel shows the selection as 1 and 0.
    bool GetCurrentChannelData(std::vector<float>& values, bool& perVertex) override;
    const Quorvel::Plumara::GuideControlPointsData* GetControlPoints() override { return &controlPoints_; }
    bool DisplayChannelColors() const;
    bool DisplayStrandGroupsColors() const;
    /// The channel being edited, as the current channel names it.
    Quorvel::Plumara::StrandChannel GetCurrentStrandChannel() const { return GetStrandChannel(GetInt(CurrentChannel)); }
    Quorvel::Plumara::StrandChannelType GetCurrentChannelType() const { return GetCurrentStrandChannel().type; }
    int GetCurrentChannelIndex() const { return GetCurrentStrandChannel().index; }
    /// Makes a channel the one edited, and redraws.
    void SetCurrentChannelIndex(Quorvel::Plumara::StrandChannelType type, int index);
    /// The identifier of the channel being edited, as the guides editor takes it.
    int GetCurrentChannelId() const { return GetEditorChannelId(); }
    /// Whether the node's brush deforms the guides elastically when asked: the comb, rotate, scale and grab brushes.
    static bool IsUsingElasticCompatibleBrush(const BaseList2D* node);

    // Transforms of the selection with the host's move, scale and rotate tools, in the roots and strands modes
    /// Begins one edit, and one undo step, for a drag of the modifier's axis. False outside those modes.
    bool StartTransform(BaseObject* op, BaseDocument* doc);
    /// Commits the drag's edit; false when none is under way.
    bool EndTransform(BaseDocument* doc);
    /// Places the modifier's axis at the centre of the selected roots or control points.
    void SetupStrandTransform();
    /// Applies the axis's change since the last update to the selection, and shows the result as cached guides.
    void UpdateTransform(BaseObject* op, BaseDocument* doc);
    /// hair⁻¹ · (pivot + delta · (hair · p - pivot)).
    Vector TransformPoint(const Vector& point, const Matrix& delta, const Matrix& hair) const;
    bool IsUsingTransformTool() const;
    bool IsTransformActive() const { return isTransformActive_; }
    const Vector& GetTransformPivot() const { return transformPivot_; }

    bool AddToExecution(BaseObject* op, PriorityList* list) override;
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override;
    void Free(GeListNode* node) override;

    // The host's callbacks
    bool Init(GeListNode* node) override;
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;

    // The recorded edits of a node, which the host saves and copies with it. Null when missing.
    static GuidesDeltaData* GetDelta(const GeListNode* node, int id, GeData& holder);
    static bool SetDelta(GeListNode* node, int id, const GuidesDeltaData& delta);
    HairData* GetCachedGuides(GeData& holder) const;

protected:
    // The levels of invalidation beyond the output.
    static constexpr int Everything = Row::Output + 1, Axis = Row::Output + 2, ControlPoints = Row::Output + 3;

    void Invalidate(int level) override;
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    static const ModifierTable& Table();
    /// The context in which the picked user brush script runs.
    static std::shared_ptr<Quorvel::Plumara::IBrushScriptContext> MakeBrushContext();

    /// Clears the flags that make the evaluation compose and replay again, and re-place the axis.
    void ClearEvaluationFlags();
    void OnParameterChanged(int id);
    void OnModeChanged();
    void OnSelectionChanged();
    /// Sets up the control points' elastic field for the present tool and change.
    void SetUpElasticTransform(const Geometry::Xform3f& change);
    /// The axis's change since the last update, which becomes the last.
    Matrix TakeTransformChange(const Matrix& axis);
    /// The indices of the strands whose ids are selected, in order.
    std::vector<int> GetSelectedIndices(const Quorvel::Plumara::IHair& guides) const;
    /// Moves the selected roots over the surface, or transforms the whole strands when roots may leave it.
    void TransformSelectedRoots(C4DGuidesEditor& editor, Hair& guides, const std::vector<int>& selected,
                                const Matrix& delta, const Geometry::Xform3f& change);
    /// Moves the selected control points, with their strands, plainly or through the elastic field.
    void TransformSelectedControlPoints(C4DGuidesEditor& editor, Hair& guides, const std::vector<int>& selected,
                                        const Matrix& delta);
    /// Sizes the elastic field to the selected control points, and gives their centre.
    Geometry::Vector3f SetUpElasticRadius(const std::vector<int>& selected);
    bool RunCommand(GeListNode* node, int id);
    /// Makes a tool the document's active one.
    void ActivateTool(int toolId) const;
    /// Composes and replays; false after printing what is missing.
    bool Regenerate(Hair& output, const Hair& input, BaseDocument* doc, BaseThread* thread);
    void UpdateControlPoints(const Hair& output);
    /// The channel being edited when it may be, else none.
    Quorvel::Plumara::StrandChannel GetEditableChannel() const;
    void WriteInt(int id, int value);
    /// A setting that each brush type has of its own, for the present type.
    GeData GetBrushValue(int id) const;

    ParameterArrayGroup brushArrays_;
    bool isInputDeltaComposed_ = false;
    bool areControlPointsValid_ = false;
    bool isStrandTransformValid_ = false;
    bool isOutputDeltaApplied_ = false;
    bool isFromCache_ = false;
    C4DGuidesEditor editor_;
    std::vector<std::uint32_t> outputStrandIds_;
    std::map<int, std::string> channelMap_;
    HairSelectionStatus selectionStatus_;
    Quorvel::Plumara::GuideControlPointsData controlPoints_;
    bool isGuidesEditing_ = false;
    bool isTransformActive_ = false;
    bool isHostTransformTool_ = false;
    bool resetMode_ = false;
    Vector transformPivot_;
    Matrix lastMatrix_;
    Vector lastScale_{1, 1, 1};
    bool isMultiResolution_ = false;
    Quorvel::Plumara::BrushManager brushManager_{MakeBrushContext};
    std::vector<std::wstring> userBrushNames_;
    /// Whether the folder of user brushes has been read for this node; a copy takes the list that its source read.
    bool userBrushesRead_ = false;
};

bool RegisterEditGuidesModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
