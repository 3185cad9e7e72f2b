#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Plumara/Python/Dynamics/PythonParam.h"

namespace Quorvel::Plumara {

/// Writes parameters as the lines of a parameter file: one tuple a parameter, in the form a script declares them,
/// inside the assignment of `SavedParameterSetTupleName`.
class ParamsToString {
public:
    static constexpr const char* SavedParameterSetTupleName = "RuvoSavedParameters";

    explicit ParamsToString(std::ostringstream& stream) : stream_(stream) {}

    /// Appends the line of one parameter.
    void AddParam(const PythonParam& param);
    /// The header, the parameters' lines and the end.
    std::vector<std::string> GetParamsTupleLines() const;

private:
    std::ostringstream& stream_;
};

/// A Python string literal in single quotes.
std::string QuotePythonString(const std::string& text);

}  // namespace Quorvel::Plumara
