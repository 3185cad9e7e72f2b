#pragma once

#include "Platform/Arnold/Integration/RenderContext.h"
#include "Platform/Host/Values/BaseLink.h"

// The bits of a translator's modification flags and of its export flag.
inline constexpr int MODIFIED_TRANSFORM = 1;
inline constexpr int MODIFIED_GEOMETRY = 2;
inline constexpr int MODIFIED_CACHE = 4;  ///< The translators of the generated objects must be made afresh.
inline constexpr int MODIFIED_ALL = 8;    ///< The node is new.

/// Turns one host node into one node of the renderer, and keeps that up to date.
///
/// The integration calls `CreateArnoldNode` and `CreateTranslators`; then, for each render or update, `InitSteps`,
/// `Export` for each motion step, and `ResetState`. Before an update, `CheckModified` decides whether there is one.
class AbstractTranslator {
public:
    AbstractTranslator(BaseList2D* node, RenderContext* context) : node_(node), context_(context) {}
    /// Destroys the renderer's node too.
    virtual ~AbstractTranslator();
    AbstractTranslator(const AbstractTranslator&) = delete;
    AbstractTranslator& operator=(const AbstractTranslator&) = delete;

    /// Makes a node of the entry that `GetAiNodeEntryName` gives, named after the host's.
    virtual void CreateArnoldNode();
    /// Takes the host node as it is now for what has been exported, and clears the flags.
    virtual void ResetState();
    /// Adds what has changed since then to the modification flags.
    virtual void CheckModified();
    /// Empty for a translator without a node of its own.
    virtual const char* GetAiNodeEntryName() = 0;
    virtual void InitSteps(int steps) = 0;
    virtual void Export(int step) = 0;
    /// Makes the translators of whatever the host node has generated.
    virtual void CreateTranslators() {}

    /// Null once the host has freed it.
    BaseList2D* GetC4DNode() const { return node_.ForceGetLink(); }
    AtNode* GetAiNode() const { return aiNode_; }
    RenderContext* GetRenderContext() const { return context_; }

    const std::string& GetType() const { return type_; }
    void SetType(std::string type) { type_ = std::move(type); }

    int GetModificationFlag() const { return modificationFlag_; }
    void AddModificationFlag(int flag) { modificationFlag_ |= flag; }
    /// What the present pass has to export.
    int GetExportFlag() const { return exportFlag_; }
    void SetExportFlag(int flag) { exportFlag_ = flag; }

    void DestroyArnoldNode();
    /// Drops what `CreateTranslators` made.
    void DestroyTranslators() { translators_.clear(); }

protected:
    const std::vector<std::unique_ptr<AbstractTranslator>>& GetTranslators() const { return translators_; }
    /// Takes over a translator and has it make its node.
    void AddTranslator(std::unique_ptr<AbstractTranslator> translator);

private:
    BaseLink node_;
    RenderContext* context_;
    AtNode* aiNode_ = nullptr;
    std::vector<std::unique_ptr<AbstractTranslator>> translators_;
    std::string type_;
    int modificationFlag_ = 0;
    int exportFlag_ = MODIFIED_ALL;
    unsigned exportedDirty_ = 0;
};
