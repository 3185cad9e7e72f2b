#pragma once

#include "Platform/Arnold/Integration/ModuleManager.h"

namespace Arnold {

/// A render, or an interactive one with its updates. Plug-ins load their modules at its start and unload at its end.
class RenderSession {
public:
    RenderSession();
    ~RenderSession();

    /// Its settings are made before the first update.
    RenderContext& GetContext() { return context_; }

    /// Brings the nodes in line with an evaluated document, and gives the number of objects that this exported.
    int Update(BaseDocument& doc);

    /// Null for an object that the last update did not render.
    AbstractTranslator* FindTranslator(const BaseList2D* node) const;

private:
    std::unique_ptr<AbstractTranslator> CreateTranslator(BaseObject* object);
    void Export(AbstractTranslator& translator, int flag) const;

    ModuleManager modules_;
    RenderContext context_;
    std::vector<std::unique_ptr<AbstractTranslator>> translators_;
};

}  // namespace Arnold
