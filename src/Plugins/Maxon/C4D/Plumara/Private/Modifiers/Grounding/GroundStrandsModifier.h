#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Complaint.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Grounds the strands that reach it on a linked mesh, so that they follow the mesh when it deforms.
class GroundStrandsModifier : public GroundStrandsBase {
public:
    GroundStrandsModifier() : GroundStrandsBase(Table(), false) {}

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    static const ModifierTable& Table();

    /// The strands in the cache when they are new, and otherwise those that it took from there last.
    HairData* TakeInput(BaseObject* cacheObject, GeData& holder);

    /// Says once, not at every evaluation, that no strands reach it.
    Complaint missingInput_;
};

bool RegisterGroundStrandsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
