#pragma once

#include <optional>
#include <vector>

#include "Geometry/Native/Box.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/HairCacheState.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Invalidation.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlugId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class GuidesData;
class HairCacheTag;
class HairData;
class HairObject;

/// What every object in a hair object's stack has: data plugs, a place in the stack, and its side of the strand cache,
/// the tag through which each operator hands its strands to the next.
///
/// A getter that takes a `holder` gives a copy of the value that lives in the holder. Copies share their arrays until
/// they are written, so they are cheap, and changing one changes nothing until it is set again.
class PlOperator : public ObjectData {
public:
    // The stack

    /// The operator behind an object of one of the plug-in's operator types; null for anything else.
    static PlOperator* FromObject(const BaseList2D* object);
    /// The object itself when it is a hair object, else the nearest one above it.
    static BaseObject* GetHairObject(BaseObject* op);
    static HairObject* GetHairObjectData(BaseObject* op);
    /// Whether the object lies in a hair object, is switched on, and shows in the viewport or the running render.
    static bool IsEnabled(BaseObject* op);
    static bool IsSelected(const BaseObject* op) { return op && op->GetBit(BIT_ACTIVE); }
    /// The stack position: the operators up to and including the node, disabled ones too; -1 when there are none.
    static int GetOrderInParent(const GeListNode* node);

    /// The operator's own object.
    BaseObject* GetObject() const { return static_cast<BaseObject*>(Get()); }
    bool IsDebugStackEnabled() const;

    // Plugs. Using one that the operator lacks prints a line and gives null or false.

    /// Declares the plugs and gives each an empty value. For `Init`.
    void InitializePlugs(BaseContainer* container, const std::vector<PlugId>& plugs);
    bool HasPlug(PlugId plug) const;

    HairData* GetStrandsData(PlugId plug, GeData& holder) const;
    HairData* GetHairData(PlugId plug, GeData& holder) const;
    GuidesData* GetGuidesData(PlugId plug, GeData& holder) const;
    /// Null unless the strands are guides.
    GuidesData* GetStrandsDataAsGuides(PlugId plug, GeData& holder) const;

    // These mark `data` as kept with the scene or not, as befits the plug; null empties the plug.
    // With `asOutput` the value becomes what the operator draws and converts.
    bool SetStrandsData(PlugId plug, HairData* data, bool asOutput);
    bool SetHairData(PlugId plug, HairData* data, bool asOutput);
    bool SetGuidesData(PlugId plug, GuidesData* data, bool asOutput);

    bool SetInputGuidesData(GuidesData* data, bool asOutput) {
        return SetGuidesData(PlugId::InputGuides, data, asOutput);
    }
    bool SetOutputGuidesData(GuidesData* data, bool asOutput) {
        return SetGuidesData(PlugId::OutputGuides, data, asOutput);
    }
    bool SetBakedGuidesData(GuidesData* data, bool asOutput) {
        return SetGuidesData(PlugId::BakedGuides, data, asOutput);
    }
    bool SetInputHairData(HairData* data, bool asOutput) { return SetHairData(PlugId::InputHair, data, asOutput); }
    bool SetOutputHairData(HairData* data, bool asOutput) { return SetHairData(PlugId::OutputHair, data, asOutput); }
    bool SetBakedHairData(HairData* data, bool asOutput) { return SetHairData(PlugId::BakedHair, data, asOutput); }
    bool SetInputStrandsData(HairData* data, bool asOutput) {
        return SetStrandsData(PlugId::InputStrands, data, asOutput);
    }
    bool SetOutputStrandsData(HairData* data, bool asOutput) {
        return SetStrandsData(PlugId::OutputStrands, data, asOutput);
    }

    /// Whether the last value that was written to any plug was guides.
    bool OutputHoldsGuides() const { return outputHoldsGuides_; }

    /// The object or polygon selection tag that the mesh plug links.
    BaseList2D* GetInputMesh(const BaseDocument* doc) const;
    /// False when `ValidateInputObjectType` refuses the node. Null clears the link.
    bool SetInputMesh(const BaseList2D* node);

    /// The object that the operator grows strands on, which the hair object watches and is locked to.
    virtual BaseObject* GetInputObject() const;
    virtual bool ValidateInputObjectType(const C4DAtom* node) const;

    // The strand cache. `cacheObject` is the hair object's placeholder, which carries the tag.

    /// Hands strands to the operators after `op`. Only an operator that starts a stack asks to `create` the tag.
    static bool SetStrandCache(BaseObject* cacheObject, const BaseObject* op, const HairData* data, bool create);
    /// Whether `op` has new input: true unless the cache holds its own output or that of a later operator.
    static bool CheckStrandCache(BaseObject* cacheObject, const BaseObject* op);
    /// The cached strands, whoever wrote them.
    static HairData* GetStrandCache(BaseObject* cacheObject, GeData& holder);
    static GuidesData* GetStrandCacheAsGuides(BaseObject* cacheObject, GeData& holder);
    /// A converter closes the cache once it has taken the strands over, which stops all operators.
    static bool IsStrandCacheClosed(BaseObject* cacheObject);
    static void SetStrandCacheClosed(BaseObject* cacheObject, bool closed);
    static HairCacheTag* GetCacheTag(BaseObject* cacheObject, bool create);

    // Invalidation

    /// Has the operator compute again in the next evaluation. `flags` are the bits of Invalidation.h.
    virtual void InvalidateOperator(int flags);
    /// Puts the present output back into the cache, so that the operators after this one compute again.
    bool InvalidateCache();

    // The host's callbacks

    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    /// The bounds of the output; zero when there is none.
    void GetDimension(BaseObject* op, Vector* center, Vector* radius) override;

protected:
    PlOperator() = default;

    /// The output as builders of meshes see it, which is never a guides plug, and as builders of curves do.
    HairCacheState meshHairState_;
    HairCacheState splineHairState_;
    /// Set after every compute, failed ones too, and cleared by `InvalidateOperator`.
    bool isComputed_ = false;

private:
    bool CheckPlug(PlugId plug, const char* function) const;
    bool StoreHair(PlugId plug, HairData* data, bool asOutput);
    void SetOutput(PlugId plug, int dataType);
    const HairData* GetOutput(GeData& holder) const;

    std::vector<PlugId> plugs_;
    bool outputHoldsGuides_ = false;
    /// Worked out on demand: it takes a pass over every vertex.
    std::optional<Geometry::Box3f> boundingBox_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
