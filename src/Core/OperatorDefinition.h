#pragma once

#include "Core/ParameterContainerDefinition.h"

namespace Quorvel::Core {

using OperatorTypeId = uint16_t;

/// The types that are not the engine's operators: the objects that a groom can grow on, and no type at all.
namespace StandardOperatorType {
inline constexpr OperatorTypeId PolygonMesh = 10000;
inline constexpr OperatorTypeId Curves = 10001;
inline constexpr OperatorTypeId PolylineMesh = 10002;
inline constexpr OperatorTypeId Sphere = 10003;
inline constexpr OperatorTypeId Invalid = 0xFFFF;
}  // namespace StandardOperatorType

/// One kind of operator: its name, its type id and its parameters.
class OperatorDefinition : public ParameterContainerDefinition {
public:
    /// `type` is an `OperatorTypeId` or an enumerator that stands for one.
    template <class Type>
    OperatorDefinition(const char* name, Type type, std::vector<ParameterDefinition> parameters = {})
        : ParameterContainerDefinition(name, std::move(parameters)), type(static_cast<OperatorTypeId>(type)) {}

    OperatorTypeId type;
};

}  // namespace Quorvel::Core
