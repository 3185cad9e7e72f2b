#pragma once

#include "Platform/Arnold/Integration/AbstractTranslator.h"
#include "Platform/Host/Objects/BaseObject.h"

/// The translator of an object. It exports the world matrix, with a key for each motion step.
class AbstractGeometryTranslator : public AbstractTranslator {
public:
    AbstractGeometryTranslator(BaseObject* object, RenderContext* context) : AbstractTranslator(object, context) {}

    void ResetState() override;
    void CheckModified() override;
    void InitSteps(int steps) override;
    void Export(int step) override;

    BaseObject* GetObject() const { return static_cast<BaseObject*>(GetC4DNode()); }

private:
    Matrix exportedMatrix_;
};
