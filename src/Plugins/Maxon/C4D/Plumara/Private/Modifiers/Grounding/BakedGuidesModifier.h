#pragma once

#include <string>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshCacher.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Holds guides that a bake captured, and puts them back on the current distribution mesh at each evaluation. It
/// starts the stack.
class BakedGuidesModifier : public TableModifier, public DistributionMeshCacher {
public:
    enum Parameter {
        /// Reads and writes the mesh plug.
        DistributionMesh = 2001,
        TopologyOrientation = 2002,
    };

    BakedGuidesModifier() : TableModifier(Table()) {}

    void InvalidateOperator(int flags) override;

    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    /// That no mesh is linked, where none is.
    std::string AdviseOnNoMesh() const override;

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;
    void Invalidate(int level) override;

private:
    static const ModifierTable& Table();

    /// Takes the guides of the strand cache into the baked plug. False when there are none.
    bool Capture(BaseObject* cacheObject, GuidesData& baked);
};

bool RegisterBakedGuidesModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
