#pragma once

#include <cstdint>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A parameter through which an operator takes or gives strands, or links its mesh; the value is the parameter's id.
/// A strands plug holds a hair value that carries either hair or guides.
enum class PlugId : std::int32_t {
    None = 0,
    InputGuides = 1001,
    OutputGuides = 1002,
    InputHair = 1003,
    OutputHair = 1004,
    InputStrands = 1005,
    OutputStrands = 1006,
    InputMesh = 1007,
    BakedGuides = 1008,
    BakedHair = 1009,
};

constexpr int ToParameterId(PlugId plug) {
    return static_cast<int>(plug);
}

constexpr bool IsPlugParameter(int id) {
    return id >= ToParameterId(PlugId::InputGuides) && id <= ToParameterId(PlugId::BakedHair);
}

/// Whether what the plug holds is saved with the scene.
constexpr bool IsPlugStorable(PlugId plug) {
    return plug == PlugId::BakedGuides || plug == PlugId::BakedHair;
}

/// The host's type of the plug's value; 0 for what is no plug.
int GetPlugDataType(PlugId plug);

const char* GetPlugLabel(PlugId plug);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
