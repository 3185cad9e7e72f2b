#pragma once

#include "Plugins/Maxon/C4D/Nodes/LinkedDataChecker.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshChannel.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GeneratorSupport.h"

namespace Quorvel::Plumara {
class GuidesFromMeshGenerator;
}

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Guides;

/// Starts a stack: grows guides on a mesh.
///
/// The roots and the strands on them go stale separately, so that a new length or a deformed mesh plants no new roots.
/// Roots can also be remembered in the node, and detached from the mesh while that is being remodelled.
class GuidesFromMeshModifier : public PlModifier {
public:
    enum Parameter {
        DistributionMesh = 2001,
        Version = 2003,
        Distribution = 2004,
        Count = 2005,
        PointCount = 2006,
        Length = 2007,
        LengthRandomness = 2008,
        Seed = 2009,
        TopologyOrientation = 2010,
        UseSelection = 2014,
        DistributionChannel = 2015,
        DistributionMap = 2016,
        DisplacementUvChannel = 2017,
        DisplacementOffset = 2018,
        DisplacementMap = 2019,
        RememberRoots = 2020,
        DetachRootsSwitch = 2021,
        DistributionUvChannel = 2022,
        CutMeshToSelection = 2023,
        SelectionTagLink = 2024,

        CachedFaces = 2200,
        CachedCoordinates = 2201,
        CachedRotations = 2202,
        CachedStrandIds = 2203,
        DetachedPositions = 2210,
        DetachedDirections = 2211,

        FirstDistributionButton = 3000,
        RememberRootsText = 3008,
        DetachRootsText = 3009,
        AttachRootsText = 3010,
    };

    bool Init(GeListNode* node) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// That no mesh is linked, that the roots are detached, or that the mesh grows too few.
    std::string AdviseOnTooFewStrands() const override;

    /// Keeps the roots unless the mesh's topology may have changed.
    void InvalidateOperator(int flags) override;
    void InvalidateRoots();
    void InvalidateGuides();

    const ParameterIds& GetParameters() const override;
    const std::map<int, int>& GetParamPlugs() const override;
    std::vector<int> GetChannelChoiceIds() const override {
        return {DistributionChannel, DistributionUvChannel, DisplacementUvChannel};
    }

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    using Generator = Quorvel::Plumara::GuidesFromMeshGenerator;

    enum class RootMode { Normal, Detach, StayDetached, Attach };

    void OnParameterSet(const void* message);
    bool IsInputSelectionTag() const;
    /// The index, among the selection tags of its object, of the one that limits the roots; -1 for none.
    int GetInputSelectionTagIndex(const BaseDocument* doc) const;

    /// Makes the input's present surface the guides' mesh.
    void BindMesh(BaseDocument* doc, Guides& guides, int selectionIndex);
    bool UpdateMap(C4DMapUser& map, BaseDocument* doc, BaseThread* thread, const Guides& guides);
    bool PlaceRoots(Generator& generator, Guides& guides, BaseDocument* doc, BaseThread* thread, int selectionIndex);
    bool PlantRoots(Generator& generator, Guides& guides, BaseDocument* doc, BaseThread* thread, int selectionIndex);
    /// Whether Cut Mesh to Selection cuts the mesh down to no faces, for its selection holds none.
    bool IsMeshCutToNoFaces(int selectionIndex) const;
    /// Fails the compute with why no guide grows, where new roots would be planted on a selection of no faces.
    void SayThatTheSelectionGrowsNothing() const;

    // Root memory
    void InitializeRootMemory(GeListNode* node);
    RootMode ChooseRootMode();
    bool HasCachedRoots() const { return GetNodeIntegerArraySize(Get(), CachedFaces) > 0; }
    void CacheRoots(const Guides& guides);
    bool RestoreRoots(Guides& guides) const;
    void ClearCachedRoots();
    void DetachRoots(Guides& guides);
    void AttachRoots(const Guides& guides);
    void AttachRootRotations(Guides& guides);
    void ClearDetachedRoots();

    AttributeButtons buttons_;
    C4DMapUser distributionMapUser_;
    C4DMapUser displacementMapUser_;
    DistributionMeshChannel distributionMeshChannel_;
    /// The selection tag as of the last check, and the faces that it held then.
    LinkedDataChecker selectionTagChecker_;
    bool rootsValid_ = false;
    bool guidesValid_ = false;
    bool rememberRootsChanged_ = false;
    /// Whether this node has computed.
    bool hasComputed_ = false;
    /// The counts of the mesh that the roots were placed on, as the hair from guides compares them.
    struct MeshSignature {
        bool operator==(const MeshSignature&) const = default;

        int triangleCount = -1, vertexCount = -1;
    };
    MeshSignature rootMesh_;
};

bool RegisterGuidesFromMeshModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
