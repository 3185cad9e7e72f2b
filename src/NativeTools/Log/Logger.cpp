/*
 * Rewrites the caller's entry in place, so the writers all get the text left by the last modifier.
 */
#include "NativeTools/Log/Logger.h"

namespace Quorvel::Log {

Logger& Logger::AddWriter(IWriter& writer) {
    // The empty deleter keeps the shared pointer from deleting a borrowed writer.
    writers_.emplace_back(&writer, [](IWriter*) {});
    return *this;
}

void Logger::AddEntry(Entry& entry) {
    if (!Passes(entry.level)) return;
    for (const auto& modifier : modifiers_) modifier->Modify(entry);
    for (const auto& writer : writers_) writer->Write(entry);
}

}  // namespace Quorvel::Log
