/*
 * Turns parameters into Python source that the parameter file reader can take back as plain
 * literals. `AddParam` appends a tuple to a stream that the caller owns, and `GetParamsTupleLines`
 * reads that whole stream back and puts the assignment around it, so it is called after the last
 * parameter is added. The order of the items must stay the one that `CreatePythonParam` expects,
 * since the two share no description of it.
 */
#include "Plumara/Python/Dynamics/ParamsToString.h"

#include <locale>

#include "NativeTools/Log.h"

namespace Quorvel::Plumara {

namespace {

/// Six significant digits, in the classic locale.
std::string FloatText(float value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // 0.1f comes out as 0.1, but 1234567 as 1.23457e+06, so large values are rounded. Infinities
    // and NaN come out as bare words, which the file reader turns back into floats.
    stream << value;
    return stream.str();
}

/// The items of a parameter after its name, each preceded by ", ".
void WriteItems(std::ostream& out, const PythonParam& param) {
    const auto word = [&](PythonParamType type) { out << ", '" << GetTypeWord(type) << '\''; };
    const auto limits = [&] {
        // Limits go out as a pair or not at all, because `ReadLimits` takes them only from a tuple
        // of five items or more.
        if (param.limitCount == 2) out << ", " << FloatText(param.minimum) << ", " << FloatText(param.maximum);
    };
    switch (param.type) {
        case PythonParamType::Int:
            word(param.type);
            out << ", " << param.i;
            limits();
            return;
        case PythonParamType::Float:
            word(param.type);
            out << ", " << FloatText(param.f);
            limits();
            return;
        case PythonParamType::Bool:
            word(param.type);
            out << ", " << (param.b ? "True" : "False");
            return;
        case PythonParamType::String:
            word(param.type);
            out << ", " << QuotePythonString(param.s);
            return;
        case PythonParamType::Enum:
            word(param.type);
            out << ", " << param.i;
            for (const std::string& name : param.enumNames) out << ", " << QuotePythonString(name);
            return;
        case PythonParamType::RampCurve:
            word(param.type);
            // Two knots make a tuple of 2 + 2 * 3 = 8 items, from which `ReadRamp` gets (8 - 2) /
            // 3 = 2 knots. The interpolation is written as an integer because the reader refuses a
            // float there.
            for (const Geometry::ControlPoint& knot : param.rampPoints) {
                out << ", " << FloatText(knot.position) << ", " << FloatText(knot.value) << ", "
                    << static_cast<int>(knot.interpolation);
            }
            return;
        case PythonParamType::Time:
            word(param.type);
            out << ", " << FloatText(param.f);
            return;
        case PythonParamType::Group:
            word(param.type);
            out << ", " << (param.b ? 1 : 0);
            return;
        case PythonParamType::DataGenerator:
        case PythonParamType::ChannelSelector:
        // `CreatePythonParam` reads no value for these three, so the type word ends the tuple.
        case PythonParamType::Separator: word(param.type); return;
        case PythonParamType::Invalid: break;
    }
    QV_LOG_DEBUG("Parameter {} of unknown type encountered", param.name);
    out << ", 'Invalid'";
}

}  // namespace

// Line breaks must be escaped, both because a single-quoted literal cannot span lines and because
// `GetParamsTupleLines` splits the text at them. For example, it's becomes 'it\'s'. Other bytes
// pass unchanged, so UTF-8 text stays UTF-8.
std::string QuotePythonString(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        switch (c) {
            case '\\': quoted += "\\\\"; break;
            case '\'': quoted += "\\'"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            default: quoted += c;
        }
    }
    return quoted + '\'';
}

void ParamsToString::AddParam(const PythonParam& param) {
    stream_ << '(' << QuotePythonString(param.name);
    WriteItems(stream_, param);
    // The comma after each tuple keeps a file with one parameter a tuple of tuples; without it the
    // outer parentheses would mean nothing and the loader would walk over the items of that
    // parameter.
    stream_ << "),\n";
}

std::vector<std::string> ParamsToString::GetParamsTupleLines() const {
    std::vector<std::string> lines{std::string(SavedParameterSetTupleName) + " = ("};
    std::istringstream body(stream_.str());
    for (std::string line; std::getline(body, line);) lines.push_back(line);
    // An empty line before the closing parenthesis. With no parameters the result still parses, as
    // an empty tuple.
    lines.emplace_back();
    lines.emplace_back(")");
    return lines;
}

}  // namespace Quorvel::Plumara
