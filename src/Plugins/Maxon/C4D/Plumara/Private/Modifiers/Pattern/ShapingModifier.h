#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Complaint.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A modifier that changes the strands that reach it and hands them on. Such a class is a table and an `Apply`; see
/// `CurlModifier`. Its plugs are the two for strands or the two for hair, or hair in and guides out.
class ShapingModifier : public TableModifier {
protected:
    using TableModifier::TableModifier;

    /// What `Apply` works on.
    struct Evaluation {
        /// At first a copy of the input, whose arrays it shares until they are written.
        Hair& hair;
        const Hair& input;
        /// The input's distribution mesh; null when it has none or an empty one.
        const Geometry::IPolygonMeshSA* mesh;
        /// The value that holds `hair`, and tells whether it is guides.
        HairData& output;
        BaseDocument* doc;
        BaseThread* thread;
    };

    /// Changes the hair. The maps are up to date. With false, or an exception, nothing is handed on.
    virtual bool Apply(const Evaluation& evaluation) = 0;

    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    PlugId GetOutputPlug() const;
    /// The strands in the cache when they are new, and otherwise those that it took from there last.
    HairData* TakeInput(BaseObject* cacheObject, GeData& holder);
    /// Stores the output in its plug and hands it on; with `createCache` also when no operator before has.
    void Publish(BaseObject* mod, BaseObject* cacheObject, PlugId outputPlug, HairData& output, bool createCache);
    /// Prints that the input or the output is missing, and gives false. A missing input is said once.
    bool ReportMissing(const char* side);

    Complaint missingInput_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
