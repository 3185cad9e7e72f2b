#include "Platform/Arnold/Integration/AbstractGeometryTranslator.h"

#include "Platform/Arnold/Integration/Conversions.h"

void AbstractGeometryTranslator::ResetState() {
    AbstractTranslator::ResetState();
    if (GetObject()) exportedMatrix_ = GetObject()->GetMg();
}

void AbstractGeometryTranslator::CheckModified() {
    AbstractTranslator::CheckModified();
    if (GetObject() && GetObject()->GetMg() != exportedMatrix_) AddModificationFlag(MODIFIED_TRANSFORM);
}

void AbstractGeometryTranslator::InitSteps(int steps) {
    if (GetAiNode()) AiNodeMakeArray<AtMatrix>(GetAiNode(), "matrix", 1, static_cast<std::uint8_t>(steps));
}

void AbstractGeometryTranslator::Export(int step) {
    if (!GetObject() || !GetAiNode()) return;
    const AtMatrix matrix = C4DMatrix2Ai(GetObject()->GetMg(), GetRenderContext()->scale);
    AiArraySet(AiNodeGetArray(GetAiNode(), "matrix"), step, matrix);
}
