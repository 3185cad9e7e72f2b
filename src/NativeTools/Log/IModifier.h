#pragma once

#include "NativeTools/Log/Entry.h"

namespace Quorvel::Log {

/// Rewrites the message of an entry before it is written. It is called from any thread.
class IModifier {
public:
    virtual void Modify(Entry& entry) = 0;
    virtual ~IModifier() = default;

protected:
    /// Blank lines only space the log out, so they are left bare.
    static bool IsBlank(const Entry& entry) { return entry.message.empty() || entry.message == L"\n"; }
};

}  // namespace Quorvel::Log
