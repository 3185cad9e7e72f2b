#pragma once

#include <vector>

#include "NativeTools/Log/ILogger.h"

namespace Quorvel::Log {

/// Hands each entry, as it was logged, to several loggers, which must outlive it. Its own level starts at `Verbose`.
class LoggerAggregator : public ILogger {
public:
    explicit LoggerAggregator(ILogger* first = nullptr, ILogger* second = nullptr, ILogger* third = nullptr,
                              ILogger* fourth = nullptr, ILogger* fifth = nullptr);

    LoggerAggregator& AddLogger(ILogger& logger);

    void AddEntry(Entry& entry) override;

private:
    std::vector<ILogger*> loggers_;
};

}  // namespace Quorvel::Log
