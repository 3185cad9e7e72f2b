#pragma once

#include <memory>

#include "Plugins/Maxon/C4D/Nodes/LinkedDataChecker.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshChannel.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GeneratorSupport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Complaint.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/IPlumaraSurfaceDragToolUser.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class GuidesData;

/// Turns guides into render hair.
///
/// Planting roots and binding them to guides are the costly steps, so each is repeated only when something that it
/// depends on has changed. The roots can be frozen in the node, and partings drawn on the mesh keep guides apart.
class HairFromGuidesModifier : public PlModifier, public IPlumaraSurfaceDragToolUser {
public:
    enum Parameter {
        Distribution = 2001,
        UniformJitter = 2002,
        RenderCount = 2003,
        ViewCount = 2004,
        ViewportFraction = 2005,
        UseRenderCount = 2006,
        Seed = 2007,
        TopologyOrientation = 2008,
        KeepSegmentLengths = 2010,
        UseGuideProximity = 2011,
        GuideProximityDistance = 2012,
        UseSelection = 2015,
        UseGuideFaces = 2016,
        GuideFacesIterationCount = 2017,
        OldInterpolation = 2018,
        GuideCount = 2019,
        DistributionChannel = 2020,
        DistributionMap = 2021,
        DisplacementOffset = 2022,
        DisplacementMap = 2023,
        CacheRootsSwitch = 2024,
        CachedFaces = 2025,
        CachedCoordinates = 2026,
        CachedGuideIndices = 2027,
        CachedGuideWeights = 2028,
        CachedStrandIds = 2029,
        GuideWeightChannel = 2041,
        InterpolateInUvSpace = 2042,
        CachedGuideOffsets = 2043,
        Interpolation = 2044,
        /// The buttons' copy of `GuideCount`; the two are kept in step.
        GuideCountChoice = 2045,
        GuideArea = 2046,
        CircleThroughNearest = 2047,
        CircleRadius = 2048,
        Triangulation = 2050,
        GenerateRotations = 2051,
        GeneratePerStrandData = 2052,
        GeneratePerVertexData = 2053,
        DistributionUvChannel = 2055,
        DisplacementUvChannel = 2056,
        SelectionTagLink = 2057,

        PartingCount = 2101,
        SelectedParting = 2102,
        AutomaticPartings = 2103,
        PartingCosine = 2104,
        PartingTipDistance = 2105,
        PartingMap = 2106,
        PartingChannel = 2107,
        DefaultPartingFace = 2150,
        PartingFaces = 2151,
        DefaultPartingCenter = 2152,
        PartingCenters = 2153,
        DefaultPartingHalf = 2154,
        PartingHalves = 2155,

        FirstDistributionButton = 3000,
        ClosestGuidesButton = 3008,
        BarycentricButton = 3009,
        CircleButton = 3010,
        PolarButton = 3011,
        AffineButton = 3012,
        SegmentButton = 3014,
        OneGuideButton = 3015,
        TwoGuidesButton = 3016,
        ThreeGuidesButton = 3017,
        PartingToolButton = 3018,
        MoveToolButton = 3019,
        DeletePartingButton = 3020,
        CacheRootsText = 3100,
    };

    bool Init(GeListNode* node) override;
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;

    /// Keeps the roots, whatever the flags.
    void InvalidateOperator(int flags) override;
    void InvalidateRoots();
    void InvalidateGuideDependencies();

    bool IsUsingRenderCount() const override;
    /// Only a fresh even planting shows the first strands of a render's; the other counted distributions, and roots
    /// kept in the node, show a share spread over them.
    bool PlacesShareApartFromRender() const override;
    const ParameterIds& GetParameters() const override;
    const std::map<int, int>& GetParamPlugs() const override;
    std::vector<int> GetChannelChoiceIds() const override {
        return {DistributionChannel, PartingChannel, GuideWeightChannel, DistributionUvChannel, DisplacementUvChannel};
    }

    // Partings. Each has three handles: its centre, and its two ends.
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override;
    int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) override;
    bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mousePosition, int handle, QUALIFIER qualifier,
                    BaseDraw* view) override;
    int SurfaceToolAddComponent(BaseDocument* doc, const Vector& surfacePoint, const Vector& dragPoint,
                                int qualifier) override;
    bool SurfaceToolUpdateComponent(BaseDocument* doc, int component, const Vector& surfacePoint,
                                    const Vector& dragPoint, int dragDistance) override;
    const HostTriangleMeshAccessHandle& GetSurfaceToolMeshAccessHandle() override {
        return roots_.GetDistributionMesh();
    }
    /// False when there are partings, but none is selected.
    bool DeleteSelectedParting();
    int GetHandlesCount() const;

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    using Generator = Quorvel::Plumara::HairFromGuidesGenerator;

    /// What the roots were planted for.
    struct InputSummary {
        bool operator==(const InputSummary&) const = default;
        InputSummary WithRenderCount(bool uses) const {
            InputSummary summary = *this;
            summary.usesRenderCount = uses;
            return summary;
        }

        int guideCount = -1, guideVertexCount = -1;
        std::uint64_t guideTopologyHash = 0;
        int triangleCount = -1, meshVertexCount = -1;
        bool usesRenderCount = false;
    };

    /// In the mesh's object space.
    struct PartingCoordinates {
        Vector handles[3];
        Vector normal;
        /// False for a parting that was added but never placed.
        bool isPlaced = false;
    };

    void OnParameterSet(const void* message);
    void OnButton(int id);

    GuidesData* TakeGuides(BaseObject* cacheObject, GeData& holder);
    void CheckInput(BaseDocument* doc, const Hair& guides);
    bool PrepareOutput(Hair& hair, BaseDocument* doc, BaseThread* thread);
    bool UpdateMap(C4DMapUser& map, BaseDocument* doc, BaseThread* thread);
    void SetRootGenerationParameters(BaseDocument* doc, bool useRenderCount);
    void SetGuideDependencyGenerationParameters(BaseDocument* doc, BaseThread* thread);
    bool GenerateRoots(BaseDocument* doc, bool useRenderCount);
    /// The share of the roots that the viewport would grow while every root grows for an operator below; 1 when it
    /// would grow them all.
    float GetShareLeftToOthers() const;

    // The root cache
    void InitializeRootCache(GeListNode* node);
    bool CacheRoots(BaseDocument* doc);
    bool RestoreRoots(const Hair& guides);
    void ClearCachedRoots();

    void InitializePartings(GeListNode* node);
    /// Gives the generator and the handles the partings as they lie on the present mesh.
    void RebuildPartings();
    void DrawPartings(const BaseObject* op, BaseDraw& view) const;

    AttributeButtons buttons_;
    Generator generator_;
    /// The generator's roots, which also keep the guides' mesh open for the partings.
    Hair roots_;
    /// The guides that the generator grows from, carried into their mesh's space while the hair object follows
    /// another object.
    Hair guidesInMeshSpace_;
    bool rootsValid_ = false;
    bool guideDependenciesValid_ = false;
    Complaint missingGuides_;
    InputSummary lastInput_;
    /// The roots at the render count, planted with the viewport's and kept while only the mesh's points move, so that
    /// the render count (in the viewport, or in a render, which starts from a copy of this node) shows the same roots
    /// bound the same way at every frame. Cleared by whatever plants the viewport's roots anew. Shared by the copies
    /// (undo keeps one at every step), since none changes them.
    std::shared_ptr<const Generator::Roots> renderRoots_;
    bool renderRootsValid_ = false;
    /// The ids of the roots grown that the viewport's share leaves out (`Hair::SetLeftOutOfShare`), kept with the
    /// roots.
    std::vector<Quorvel::Plumara::StrandId> leftOutOfShare_;
    /// The render's roots that the viewport's share does not plant (`Hair::SetStrandsOfRenderAlone`), kept with the
    /// roots: found once as they are planted, and shared with every hair that this node computes until it plants again.
    std::shared_ptr<const Quorvel::Plumara::AbsentStrands> strandsOfRenderAlone_;
    /// Whether this node has computed: what the first computation of a node (new, or a copy) finds is no change.
    bool hasComputed_ = false;

    C4DMapUser displacementMapUser_;
    C4DMapUser distributionMapUser_;
    C4DMapUser partingMapUser_;
    DistributionMeshChannel distributionMeshChannel_;
    /// The selection tag as of the last check, and the faces that it held then.
    LinkedDataChecker selectionTagChecker_;

    std::vector<PartingCoordinates> partings_;
    /// The parting whose handle was picked, as it lay then.
    PartingCoordinates draggedParting_;
};

bool RegisterHairFromGuidesModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
