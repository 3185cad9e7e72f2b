/*
 * Passes one entry to several loggers in turn, undoing the message changes of each before the
 * next.
 */
#include "NativeTools/Log/LoggerAggregator.h"

#include "NativeTools/Log/Entry.h"

namespace Quorvel::Log {

LoggerAggregator::LoggerAggregator(ILogger* first, ILogger* second, ILogger* third, ILogger* fourth, ILogger* fifth)
    : ILogger(Level::Verbose), loggers_{first, second, third, fourth, fifth} {
    // `AddEntry` dereferences each pointer without a test, so nulls must go.
    std::erase(loggers_, nullptr);
}

LoggerAggregator& LoggerAggregator::AddLogger(ILogger& logger) {
    loggers_.push_back(&logger);
    return *this;
}

void LoggerAggregator::AddEntry(Entry& entry) {
    if (!Passes(entry.level)) return;
    const std::wstring message = entry.message;
    for (ILogger* logger : loggers_) {
        logger->AddEntry(entry);
        // Only the message is restored; changes to other fields would reach the next logger.
        entry.message = message;
    }
}

}  // namespace Quorvel::Log
