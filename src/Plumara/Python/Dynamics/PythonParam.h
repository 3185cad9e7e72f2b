#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Geometry/Native/Interpolation.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace pybind11 {
class tuple;
}

namespace Quorvel::Plumara {

class RuvoDataGeneratorContainer;

/// The kinds of parameter that a dynamics script can declare. The numbers are those of the host attributes.
enum class PythonParamType : int {
    Int = 0,
    Float = 1,
    Bool = 2,
    String = 3,
    DataGenerator = 4,
    Enum = 5,
    ChannelSelector = 6,
    RampCurve = 7,
    Time = 8,
    Group = 9,
    Separator = 10,
    Invalid = 11,
};

/// One parameter of a dynamics script, with its value. Copies share the data generator and the ramp.
struct PythonParam {
    PythonParamType type = PythonParamType::Invalid;
    /// Unique within a script; its key in the script's parameters.
    std::string name;
    /// Of `Float` and `Time`, in seconds for `Time`.
    float f = 0;
    /// Of `Int`, the position of the chosen name of `Enum`, and the channel of `ChannelSelector`.
    int i = 0;
    /// Of `Bool` and `Group`.
    bool b = false;
    /// Of `String`, in UTF-8.
    std::string s;
    /// Of `DataGenerator`: the meshes that the owner links to it.
    std::shared_ptr<RuvoDataGeneratorContainer> dataGenerator;
    /// Of `Enum`.
    std::vector<std::string> enumNames;
    /// Of `RampCurve`: the curve the owner makes from its host ramp, and the knots that the script declares.
    std::shared_ptr<const IFunction<float, float>> rampFunction;
    std::vector<Geometry::ControlPoint> rampPoints;
    /// Of `Int` and `Float`: 0 without limits, 1 with a minimum, 2 with both.
    int limitCount = 0;
    float minimum = 0;
    float maximum = 0;
};

/// The parameter of a tuple (name, type word, value, more...). A tuple that declares none is `Invalid`; a value that
/// does not convert throws the binding library's cast error.
PythonParam CreatePythonParam(const pybind11::tuple& entry);

/// The word that names a type in a parameter tuple.
const char* GetTypeWord(PythonParamType type);

}  // namespace Quorvel::Plumara
