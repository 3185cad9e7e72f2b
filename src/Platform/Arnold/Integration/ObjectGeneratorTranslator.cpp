/*
 * Keeps a child translator for each visible mesh or curve object that a host object evaluates to,
 * and hands the stages of an export on to them. ResetState records the results that the children
 * stand for. CheckModified compares that record with the present results, and asks for new
 * children through MODIFIED_CACHE when it differs or geometry has changed.
 */
#include "Platform/Arnold/Integration/ObjectGeneratorTranslator.h"

#include "Platform/Arnold/Integration/PointObjectTranslator.h"
#include "Platform/Host/Modeling/Results.h"

ObjectGeneratorTranslator::ObjectGeneratorTranslator(BaseObject* object, RenderContext* context)
    : AbstractGeometryTranslator(object, context) {
    SetType("ObjectGeneratorTranslator");
}

void ObjectGeneratorTranslator::ResetState() {
    AbstractGeometryTranslator::ResetState();
    exportedResults_ = GetResults();
    for (const auto& translator : GetTranslators()) translator->ResetState();
}

void ObjectGeneratorTranslator::CheckModified() {
    AbstractGeometryTranslator::CheckModified();
    // Length and order count too: results a, b that come back as b, a are stale.
    bool isStale = GetResults() != exportedResults_;
    for (const auto& translator : GetTranslators()) {
        translator->CheckModified();
        // The generator's own data count as well, since its tag holds the settings of what it generates.
        if ((GetModificationFlag() | translator->GetModificationFlag()) & MODIFIED_GEOMETRY) isStale = true;
        // A moved result can keep its node, so the transform passes up without making the children
        // stale.
        AddModificationFlag(translator->GetModificationFlag() & MODIFIED_TRANSFORM);
    }
    if (isStale) AddModificationFlag(MODIFIED_CACHE);
}

void ObjectGeneratorTranslator::InitSteps(int steps) {
    for (const auto& translator : GetTranslators()) translator->InitSteps(steps);
}

void ObjectGeneratorTranslator::Export(int step) {
    for (const auto& translator : GetTranslators()) translator->Export(step);
}

void ObjectGeneratorTranslator::CreateTranslators() {
    for (const BaseLink& result : GetResults()) {
        // The cast relies on GetResults, which links nothing but point objects.
        auto* object = static_cast<PointObject*>(result.ForceGetLink());
        AddTranslator(std::make_unique<Arnold::PointObjectTranslator>(object, GetRenderContext()));
    }
}

std::vector<BaseLink> ObjectGeneratorTranslator::GetResults() const {
    std::vector<BaseLink> results;
    // Without its object the generator has no results, and an earlier record that held some
    // becomes stale.
    if (!GetObject()) return results;
    Host::ForEachResult(*GetObject(), [&](PointObject& result) {
        if (result.IsVisible(true) && Arnold::PointObjectTranslator::CanTranslate(result))
            results.emplace_back(&result);
    });
    return results;
}
