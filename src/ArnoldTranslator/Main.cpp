// The module's entry points. The host loads it like any plug-in, and the Arnold integration then asks for its
// translators.

#include "ArnoldTranslator/Console.h"
#include "ArnoldTranslator/GuardedTranslator.h"
#include "ArnoldTranslator/PlumaraHairTranslator.h"
#include "Platform/Arnold/Integration/ModuleManager.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"

#include <utility>

namespace {

using namespace Quorvel::Plugins::Plumara;

constexpr const char* ModuleName = "c4dtoa_apitest";

AbstractTranslator* createTranslator(BaseList2D* node, RenderContext* context) {
    try {
        return node && node->GetType() == HairObjectType
                   ? new GuardedTranslator<PlumaraHairTranslator>(static_cast<BaseObject*>(node), context)
                   : nullptr;
    } catch (...) {
        ReportTranslatorException(node);
        return nullptr;
    }
}

/// Whether the renderer has taken the module once: each render registers it again, and the console says so only the
/// first time, and at the end.
bool hasSaidLoaded = false;

bool RegisterModule(const ModuleLoadData& load) {
    if (load.apiVersion != C4DTOA_API_VERSION) {
        GePrintF("[c4dtoa] %s module is incompatible (API version is %d, current is %d)", ModuleName, load.apiVersion,
                 C4DTOA_API_VERSION);
        return false;
    }
    auto module = std::make_unique<Module>(ModuleName);
    module->RegisterTranslatorCreator(createTranslator);
    load.manager->RegisterModule(std::move(module));
    if (!std::exchange(hasSaidLoaded, true)) GePrintF("Plumara Arnold Translator loaded");
    return true;
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] bool PluginStart() {
    return true;
}

[[gnu::visibility("default")]] void PluginEnd() {
    if (hasSaidLoaded) GePrintF("Plumara Arnold Translator unloaded");
}

[[gnu::visibility("default")]] bool PluginMessage(int id, void* data) {
    // The integration takes true for a refusal; no exception may reach the host.
    try {
        if (id == C4DTOA_MSG_LOAD_MODULES) return !RegisterModule(*static_cast<const ModuleLoadData*>(data));
        return false;
    } catch (...) {
        ReportTranslatorException(nullptr);
        return id == C4DTOA_MSG_LOAD_MODULES;
    }
}
}
