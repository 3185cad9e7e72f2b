#include "Platform/Arnold/Integration/AbstractTranslator.h"

#include <utility>

#include "Platform/Host/Nodes/BaseList2D.h"

AbstractTranslator::~AbstractTranslator() {
    DestroyArnoldNode();
}

void AbstractTranslator::CreateArnoldNode() {
    DestroyArnoldNode();
    if (const BaseList2D* node = GetC4DNode())
        aiNode_ = AiNode(&context_->universe, GetAiNodeEntryName(), node->GetName().Utf8());
}

void AbstractTranslator::DestroyArnoldNode() {
    if (aiNode_) AiNodeDestroy(&context_->universe, std::exchange(aiNode_, nullptr));
}

void AbstractTranslator::ResetState() {
    modificationFlag_ = exportFlag_ = 0;
    if (const BaseList2D* node = GetC4DNode()) exportedDirty_ = node->GetDirty(DIRTYFLAGS::DATA);
}

void AbstractTranslator::CheckModified() {
    const BaseList2D* node = GetC4DNode();
    if (node && node->GetDirty(DIRTYFLAGS::DATA) != exportedDirty_) AddModificationFlag(MODIFIED_GEOMETRY);
}

void AbstractTranslator::AddTranslator(std::unique_ptr<AbstractTranslator> translator) {
    translator->CreateArnoldNode();
    translator->CreateTranslators();
    translators_.push_back(std::move(translator));
}
