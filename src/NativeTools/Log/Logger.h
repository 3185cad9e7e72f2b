#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "NativeTools/Log/ILogger.h"
#include "NativeTools/Log/IModifier.h"
#include "NativeTools/Log/IWriter.h"

namespace Quorvel::Log {

/// Sends the entries that pass its level through its modifiers and on to its writers.
class Logger : public ILogger {
public:
    using ILogger::ILogger;

    /// Makes a modifier that runs before those added earlier.
    template <class Modifier, class... Args>
    Logger& AddModifier(Args&&... args) {
        modifiers_.insert(modifiers_.begin(), std::make_shared<Modifier>(std::forward<Args>(args)...));
        return *this;
    }

    /// Makes a writer that the logger owns.
    template <class Writer, class... Args>
    Logger& AddWriter(Args&&... args) {
        writers_.push_back(std::make_shared<Writer>(std::forward<Args>(args)...));
        return *this;
    }

    /// Adds a writer that must outlive the logger.
    Logger& AddWriter(IWriter& writer);

    void AddEntry(Entry& entry) override;

private:
    std::vector<std::shared_ptr<IModifier>> modifiers_;
    std::vector<std::shared_ptr<IWriter>> writers_;
};

}  // namespace Quorvel::Log
