#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Quorvel::Testing {

/// Sets an environment variable, or with a null value removes it, for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) previous_ = previous;
        Set(value);
    }

    ~ScopedVariable() { Set(previous_ ? previous_->c_str() : nullptr); }

private:
    void Set(const char* value) const {
        value != nullptr ? setenv(name_, value, 1) : unsetenv(name_);
        tzset();
    }

    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace Quorvel::Testing
