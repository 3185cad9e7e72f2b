#pragma once

#include "NativeTools/Log/IWriter.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Application/Console.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Prints log entries on the host's console, from the thread that logs.
class ScriptWriter : public Log::IWriter {
public:
    void Write(const Log::Entry& entry) override { GePrint(ToUtf8(entry.message)); }
};

}  // namespace Quorvel::Plugins::Maxon::C4D
