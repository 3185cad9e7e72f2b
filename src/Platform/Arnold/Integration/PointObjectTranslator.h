#pragma once

#include "Platform/Arnold/Integration/AbstractGeometryTranslator.h"
#include "Platform/Host/Objects/PointObject.h"

namespace Arnold {

/// Turns a polygon object into a "polymesh" node, and a line object into linear "curves".
class PointObjectTranslator : public AbstractGeometryTranslator {
public:
    /// Whether the object is one of the two, and not empty.
    static bool CanTranslate(const PointObject& object);

    PointObjectTranslator(PointObject* object, RenderContext* context);

    const char* GetAiNodeEntryName() override { return isMesh_ ? "polymesh" : "curves"; }
    void InitSteps(int steps) override;

private:
    bool isMesh_;
};

}  // namespace Arnold
