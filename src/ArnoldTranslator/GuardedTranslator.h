#pragma once

#include "Platform/Arnold/Integration/AbstractTranslator.h"

namespace Quorvel::Plugins::Plumara {

/// Prints the exception that is being handled as a failure of a translator's callback for `node`, which may be null,
/// and aborts the render with a fatal error that names the object and the cause.
void PrintTranslatorException(const BaseList2D* node, const char* callback);

/// A translator as the integration gets to see it: no exception leaves any of its callbacks. One that fails prints a
/// line on the console and aborts the render, so that no scene is written without the object or with part of it.
template <class Translator>
class GuardedTranslator final : public Translator {
public:
    using Translator::Translator;

    void CreateArnoldNode() override {
        Guard(__func__, [&] { Translator::CreateArnoldNode(); });
    }
    void ResetState() override {
        Guard(__func__, [&] { Translator::ResetState(); });
    }
    void CheckModified() override {
        Guard(__func__, [&] { Translator::CheckModified(); });
    }
    /// None, when it cannot be told.
    const char* GetAiNodeEntryName() override {
        const char* name = "";
        Guard(__func__, [&] { name = Translator::GetAiNodeEntryName(); });
        return name;
    }
    void InitSteps(int steps) override {
        Guard(__func__, [&] { Translator::InitSteps(steps); });
    }
    void Export(int step) override {
        Guard(__func__, [&] { Translator::Export(step); });
    }
    void CreateTranslators() override {
        Guard(__func__, [&] { Translator::CreateTranslators(); });
    }

private:
    template <class Body>
    void Guard(const char* callback, Body&& body) {
        try {
            body();
        } catch (...) {
            PrintTranslatorException(this->GetC4DNode(), callback);
        }
    }
};

}  // namespace Quorvel::Plugins::Plumara
