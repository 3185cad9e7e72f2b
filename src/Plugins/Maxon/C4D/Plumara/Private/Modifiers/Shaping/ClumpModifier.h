#pragma once

#include <array>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IBrushUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IGuidesSelectorOwner.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Gathers strands into clumps, with the engine's `Clumper`.
///
/// The clumps are the modifier's own state: commands make, delete and reset them, and the node stores them in array
/// parameters, which are read back after the node is loaded, copied, undone or rendered. In an edit mode the brushes
/// select clump strands or whole clumps; the selections are kept as strand ids, and the override controls show, and
/// change, the settings of the selected clumps.
///
/// Tools drive the editing through the public members below; all run on the main thread.
class ClumpModifier : public ShapingModifier, public IGuidesSelectorOwner, public IBrushUser {
public:
    enum Parameter {
        StrandGroupPattern = 2001,
        RandomSeed = 2002,
        Amount = 2003,
        AmountRamp = 2004,
        AmountMap = 2005,
        AmountChannel = 2006,
        PreserveStrandLengths = 2007,
        AttractToClosestStemPoint = 2008,
        RootBlendingPosition = 2009,
        RoundClumps = 2010,
        Twist = 2011,
        TwistRamp = 2012,
        TwistMap = 2013,
        TwistChannel = 2014,
        FlyawayFraction = 2015,
        FlyawayAmount = 2016,
        SetClumpSize = 2017,
        ClumpSize = 2018,
        ClumpSizeRamp = 2019,
        RegionMap = 2020,
        RegionChannel = 2021,
        AddClumpIndexChannel = 2022,
        MaximumClosestRegionClumpCandidates = 2023,
        /// An `EditMode`.
        Mode = 2024,
        BrushRadius = 2025,
        /// Shows how many strands or clumps are selected.
        SelectedCount = 2026,
        UseUvSpace = 2027,
        UvMappingChannel = 2028,
        RespectHairParts = 2029,
        ClumpPatternRotation = 2030,
        RegionDifferenceThreshold = 2031,
        /// A `Clumper::CreateMethod`.
        CreateMethod = 2201,
        RandomClumpCount = 2202,
        /// The hair object whose guides give the clumps of `FromExternalStrands`.
        ExternalStrands = 2203,
        /// Invalidates, and is read nowhere else.
        Refresh = 2251,
        ClumpPatternIndices = 2252,

        // The settings of the selected clumps; the first of them shows.
        SelectedAmount = 2301,
        SelectedAmountRamp = 2302,
        SelectedTwist = 2303,
        SelectedTwistRamp = 2304,
        SelectedPatternIndices = 2305,

        // The clump data, as arrays that the modifier writes.
        PerClumpIndices = 2400,
        PerClumpAmounts = 2401,
        AmountKnotCounts = 2402,
        AmountKnotPositions = 2403,
        AmountKnotValues = 2404,
        AmountKnotInterpolations = 2405,
        PerClumpTwists = 2406,
        TwistKnotCounts = 2407,
        TwistKnotPositions = 2408,
        TwistKnotValues = 2409,
        TwistKnotInterpolations = 2410,
        PerClumpPatternIndices = 2411,
        /// The guide that each clump was made from, so that clumps made from guides keep them after a reload.
        ClumpCenterGuideIds = 2412,
        ClumpBarycentricCoordinates = 2500,
        ClumpFaceIndices = 2501,
        RootBarycentricCoordinates = 2502,
        RootFaceIndices = 2503,
        RootClosestClumpIndices = 2504,
        ClumpGuideBaseStrandIds = 3010,
        ClumpCenterBaseStrandIds = 3011,

        /// The strand ids of the selections of the two edit modes.
        SelectedClumpHairIds = 2505,
        SelectedClumpIds = 2506,

        CreateClumpsButton = 3000,
        DeleteClumpsButton = 3001,
        ResetClumpsButton = 3002,
        EditClumpHairsButton = 3003,
        EditClumpsButton = 3004,
        SelectStrandsToolButton = 3005,
        RectangleSelectToolButton = 3006,
        EditingOption1 = 3007,
        EditingOption2 = 3008,
    };

    enum EditMode { Off, ClumpHairs, Clumps };

    ClumpModifier();
    ~ClumpModifier() override;

    /// Also reads the clumps back from the node at the next compute.
    void InvalidateOperator(int flags) override;

    // Commands. False, with nothing changed, without input.

    /// Makes clumps by the creation method; in the clump-hairs mode, of the selected strands if there are any.
    bool CreateClumpsCommand(BaseDocument* doc);
    /// Deletes the selected clumps, or those of the selected strands; all of them when none is selected.
    bool DeleteClumpsCommand(BaseDocument* doc);
    /// Lets the selected clumps follow the global settings again.
    bool ResetClumpsCommand(BaseDocument* doc);

    /// A groom keeps its clumps only for the mesh it was made on. One that brings none has them made by its creation
    /// method from the first strands that reach the modifier, so that it clumps whatever it is applied to.
    void LoadFromGroom() override;
    /// Whether it has no clumps and is to make none, so that it leaves the strands as they come: a groom of it brings
    /// no clumps either, and makes them when it grows.
    bool HasNoClumps() const;
    /// A strand is pulled towards the strand at its clump's centre, which the viewport's share may lack, and a clump's
    /// cross-section spans all its strands: with clumps, the viewport grows every strand of a render for it.
    bool NeedsEveryStrand() const override { return !HasNoClumps(); }
    /// While the clumps are edited, the share shows the clumps' centre strands too, wherever they stand.
    bool PlacesShareApartFromRender() const override { return GetEditMode() == Clumps; }
    /// The override controls only show and edit the selected clumps, whose settings the clump lists keep.
    bool IsShaping(int id) const override;

    // Selections, for the brushes

    EditMode GetEditMode() const;
    /// One bit for each strand of the input in the clump-hairs mode, and for each clump in the clumps mode; empty
    /// while editing is off. Throws for a mode that is none of these.
    std::vector<bool> GetSubSelection();
    /// Takes a selection of the input's strands; in the clumps mode a clump is selected with its centre strand.
    void SetSubSelection(const std::vector<bool>& strandSelection);
    /// Stores the ids of the selected strands for the present mode, so that undo and the scene keep them, and shows
    /// the overrides of the first selected clump. With editing off nothing is written.
    void SetSelectorStrandIds(const std::vector<Quorvel::Plumara::StrandId>& ids, bool apply) override;
    void SetSelectorSelection(const std::vector<bool>& selection) override { SetSubSelection(selection); }
    std::vector<int> GetSelectedClumps();
    /// False outside the clump-hairs mode.
    bool GetSelectedClumpHairs(std::vector<int>& strands);
    int GetClumpCount() const { return clumper_.GetClumpCount(); }
    /// Makes the clumps that a groom left to be made, of the strands that a render grows. On the main thread: it
    /// evaluates a copy of the document.
    static void CreatePendingClumps(BaseObject* op, BaseDocument* doc);
    /// Drops the clumps, those stored in the node too. For a copy of the document that only grows the strands that
    /// new clumps are made of.
    void ForgetClumps();
    /// Has the selections read again from their parameters, and the override controls show them.
    void InvalidateBrushSelection() override;

    // The select tools' view of the modifier: they select the input's strands, and nothing else of the brushes'.

    C4DGuidesEditor& GetGuidesEditor() override;
    BaseList2D* GetBrushUserNode() override { return Get(); }
    void UpdateBrushParameters(Quorvel::Plumara::Brushes::Parameters&) override {}
    int GetBrushRadius() const override { return GetInt(BrushRadius); }
    bool IsBrushSelectByGroup() const override { return false; }
    bool UseTabletPressure() const override { return false; }
    int GetAutoPushAwayDistance() const override { return -1; }
    void StepBrushStrengthAttribute(int) override {}
    /// Only while the select-strands tool is active.
    void StepBrushSizeAttribute(int step) override;

    Matrix GetObjectToWorldTransform() const override { return GetHairObjectMatrix(); }
    HairData* GetEditorInputStrandsData(GeData& holder) const override;
    /// Carries the present selection as its strand selection: in the clumps mode, the selected clumps' centres.
    HairData* GetEditorOutputStrandsData(GeData& holder) const override;
    bool IsMultiResolution() const override { return false; }

    // The host's callbacks

    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool Write(GeListNode* node, HyperFile* file) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override;
    int GetHairDrawFlags() override;

protected:
    bool Apply(const Evaluation& evaluation) override;
    void Invalidate(int level) override;
    bool IsParameterEnabled(int id) const override;

private:
    static const ModifierTable& Table();

    void OnParameterSet(int id);
    void OnModeSet();
    void OnCommand(int id);

    /// Drops the output and marks both selections for rebuilding.
    void InvalidateClumps();
    void InvalidateSelection() { isHairSelectionValid_ = isClumpSelectionValid_ = false; }

    // Evaluation, in ClumpModifier.cpp
    void SetModulation();
    void LoadClumperDataFromAttributes();
    void SaveClumperDataToAttributes();
    /// Writes the override controls that the artist has edited into the selected clumps. False when a ramp cannot be
    /// read.
    bool ApplyOverrides();
    bool ApplyRampOverride(int rampId, Quorvel::Plumara::Clumper::Parameter curve);

    // Editing, in ClumpEditing.cpp
    /// The common end of the commands: stores the clumps in one undo step.
    void SaveWithUndo(BaseDocument* doc);
    bool ValidateSelectionFromAttributes();
    /// False without input or without the parameter.
    bool UpdateSelectionFromAttributes(int parameterId, std::vector<bool>& selection) const;
    std::vector<bool> ConvertHairToClumpSelection(const std::vector<bool>& strandSelection) const;
    /// Makes the override controls show the first selected clump.
    bool UpdateOverrideGuiFromSelection();
    bool ShowRampOverride(int rampId, Quorvel::Plumara::Clumper::Parameter curve, int clump);
    const HairData* GetInput(GeData& holder) const;
    /// Makes clumps by the creation method. `guides` are those that clumps from guides or external strands are made
    /// of; false when such clumps are asked for and there are none.
    /// Makes clumps by the creation method of the input as a render grows it; in the clump-hairs mode with
    /// `isRestricted`, of the selected strands only. False when the input, the render's strands or the guides are
    /// missing.
    bool MakeClumps(BaseDocument* doc, bool isRestricted);
    /// `meshToHair` takes the strands from their mesh's space into the hair object's: the clumps are made in the
    /// mesh's.
    bool GenerateClumps(const Hair& hair, const Quorvel::Plumara::IHair* guides, const std::vector<int>* strands,
                        const Geometry::IPolygonMeshSA* mesh, const Matrix& meshToHair);
    bool ValidateStems();

    Quorvel::Plumara::Clumper clumper_;
    Quorvel::Plumara::Clumper::TargetHairContext context_;
    std::vector<bool> hairSelection_, clumpSelection_;
    bool isHairSelectionValid_ = true, isClumpSelectionValid_ = true;
    bool isLoadPending_ = false, isSavePending_ = false;
    /// Set by a groom that brought no clumps, until they are made.
    bool isCreationPending_ = false;
    /// Set while the modifier writes the override controls itself, which is no edit.
    bool isShowingClump_ = false;
    /// The override controls whose values have been written into the selected clumps, by id less `SelectedAmount`.
    std::array<bool, 5> isOverrideApplied_{true, true, true, true, true};
    /// For the display of the clumps mode: the points of each clump's centre strand in the output, in object space.
    std::vector<std::vector<Vector>> stems_;
    C4DGuidesEditor editor_;
    /// The command buttons' pictures are asked for again when this changes.
    int commandCount_ = 0;
};

bool RegisterClumpModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
