#pragma once

#include "ArnoldTranslator/ArnoldExport.h"
#include "Platform/Arnold/Integration/ObjectGeneratorTranslator.h"

namespace Quorvel::Plugins::Plumara {

class C4DArnoldExport : public Quorvel::Plumara::ArnoldExport {
protected:
    AtVector PlumaraVector2Ai(const Geometry::Vector3f& point, float scale) const override;
};

/// Hands a hair object to Arnold: as one "curves" node or, when its stack turns the strands into a mesh or splines, as
/// any other generator. It asks the object for its hair in every call, and keeps none.
class PlumaraHairTranslator : public ObjectGeneratorTranslator {
public:
    PlumaraHairTranslator(BaseObject* object, RenderContext* context);

    const char* GetAiNodeEntryName() override;
    void CreateArnoldNode() override;
    void CreateTranslators() override;
    void CheckModified() override;
    void InitSteps(int steps) override;
    void Export(int step) override;

    bool IsObjectCacheMode() const;

private:
    bool ExportsGeometry() const { return (GetExportFlag() & (MODIFIED_GEOMETRY | MODIFIED_ALL)) != 0; }

    // Null, with a line on the console, when the object has none.
    std::shared_ptr<Quorvel::Plumara::IHair> GetHair() const;
    std::shared_ptr<Geometry::IPolygonMeshSA> GetDistributionMesh() const;

    C4DArnoldExport exporter_;
};

}  // namespace Quorvel::Plugins::Plumara
