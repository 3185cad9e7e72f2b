#include "Plumara/Python/Dynamics/PythonParam.h"

#include <pybind11/pybind11.h>

#include <cstring>

#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

constexpr const char* TypeWords[] = {"int",      "float",           "bool",      "string", "DataGenerator",
                                     "enum",     "ChannelSelector", "RampCurve", "time",   "Group",
                                     "Separator"};

PythonParamType ParseTypeWord(const std::string& word) {
    for (int type = 0; type < static_cast<int>(std::size(TypeWords)); ++type) {
        if (word == TypeWords[type]) return static_cast<PythonParamType>(type);
    }
    return PythonParamType::Invalid;
}

/// The items of a tuple, with conversions that fail on a missing item as on a wrong one, but for texts.
class Items {
public:
    explicit Items(const py::tuple& entry) : entry_(entry) {}

    size_t size() const { return entry_.size(); }
    py::handle At(size_t index) const { return index < entry_.size() ? entry_[index] : py::handle(Py_None); }

    /// Integers, booleans and what converts to an integer; not floats or texts.
    int Int(size_t index) const {
        const py::handle item = At(index);
        if (index >= size() || PyFloat_Check(item.ptr()) || PyUnicode_Check(item.ptr())) Refuse(item, "int");
        return item.cast<int>();
    }
    float Float(size_t index) const {
        if (index >= size()) Refuse(At(index), "float");
        return At(index).cast<float>();
    }
    bool Bool(size_t index) const {
        if (index >= size()) Refuse(At(index), "bool");
        return At(index).cast<bool>();
    }
    /// Any object as its text; a missing item is the empty text.
    std::string Text(size_t index) const {
        return index < size() ? py::str(At(index)).cast<std::string>() : std::string();
    }

private:
    [[noreturn]] static void Refuse(py::handle item, const char* type) {
        throw py::cast_error("Unable to cast Python instance of type " +
                             py::str(py::type::of(item)).cast<std::string>() + " to C++ type '" + type + "'");
    }

    const py::tuple& entry_;
};

/// Limits follow the value when there are two.
void ReadLimits(const Items& items, PythonParam& param) {
    if (items.size() < 5) return;
    param.limitCount = 2;
    param.minimum = items.Float(3);
    param.maximum = items.Float(4);
}

void ReadRamp(const Items& items, PythonParam& param) {
    // Knots of three items each after the type word: position, value and interpolation.
    const size_t itemCount = items.size() - 2;
    if (itemCount < 3) return;
    for (size_t k = 0; k < itemCount / 3; ++k) {
        Geometry::ControlPoint knot;
        knot.position = items.Float(2 + 3 * k);
        knot.value = items.Float(3 + 3 * k);
        knot.id = static_cast<std::int32_t>(k);
        knot.interpolation = static_cast<Geometry::Interpolation>(items.Int(4 + 3 * k));
        param.rampPoints.push_back(knot);
    }
}

}  // namespace

const char* GetTypeWord(PythonParamType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(std::size(TypeWords)) ? TypeWords[index] : "Invalid";
}

PythonParam CreatePythonParam(const py::tuple& entry) {
    PythonParam param;
    if (!entry || entry.is_none() || entry.size() < 2) return param;
    const Items items(entry);
    param.name = items.Text(0);
    param.type = ParseTypeWord(items.Text(1));
    switch (param.type) {
        case PythonParamType::Int:
            param.i = items.Int(2);
            ReadLimits(items, param);
            break;
        case PythonParamType::Float:
            param.f = items.Float(2);
            ReadLimits(items, param);
            break;
        case PythonParamType::Bool:
        case PythonParamType::Group: param.b = items.Bool(2); break;
        case PythonParamType::String: param.s = items.Text(2); break;
        case PythonParamType::Enum:
            param.i = items.Int(2);
            for (size_t k = 3; k < items.size(); ++k) param.enumNames.push_back(items.Text(k));
            if (param.enumNames.empty()) return PythonParam();
            if (param.i < 0 || param.i >= static_cast<int>(param.enumNames.size())) param.i = 0;
            break;
        case PythonParamType::DataGenerator:
            param.dataGenerator = std::make_shared<RuvoDataGeneratorContainer>();
            break;
        case PythonParamType::ChannelSelector: param.i = 0; break;
        case PythonParamType::RampCurve: ReadRamp(items, param); break;
        case PythonParamType::Time: param.f = items.Float(2); break;
        case PythonParamType::Separator:
        case PythonParamType::Invalid: break;
    }
    return param;
}

}  // namespace Quorvel::Plumara
