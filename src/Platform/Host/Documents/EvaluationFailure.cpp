/*
 * Asks the objects one by one, parents before children, and stops at the first with a reason, so
 * further failures go unnamed.
 */
#include "Platform/Host/Documents/EvaluationFailure.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"

namespace Host {

String FindEvaluationFailure(const BaseDocument& doc) {
    for (BaseObject* object : doc.GetAllObjects()) {
        String reason;
        if (object->Message(MSG_GETEVALUATIONFAILURE, &reason) && !reason.IsEmpty())
            return object->GetName() + ": " + reason;
    }
    return {};
}

}  // namespace Host
