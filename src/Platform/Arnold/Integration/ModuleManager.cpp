/*
 * Offers a node to the creators of the modules in the order of registration, so an earlier module
 * takes precedence.
 */
#include "Platform/Arnold/Integration/ModuleManager.h"

std::unique_ptr<AbstractTranslator> ModuleManager::CreateTranslator(BaseList2D* node, RenderContext* context) const {
    for (const auto& module : modules_)
        for (const TranslatorCreator create : module->GetTranslatorCreators())
            if (std::unique_ptr<AbstractTranslator> translator{create(node, context)}) return translator;
    return nullptr;
}
