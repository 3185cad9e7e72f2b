#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/StripDisplay.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ObjectListSettings.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"
#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Starts a stack from polygon strips: every listed polygon object (hair cards, open tubes) grows strands from one
/// boundary of each of its strips to the opposite one.
///
/// Each listed object keeps its own settings (hair count, distribution, volume, strand group and growth direction),
/// tied to it by an id that it carries, so that they follow it when the list is reordered or the scene is reloaded.
/// The strips are placed in the space of the hair object, which is locked to the first enabled object.
class HairFromMeshStripsModifier : public TableModifier {
public:
    using Generator = Quorvel::Plumara::HairFromMeshStripsGenerator;

    enum Parameter {
        /// The strip objects, in order. Its first enabled object is also linked in the input plug.
        Strips = 2001,
        Distribution = 2002,
        InheritTextureCoordinates = 2003,
        Seed = 2004,
        HairsPerStrip = 2005,
        /// The part of the hairs that is made outside renders.
        ViewportFraction = 2006,
        PointsPerStrand = 2007,
        MaterialIdsAsStrandGroups = 2008,
        AddStripIdChannel = 2009,
        /// The `Generator::RotateOperationType` of the rotate button.
        RotateOperation = 2010,
        Volume = 2011,
        VolumeNormalBias = 2012,
        VolumeRamp = 2013,
        /// Only selected strips are outlined; the hair object also follows the strips' caches.
        HighlightSelectedOnly = 2016,
        /// The last strip id handed out.
        LastStripId = 2017,

        // The settings of the selected strips, each shown from its array.
        StripHairCount = 2100,
        StripDistribution = 2101,
        StripVolume = 2102,
        StripStrandGroup = 2103,
        StripDirection = 2104,
        StripId = 2105,

        StripHairCounts = 2500,
        StripDistributions = 2501,
        StripVolumes = 2502,
        StripStrandGroups = 2503,
        /// The root boundary of each object's first strip.
        StripDirections = 2504,
        StripIds = 2505,

        RotateButton = 3002,
        ResetButton = 3003,
        FirstDistributionButton = 3004,
        FirstStripDistributionButton = 3007,
    };

    /// The levels of invalidation beyond the output: the roots, and the strips under them.
    static constexpr int Roots = 2, StripsLevel = 3;
    /// The name of the hidden user-data entry with which each listed object carries its id.
    static constexpr const char* StripIdName = "Mesh Strip Id";
    static constexpr int StripListSize = 100;

    HairFromMeshStripsModifier();

    /// The share of each strip is spread over its strands, and its strips follow one another.
    bool PlacesShareApartFromRender() const override { return true; }

    /// Bits 4 and 16 (data or cache of a strip object) reconvert the strips; anything else plants new roots.
    void InvalidateOperator(int flags) override;
    void InvalidateMeshStrips();
    void InvalidateRoots();

    bool Init(GeListNode* node) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    void GetDependencies(AtomArray& objects, bool& followCaches) override;
    /// The hair objects among its strips that end in a mesh make it of a render's strands.
    void AskForInputs() override { AskForMeshesOfDependencies(); }
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override;
    bool AddToExecution(BaseObject* op, PriorityList* list) override;
    /// Drops the list entries whose objects no longer exist.
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override;

    // For tests and the viewport

    const Generator& GetGenerator() const { return generator_; }
    const ObjectListSettings& GetSettings() const { return settings_; }
    /// The displays of the enabled strips, in list order.
    std::vector<const StripDisplay*> GetStripDisplays() const;
    /// How often a strip object was turned into a mesh.
    int GetConversionCount() const { return conversionCount_; }

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;
    bool IsParameterEnabled(int id) const override;
    void Invalidate(int level) override;

private:
    /// One entry of the list.
    struct StripRecord {
        BaseLink object;
        /// The object's surface in its own space; shared with the copies of the record.
        std::shared_ptr<PolygonObjectWrapper> wrapper;
        std::shared_ptr<const Geometry::PolygonMesh> mesh;
        /// What the object's dirty counts were when it was converted.
        std::uint64_t fingerprint = 0;
        bool hasPolygons = false;
        bool enabled = false;
        bool selected = false;
        std::optional<int> stripId;
        /// The element of the id in the arrays; -1 for none.
        int arrayIndex = -1;
        std::shared_ptr<const StripDisplay> display;
    };

    static const ModifierTable& Table();
    static std::uint64_t GetFingerprint(const BaseObject& object);

    void OnParameterSet(int id);
    void ForgetRemovedStrips();

    /// Converts the strips that changed, and gives the generator the meshes of the enabled ones. False without a list.
    bool PrepareGeneratorMeshes(BaseDocument* doc);
    /// Makes the records of the list anew, converting the objects that changed; true when a mesh changed.
    bool ConvertStrips(const InExcludeData& list, BaseDocument* doc);
    void ConvertStrip(StripRecord& record, BaseObject& object, BaseDocument* doc);
    /// The record's id, and the element of the arrays that holds it.
    void FindStripElement(StripRecord& record, const BaseObject& object, const std::map<int, int>& elements) const;
    /// Takes each record's switch and selection from its entry.
    void ReadStripStates(const InExcludeData& list, const BaseDocument* doc);
    /// Sets the strip bits and the reference; the enabled records, in list order.
    std::vector<const StripRecord*> MarkEnabledStrips();
    /// Gives the generator the meshes of the enabled records, copied only when `meshesChanged` or their ids did, with
    /// their transforms into the reference's space.
    void HandMeshesToGenerator(const std::vector<const StripRecord*>& enabled, bool meshesChanged,
                               const BaseDocument* doc);
    void SetGeneratorParameters();
    /// Gives the generator the stored root boundary of each object's first strip; its other strips get none.
    void RestoreBoundaries();
    /// Gives the generator each strip's own settings, by the id of its object.
    void SetStripOverrides();
    /// The strands take groups from the strips' materials when the node asks for it, and otherwise while a strip has
    /// a group of its own.
    void UpdateStrandGroupSwitch();
    /// Stores the root boundary of each object's first strip.
    void SaveGeneratedBoundaries();
    void UpdateStripDisplays();
    void ResetSelectedStripsOverride();
    void RotateSelectedStrips();
    /// The record of each of the generator's strips, by its key; null for a strip of no record.
    const StripRecord* FindRecord(std::uint64_t stripKey) const;

    Generator generator_;
    ObjectListSettings settings_;
    std::vector<StripRecord> records_;
    std::vector<bool> enabledStrips_, selectedStrips_;
    std::vector<BaseLink> trackedObjects_;
    /// Objects that left the list, until the list's change is handled.
    std::vector<BaseLink> pendingRemovals_;
    /// The hair object's world matrix as of the last preparation, while some strip is enabled.
    Matrix referenceFrame_;
    /// How many strips each id's mesh had at its last detection.
    std::map<int, int> stripCounts_;
    /// The ids, in order, of the meshes that the generator holds.
    std::vector<int> generatorMeshIds_;
    bool stripsValid_ = false;
    bool rootsValid_ = false;
    bool isSavingArrays_ = false;
    int conversionCount_ = 0;
};

bool RegisterHairFromMeshStripsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
