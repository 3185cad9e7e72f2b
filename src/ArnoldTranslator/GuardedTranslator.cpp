#include "ArnoldTranslator/GuardedTranslator.h"

#include <exception>
#include <new>
#include <string>

#include "Platform/Arnold/Renderer/Messages.h"
#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Plumara {

void PrintTranslatorException(const BaseList2D* node, const char* callback) {
    const std::string name = node ? node->GetName().Utf8() : "";
    const std::string place = (name.empty() ? "" : name + ": ") + callback;
    std::string cause;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
    } catch (const std::exception& exception) {
        cause = exception.what();
    } catch (...) {
        cause = "an unknown error";
    }
    Maxon::C4D::PlPrintf("ArnoldTranslator: %s failed: %s", place.c_str(), cause.c_str());
    // What the node was given so far is not the object: the render is aborted rather than written without it.
    AiMsgFatal("%s cannot be exported: %s", name.empty() ? "An object" : name.c_str(), cause.c_str());
}

}  // namespace Quorvel::Plugins::Plumara
