#pragma once

#include "Platform/Arnold/Integration/AbstractTranslator.h"

namespace Quorvel::Plugins::Plumara {

/// Aborts the render with a fatal error that names `node`, which may be null, and the cause of the exception that is
/// being handled. The render says it, once.
void ReportTranslatorException(const BaseList2D* node);

/// A translator as the integration gets to see it: no exception leaves any of its callbacks. One that fails aborts the
/// render with its cause, so that no scene is written without the object or with part of it.
template <class Translator>
class GuardedTranslator final : public Translator {
public:
    using Translator::Translator;

    void CreateArnoldNode() override {
        Guard([&] { Translator::CreateArnoldNode(); });
    }
    void ResetState() override {
        Guard([&] { Translator::ResetState(); });
    }
    void CheckModified() override {
        Guard([&] { Translator::CheckModified(); });
    }
    /// None, when it cannot be told.
    const char* GetAiNodeEntryName() override {
        const char* name = "";
        Guard([&] { name = Translator::GetAiNodeEntryName(); });
        return name;
    }
    void InitSteps(int steps) override {
        Guard([&] { Translator::InitSteps(steps); });
    }
    void Export(int step) override {
        Guard([&] { Translator::Export(step); });
    }
    void CreateTranslators() override {
        Guard([&] { Translator::CreateTranslators(); });
    }

private:
    template <class Body>
    void Guard(Body&& body) {
        try {
            body();
        } catch (...) {
            ReportTranslatorException(this->GetC4DNode());
        }
    }
};

}  // namespace Quorvel::Plugins::Plumara
