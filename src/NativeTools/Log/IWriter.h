#pragma once

#include "NativeTools/Log/Entry.h"

namespace Quorvel::Log {

/// Puts entries somewhere. It is called from any thread.
class IWriter {
public:
    virtual void Write(const Entry& entry) = 0;
    virtual ~IWriter() = default;
};

}  // namespace Quorvel::Log
