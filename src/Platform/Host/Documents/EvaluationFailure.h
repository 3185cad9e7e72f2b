#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/String.h"

namespace Host {

/// Why the last evaluation of an object of `doc` failed, as "Name: reason"; empty when none did.
///
/// An object whose results could not be made answers `MSG_GETEVALUATIONFAILURE` with true and the reason in the
/// `String` that the message points to. It stays failed until an evaluation makes its results, so that what is saved,
/// drawn or rendered of it is never what was left over.
String FindEvaluationFailure(const BaseDocument& doc);

}  // namespace Host
