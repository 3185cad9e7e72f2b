#pragma once

#include "Platform/Arnold/Integration/Module.h"

/// The modules of all plug-ins.
class ModuleManager {
public:
    void RegisterModule(std::unique_ptr<Module> module) { modules_.push_back(std::move(module)); }
    const std::vector<std::unique_ptr<Module>>& GetModules() const { return modules_; }

    /// The translator of the first creator that takes the node; null when none does.
    std::unique_ptr<AbstractTranslator> CreateTranslator(BaseList2D* node, RenderContext* context) const;

private:
    std::vector<std::unique_ptr<Module>> modules_;
};

/// The version of these headers. A module built against another must not register.
inline constexpr int C4DTOA_API_VERSION = 14;

// Messages to every plug-in's `PluginMessage`, each with the type that its data points to.
inline constexpr int C4DTOA_MSG_LOAD_MODULES = 1033567;    ///< `ModuleLoadData`
inline constexpr int C4DTOA_MSG_UNLOAD_MODULES = 1033568;  ///< None.

struct ModuleLoadData {
    ModuleManager* manager = nullptr;
    std::int32_t apiVersion = C4DTOA_API_VERSION;
};
static_assert(sizeof(ModuleLoadData) == 16);
