#pragma once

#include "Platform/Arnold/Integration/AbstractGeometryTranslator.h"

/// Translates the meshes and curves that an object evaluates to, each into a node. It has no node of its own.
class ObjectGeneratorTranslator : public AbstractGeometryTranslator {
public:
    ObjectGeneratorTranslator(BaseObject* object, RenderContext* context);

    void CreateArnoldNode() override {}
    void ResetState() override;
    void CheckModified() override;
    const char* GetAiNodeEntryName() override { return ""; }
    void InitSteps(int steps) override;
    void Export(int step) override;
    void CreateTranslators() override;

private:
    std::vector<BaseLink> GetResults() const;

    std::vector<BaseLink> exportedResults_;
};
