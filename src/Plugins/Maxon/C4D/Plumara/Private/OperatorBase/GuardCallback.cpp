#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

#include <exception>
#include <new>

#include "NativeTools/Log.h"
#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown error";
    }
}

void LogCallbackException(const GeListNode* node, const char* callback) {
    try {
        LogCallbackException(node ? node->GetName() : String(), callback);
    } catch (...) {
        // The node's name did not fit in the memory left either.
    }
}

void LogCallbackException(const String& owner, const char* callback) {
    // Saying so needs memory, which may be what has run out; the callback answers failure all the same.
    try {
        const std::string place = owner.Utf8().empty() ? callback : owner.Utf8() + ": " + callback;
        try {
            throw;
        } catch (const std::exception&) {
            QV_LOG_ERROR("{} failed: {}", place, DescribeCurrentException());
        } catch (...) {
            QV_LOG_ERROR("{} failed", place);
        }
    } catch (...) {
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
