#include "ArnoldTranslator/GuardedTranslator.h"

#include <exception>

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Plumara {

void PrintTranslatorException(const BaseList2D* node, const char* callback) {
    const std::string place = (node ? node->GetName().Utf8() + ": " : "") + callback;
    try {
        throw;
    } catch (const std::exception& exception) {
        Maxon::C4D::PlPrintf("ArnoldTranslator: %s failed: %s", place.c_str(), exception.what());
    } catch (...) {
        Maxon::C4D::PlPrintf("ArnoldTranslator: %s failed", place.c_str());
    }
}

}  // namespace Quorvel::Plugins::Plumara
