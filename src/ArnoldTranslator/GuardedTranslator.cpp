#include "ArnoldTranslator/GuardedTranslator.h"

#include <exception>
#include <new>
#include <string>

#include "Platform/Arnold/Renderer/Messages.h"
#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Plumara {

void ReportTranslatorException(const BaseList2D* node) {
    const std::string name = node ? node->GetName().Utf8() : "";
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
    // What the node was given so far is not the object: the render is aborted rather than written without it. The
    // fatal error is what the render says of it, once; a line on the console as well would say it again.
    AiMsgFatal("%s cannot be exported: %s", name.empty() ? "An object" : name.c_str(), cause.c_str());
}

}  // namespace Quorvel::Plugins::Plumara
