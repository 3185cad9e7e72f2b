/*
 * Keeps a translator for each rendered object of a document and exports the ones that changed.
 * Update drops the translators whose objects are gone, exports the modified ones among the rest,
 * and then makes translators for the new objects. An export ends with ResetState, which sets the
 * state that CheckModified compares with at the next update.
 */
#include "Platform/Arnold/Integration/RenderSession.h"

#include <unordered_set>

#include "Platform/Arnold/Integration/ObjectGeneratorTranslator.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Module.h"

namespace Arnold {
namespace {

bool IsRendered(const BaseObject& object) {
    return object.IsVisible(true) && object.GetDeformMode();
}

/// Makes a translator's nodes afresh where they no longer suit its object, and gives what it has to export.
int PrepareUpdate(AbstractTranslator& translator) {
    translator.CheckModified();
    // No node reads as an empty entry. That matches a translator that has no node of its own,
    // which is therefore not remade at each update.
    const std::string entry = translator.GetAiNode() ? translator.GetAiNode()->entry : "";
    if (entry != translator.GetAiNodeEntryName()) {
        // New nodes are empty, so everything is exported again, and the cache flag makes the block
        // below create the children anew.
        translator.AddModificationFlag(MODIFIED_ALL | MODIFIED_CACHE);
        translator.DestroyTranslators();
        translator.DestroyArnoldNode();
        translator.CreateArnoldNode();
    }
    if (translator.GetModificationFlag() & MODIFIED_CACHE) {
        translator.DestroyTranslators();
        translator.CreateTranslators();
    }
    return translator.GetModificationFlag();
}

}  // namespace

RenderSession::RenderSession() {
    // The version keeps its default, the one that these sources were built with.
    ModuleLoadData data{&modules_};
    GePluginMessage(C4DTOA_MSG_LOAD_MODULES, &data);
}

RenderSession::~RenderSession() {
    // Translators may come from the creators of a plug-in, so they must be destroyed while its
    // module is still loaded.
    translators_.clear();
    GePluginMessage(C4DTOA_MSG_UNLOAD_MODULES, nullptr);
}

int RenderSession::Update(BaseDocument& doc) {
    std::vector<BaseObject*> objects = doc.GetAllObjects();
    std::erase_if(objects, [](const BaseObject* object) { return !IsRendered(*object); });

    std::unordered_set<const BaseList2D*> untranslated(objects.begin(), objects.end());
    // Erasing an object from the set tells whether it is still rendered. With translators for a
    // and b, and the objects b and c, a's translator goes, b's stays, and c is left in the set as
    // new.
    std::erase_if(translators_, [&](const auto& translator) { return !untranslated.erase(translator->GetC4DNode()); });

    int exportCount = 0;
    for (const auto& translator : translators_) {
        if (const int flag = PrepareUpdate(*translator); flag != 0) {
            Export(*translator, flag);
            ++exportCount;
        }
    }
    // Goes through the list and not the set, whose order is arbitrary, so that new nodes follow
    // the order of the document.
    for (BaseObject* object : objects) {
        if (untranslated.contains(object)) {
            Export(*translators_.emplace_back(CreateTranslator(object)), MODIFIED_ALL);
            ++exportCount;
        }
    }
    return exportCount;
}

AbstractTranslator* RenderSession::FindTranslator(const BaseList2D* node) const {
    for (const auto& translator : translators_)
        if (translator->GetC4DNode() == node) return translator.get();
    return nullptr;
}

std::unique_ptr<AbstractTranslator> RenderSession::CreateTranslator(BaseObject* object) {
    std::unique_ptr<AbstractTranslator> translator = modules_.CreateTranslator(object, &context_);
    // Whatever no module takes is exported by the meshes and curves it evaluates to.
    if (!translator) translator = std::make_unique<ObjectGeneratorTranslator>(object, &context_);
    translator->CreateArnoldNode();
    translator->CreateTranslators();
    return translator;
}

void RenderSession::Export(AbstractTranslator& translator, int flag) const {
    // Comes first, because InitSteps already reads the flag.
    translator.SetExportFlag(flag);
    translator.InitSteps(context_.motionStepCount);
    for (int step = 0; step < context_.motionStepCount; ++step) translator.Export(step);
    translator.ResetState();
}

}  // namespace Arnold
