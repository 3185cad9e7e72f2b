#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The base of the modifiers that end a stack by turning its strands into host geometry. Once per new input it hands
/// the strands in the cache tag to `Compute`, which builds the class's object, and closes the tag, so that nothing
/// after it computes again; on every evaluation it copies that object into the one that the host has it modify.
class ObjectFromStrandsModifierBase : public TableModifier {
public:
    bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& opMg, const Matrix& modMg,
                      double lod, int flags, BaseThread* thread) override;

protected:
    using TableModifier::TableModifier;

    /// Whether `op` can take the class's output.
    virtual bool IsObjectCacheCompatible(const BaseObject* op) const = 0;
    /// Writes the present output into `op`.
    virtual bool CopyObjectToCache(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread) = 0;

    /// The strands in the cache when they are new, and otherwise those of the input plug; null for none.
    HairData* TakeInput(BaseObject* cacheObject, GeData& holder);

private:
    /// Takes the strands of the cache over, computes, and closes the cache whatever the outcome.
    bool ComputeFromCache(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                          BaseObject* cacheObject);
    /// Tells the hair object and the host that the output has changed.
    void AnnounceOutput(BaseObject* mod, BaseDocument* doc) const;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
