#pragma once

#include "Platform/Arnold/Integration/AbstractTranslator.h"
#include "Platform/Host/Values/String.h"

/// Gives a new translator, which the integration then owns, or null for a node that it leaves to others.
using TranslatorCreator = AbstractTranslator* (*)(BaseList2D* node, RenderContext* context);

/// The translators that one plug-in adds to the integration.
class Module {
public:
    explicit Module(String name) : name_(std::move(name)) {}

    const String& GetName() const { return name_; }

    void RegisterTranslatorCreator(TranslatorCreator creator) { creators_.push_back(creator); }
    const std::vector<TranslatorCreator>& GetTranslatorCreators() const { return creators_; }

private:
    String name_;
    std::vector<TranslatorCreator> creators_;
};
