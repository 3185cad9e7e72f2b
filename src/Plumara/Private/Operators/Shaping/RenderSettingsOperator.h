#pragma once

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {

/// The thickness of strands as grooms store it. It is only a definition: nothing applies it to hair.
class RenderSettingsOperator {
public:
    static constexpr const char* OperatorName = "RenderSettings";
    static constexpr const char* RadiusParameterName = "radius";
    static constexpr const char* RadiusCurveParameterName = "radiusCurve";

    static constexpr float GetDefaultRadiusValue() { return 0.5f; }

    static const Core::OperatorDefinition& GetOperatorDefinition() {
        static const Core::OperatorDefinition definition(
            OperatorName, OperatorType::RenderSettings,
            {{RadiusParameterName, Core::ParameterType::Float, GetDefaultRadiusValue(), Core::ParameterUnits::Distance},
             {RadiusCurveParameterName, Core::ParameterType::FloatArray},
             {Constants::StrandGroupParameterName, Core::ParameterType::Int, 0}});
        return definition;
    }
};

}  // namespace Quorvel::Plumara
