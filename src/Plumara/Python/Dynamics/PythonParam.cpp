#include "Plumara/Python/Dynamics/PythonParam.h"

#include <pybind11/pybind11.h>

#include <cstring>

#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

/// Where a parameter's tuple holds its items: its name, its type word and its value, then the limits or the names of
/// an enum's entries. A ramp's knots follow the type word, three items each.
constexpr size_t NameSlot = 0, TypeSlot = 1, ValueSlot = 2, MinimumSlot = 3, MaximumSlot = 4;
constexpr size_t FirstEnumNameSlot = 3, FirstKnotSlot = 2;
constexpr size_t KnotItemCount = 3;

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
    if (items.size() <= MaximumSlot) return;
    param.limitCount = 2;
    param.minimum = items.Float(MinimumSlot);
    param.maximum = items.Float(MaximumSlot);
}

void ReadRamp(const Items& items, PythonParam& param) {
    // Each knot is its position, its value and its interpolation.
    const size_t itemCount = items.size() - FirstKnotSlot;
    if (itemCount < KnotItemCount) return;
    for (size_t k = 0; k < itemCount / KnotItemCount; ++k) {
        const size_t first = FirstKnotSlot + KnotItemCount * k;
        Geometry::ControlPoint knot;
        knot.position = items.Float(first);
        knot.value = items.Float(first + 1);
        knot.id = static_cast<std::int32_t>(k);
        knot.interpolation = static_cast<Geometry::Interpolation>(items.Int(first + 2));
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
    if (!entry || entry.is_none() || entry.size() <= TypeSlot) return param;
    const Items items(entry);
    param.name = items.Text(NameSlot);
    param.type = ParseTypeWord(items.Text(TypeSlot));
    switch (param.type) {
        case PythonParamType::Int:
            param.i = items.Int(ValueSlot);
            ReadLimits(items, param);
            break;
        case PythonParamType::Float:
            param.f = items.Float(ValueSlot);
            ReadLimits(items, param);
            break;
        case PythonParamType::Bool:
        case PythonParamType::Group: param.b = items.Bool(ValueSlot); break;
        case PythonParamType::String: param.s = items.Text(ValueSlot); break;
        case PythonParamType::Enum:
            param.i = items.Int(ValueSlot);
            for (size_t k = FirstEnumNameSlot; k < items.size(); ++k) param.enumNames.push_back(items.Text(k));
            if (param.enumNames.empty()) return PythonParam();
            if (param.i < 0 || param.i >= static_cast<int>(param.enumNames.size())) param.i = 0;
            break;
        case PythonParamType::DataGenerator:
            param.dataGenerator = std::make_shared<RuvoDataGeneratorContainer>();
            break;
        case PythonParamType::ChannelSelector: param.i = 0; break;
        case PythonParamType::RampCurve: ReadRamp(items, param); break;
        case PythonParamType::Time: param.f = items.Float(ValueSlot); break;
        case PythonParamType::Separator:
        case PythonParamType::Invalid: break;
    }
    return param;
}

}  // namespace Quorvel::Plumara
